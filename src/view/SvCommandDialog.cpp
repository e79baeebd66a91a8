/*
 * Builds the boxes that command dialogs are made of and reads back the user's group choice. Each
 * add helper appends to one column, so call order is screen order and the buttons go in last.
 * addGroupRow and addAllOrGroup both set the single group edit that group() reads; calling a
 * second one would leave the first edit unread. matches() combines that number with the
 * all-objects button.
 */
#include "SvCommandDialog.h"

#include "SvNumbers.h"
#include "SvObject.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SvCommandDialog::SvCommandDialog(QWidget *parent, const QString &title)
    : QDialog(parent)
    , m_layout(new QVBoxLayout(this))
{
    setWindowTitle(title);
}

int32_t SvCommandDialog::group() const
{
    // The edit is null until a group row or group choice is built; until then the group is 0.
    return m_groupEdit ? SvNumbers::toInt(m_groupEdit->text()) : 0;
}

bool SvCommandDialog::allObjects() const
{
    // Null without the all-objects choice, which leaves matches() to compare groups alone.
    return m_allButton && m_allButton->isChecked();
}

bool SvCommandDialog::matches(int32_t groupID) const
{
    return allObjects() || groupID == group();
}

QGroupBox *SvCommandDialog::addBox(bool flat, const QString &title)
{
    auto *box = new QGroupBox(title, this);
    box->setFlat(flat);
    if (!title.isEmpty())
        box->setAlignment(Qt::AlignHCenter);
    m_layout->addWidget(box);
    return box;
}

void SvCommandDialog::addGroupRow(const QString &label)
{
    QGroupBox *box = addBox(false);
    auto *row = new QHBoxLayout(box);
    row->addWidget(new QLabel(label, box));
    m_groupEdit = new QLineEdit(QStringLiteral("0"), box);
    m_groupEdit->selectAll();
    // Typing replaces the selected text at once.
    m_groupEdit->setFocus();
    row->addWidget(m_groupEdit);
}

void SvCommandDialog::addAllOrGroup(const QString &allText)
{
    QGroupBox *box = addBox(false);
    auto *grid = new QGridLayout(box);
    m_allButton = new QRadioButton(allText, box);
    m_allButton->setChecked(true);
    m_groupButton = new QRadioButton(QStringLiteral("Only Group ID"), box);
    m_groupEdit = new QLineEdit(QStringLiteral("0"), box);
    m_groupEdit->setEnabled(false);
    grid->addWidget(m_allButton, 0, 0);
    grid->addWidget(m_groupButton, 1, 0);
    grid->addWidget(m_groupEdit, 1, 1);
    // Both radio buttons have box as parent, which makes them exclusive: checking "all" unchecks
    // this one and so disables the edit.
    linkEnabled(m_groupButton, m_groupEdit);
}

QList<QLineEdit *> SvCommandDialog::addFields(const QStringList &labels, const QStringList &texts,
                                              bool stacked)
{
    QGroupBox *box = addBox(true);
    auto *grid = new QGridLayout(box);
    QList<QLineEdit *> edits;
    for (int i = 0; i < labels.size(); ++i) {
        // value() yields an empty text when texts is shorter than labels.
        auto *edit = new QLineEdit(texts.value(i), box);
        if (stacked) {
            // Pair i takes rows 2i and 2i + 1: the second label is in row 2, its edit in row 3.
            grid->addWidget(new QLabel(labels[i], box), 2 * i, 0);
            grid->addWidget(edit, 2 * i + 1, 0);
        } else {
            grid->addWidget(new QLabel(labels[i], box), i, 0);
            grid->addWidget(edit, i, 1);
        }
        edits.append(edit);
    }
    if (!edits.isEmpty()) {
        edits.first()->selectAll();
        edits.first()->setFocus();
    }
    return edits;
}

QList<QCheckBox *> SvCommandDialog::addKindGrid(const QStringList &texts)
{
    QGroupBox *box = addBox(true);
    auto *grid = new QGridLayout(box);
    QList<QCheckBox *> boxes;
    for (int i = 0; i < texts.size(); ++i) {
        auto *check = new QCheckBox(texts[i], box);
        check->setChecked(true);
        // Fills down, then right: index 2 lands in row 0, column 1.
        grid->addWidget(check, i % 2, i / 2);
        boxes.append(check);
    }
    return boxes;
}

void SvCommandDialog::addButtons(bool returnShortcut)
{
    QGroupBox *box = addBox(false);
    auto *row = new QHBoxLayout(box);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), box);
    m_applyButton = new QPushButton(QStringLiteral("Apply"), box);
    row->addWidget(m_cancelButton);
    row->addWidget(m_applyButton);
    // Push buttons in a dialog are auto-default, so a focused "Cancel" would otherwise take Return
    // from "Apply".
    m_cancelButton->setAutoDefault(false);
    m_applyButton->setDefault(true);
    if (returnShortcut)
        m_applyButton->setShortcut(QKeySequence(Qt::Key_Return));
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::close);
}

void SvCommandDialog::linkEnabled(QAbstractButton *driver, QWidget *target)
{
    // toggled fires only on a change, so the starting state is copied here.
    target->setEnabled(driver->isChecked());
    connect(driver, &QAbstractButton::toggled, target, &QWidget::setEnabled);
}

void SvCommandDialog::keepTarget(const SvObject *object)
{
    m_targetObject = object;
    // Taken together with the pointer, so a later comparison can notice that the object has
    // changed generation since.
    m_targetGeneration = object ? object->generation() : 0;
}
