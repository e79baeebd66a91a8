/*
 * Builds the dialogs that change, move, recolour or delete the objects of one group. The
 * constructors begin with the group ID row, go on with the kinds of object and any settings of
 * their own, and add the buttons last. addKindGrid returns its check boxes as a list that is
 * spread over named members by position, so the labels and the indices must change together.
 * Widgets made without a parent are handed to column, which adopts them.
 */
#include "SvGroupDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Stacks the widgets in a new holder that becomes their parent and so deletes them with itself.
// Radio buttons in one column thus exclude each other and leave those of other columns alone.
QWidget *column(QWidget *parent, const QList<QWidget *> &widgets)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    // The holder sits inside a box whose layout already has margins; its own would indent the
    // column further.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets) {
        w->setParent(holder);
        layout->addWidget(w);
    }
    return holder;
}

} // namespace

SvGroupActivityDialog::SvGroupActivityDialog(QWidget *parent)
    : SvCommandDialog(parent, QStringLiteral("Change Activity"))
{
    addGroupRow(QStringLiteral("Group ID"));
    QGroupBox *box = addBox(true);
    auto *row = new QHBoxLayout(box);
    // Made without a parent on purpose: column supplies one a few lines below, and the pair
    // becomes exclusive there.
    setActive = new QRadioButton(QStringLiteral("Set Active"));
    setInactive = new QRadioButton(QStringLiteral("Set Inactive"));
    setActive->setChecked(true);
    row->addWidget(column(box, {setActive, setInactive}));
    cursors = new QCheckBox(QStringLiteral("Cursors"));
    curves = new QCheckBox(QStringLiteral("Curves"));
    triggers = new QCheckBox(QStringLiteral("Triggers"));
    // The kinds start ticked. Unlike the other three dialogs, this one offers no box for
    // trajectories.
    for (QCheckBox *c : {cursors, curves, triggers})
        c->setChecked(true);
    row->addWidget(column(box, {cursors, curves, triggers}));
    addButtons(false);
}

