#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <cstdint>

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class SvObject;

// The frame every command dialog of the score view shares: a column of
// boxes, the group choice, and a last box with "Cancel" and "Apply". The
// view connects "Apply"; "Cancel" only hides the dialog, which lives on as
// the view's child. No validators: the apply half converts every text.
//
// "Apply" is the default button, so Return in a field applies instead of
// pressing the first-built "Cancel" (Delete Group keeps Return inert).
class SvCommandDialog : public QDialog
{
    Q_OBJECT

public:
    SvCommandDialog(QWidget *parent, const QString &title);

    QPushButton *applyButton() const { return m_applyButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    // The group edit as an integer, 0 for any other text.
    int32_t group() const;
    // One group only: the group equals it. All or one group: always while
    // the all-objects button is checked.
    bool matches(int32_t groupID) const;
    bool allObjects() const;

    QLineEdit *groupEdit() const { return m_groupEdit; }
    QRadioButton *allButton() const { return m_allButton; }
    QRadioButton *groupButton() const { return m_groupButton; }

    // The object a single-object dialog acts on (null for the others) and
    // its generation when the dialog was built.
    const SvObject *targetObject() const { return m_targetObject; }
    uint64_t targetGeneration() const { return m_targetGeneration; }

protected:
    QGroupBox *addBox(bool flat, const QString &title = QString());
    // Box with the label and the group edit "0", all its text selected.
    void addGroupRow(const QString &label);
    // Box with the all-objects button (checked) and "Only Group ID" with the
    // group edit beside it, enabled exactly while that button is checked.
    void addAllOrGroup(const QString &allText);
    // A flat box of label/edit rows (edit under its label when stacked); the
    // first edit's text is selected.
    QList<QLineEdit *> addFields(const QStringList &labels, const QStringList &texts,
                                 bool stacked = false);
    // Two-by-two kind boxes, all checked: (row 1, col 1), (row 2, col 1),
    // (row 1, col 2), (row 2, col 2).
    QList<QCheckBox *> addKindGrid(const QStringList &texts);
    // The last box: "Cancel" left, "Apply" right.
    void addButtons(bool returnShortcut);
    // target is enabled exactly while driver is checked.
    static void linkEnabled(QAbstractButton *driver, QWidget *target);
    void keepTarget(const SvObject *object);

private:
    QVBoxLayout *m_layout = nullptr;
    QLineEdit *m_groupEdit = nullptr;
    QRadioButton *m_allButton = nullptr;
    QRadioButton *m_groupButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_applyButton = nullptr;
    const SvObject *m_targetObject = nullptr;
    uint64_t m_targetGeneration = 0;
};