SvTranslateGroupDialog::SvTranslateGroupDialog(QWidget *parent)
    : SvCommandDialog(parent, QStringLiteral("Move or Rotate Group"))
{
    addGroupRow(QStringLiteral("Group ID"));
    const QList<QCheckBox *> kinds = addKindGrid({QStringLiteral("Trajectories"),
                                                  QStringLiteral("Cursors"),
                                                  QStringLiteral("Curves"),
                                                  QStringLiteral("Triggers")});
    // Same order as the labels above; swapping two labels without their indices would make a box
    // stand for the wrong kind.
    trajects = kinds[0];
    cursors = kinds[1];
    curves = kinds[2];
    triggers = kinds[3];

    QGroupBox *move = addBox(false, QStringLiteral("Move"));
    auto *moveRow = new QHBoxLayout(move);
    moveTo = new QRadioButton(QStringLiteral("Move to"));
    shiftBy = new QRadioButton(QStringLiteral("Shift by"));
    // With the zeros below, the dialog opens on a shift by nothing, whereas "Move to" would open
    // on the point 0, 0, 0.
    shiftBy->setChecked(true);
    moveRow->addWidget(column(move, {moveTo, shiftBy}));
    auto *axes = new QWidget(move);
    auto *axesGrid = new QGridLayout(axes);
    axesGrid->setContentsMargins(0, 0, 0, 0);
    const QString names[3] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    // Index 0, 1 and 2 stand for X, Y and Z in both arrays, so axis[i] belongs to axisEdit[i].
    // Unticking one axis leaves the other two usable.
    for (int i = 0; i < 3; ++i) {
        axis[i] = new QCheckBox(names[i], axes);
        axis[i]->setChecked(true);
        axisEdit[i] = new QLineEdit(QStringLiteral("0"), axes);
        axisEdit[i]->setMaximumSize(80, 21);
        axesGrid->addWidget(axis[i], i, 0);
        axesGrid->addWidget(axisEdit[i], i, 1);
        linkEnabled(axis[i], axisEdit[i]);
    }
    moveRow->addWidget(axes);

    rotateBox = addBox(false, QStringLiteral("Rotate (Curves)"));
    auto *rotateRow = new QHBoxLayout(rotateBox);
    setAngle = new QRadioButton(QStringLiteral("Set Angle"));
    shiftAngle = new QRadioButton(QStringLiteral("Shift Angle by"));
    // Paired with the angle of 0 below, this opens on a turn by nothing.
    shiftAngle->setChecked(true);
    // The angle buttons get a holder of their own, so choosing one does not clear the choice
    // between moving and shifting.
    rotateRow->addWidget(column(rotateBox, {setAngle, shiftAngle}));
    rotateRow->addWidget(new QLabel(QStringLiteral("Angle"), rotateBox));
    angleEdit = new QLineEdit(QStringLiteral("0"), rotateBox);
    angleEdit->setMaximumSize(50, 21);
    rotateRow->addWidget(angleEdit);
    // Rotation concerns curves, so the whole box follows their tick; in Qt a disabled parent
    // disables the buttons and the edit inside it.
    linkEnabled(curves, rotateBox);

    QGroupBox *layerBox = addBox(false, QStringLiteral("New Layer and Group ID"));
    auto *layerGrid = new QGridLayout(layerBox);
    // This box and changeGroup start unticked, unlike the kinds and axes: a new layer or group ID
    // has to be asked for, and the 0 beside it is no request.
    setLayer = new QCheckBox(QStringLiteral("Set Layer"), layerBox);
    layerEdit = new QLineEdit(QStringLiteral("0"), layerBox);
    changeGroup = new QCheckBox(QStringLiteral("Change Group ID"), layerBox);
    groupIDEdit = new QLineEdit(QStringLiteral("0"), layerBox);
    layerGrid->addWidget(setLayer, 0, 0);
    layerGrid->addWidget(layerEdit, 0, 1);
    layerGrid->addWidget(changeGroup, 1, 0);
    layerGrid->addWidget(groupIDEdit, 1, 1);
    linkEnabled(setLayer, layerEdit);
    linkEnabled(changeGroup, groupIDEdit);

    addButtons(true);
}

SvGroupColorDialog::SvGroupColorDialog(QWidget *parent)
    : SvCommandDialog(parent, QStringLiteral("Change Group Color"))
{
    addGroupRow(QStringLiteral("Group ID"));
    const QList<QCheckBox *> kinds = addKindGrid({QStringLiteral("Trajects"),
                                                  QStringLiteral("Cursors"),
                                                  QStringLiteral("Curves"),
                                                  QStringLiteral("Triggers")});
    trajects = kinds[0];
    cursors = kinds[1];
    curves = kinds[2];
    triggers = kinds[3];
    QGroupBox *box = addBox(true);
    auto *row = new QHBoxLayout(box);
    colorButton = new QPushButton(QStringLiteral("Color"), box);
    // Push buttons in a QDialog are auto-default unless told otherwise, so without this Return
    // could press the colour button while it has the focus.
    colorButton->setAutoDefault(false);
    row->addWidget(colorButton);
    addButtons(true);
}

SvDeleteGroupDialog::SvDeleteGroupDialog(QWidget *parent)
    : SvCommandDialog(parent, QStringLiteral("Delete Group"))
{
    addGroupRow(QStringLiteral("Group ID to delete"));
    const QList<QCheckBox *> kinds = addKindGrid({QStringLiteral("Trajectories"),
                                                  QStringLiteral("Cursors"),
                                                  QStringLiteral("Curves"),
                                                  QStringLiteral("Triggers")});
    trajects = kinds[0];
    cursors = kinds[1];
    curves = kinds[2];
    triggers = kinds[3];
    // The buttons have to exist before the loop below can reach them.
    addButtons(false);
    // Deleting a whole group takes a click: with no default and no
    // auto-default button, Return presses nothing.
    for (QPushButton *button : {applyButton(), cancelButton()}) {
        // Both settings are needed: QDialog can make a focused auto-default button the default
        // again, so clearing the default alone would not last.
        button->setDefault(false);
        button->setAutoDefault(false);
    }
}
