/*
 * Declares the dialogs that act on one group, with their widgets as public members for the calling
 * code to read. The constructors fill the pointers, and the widgets belong to their Qt parents, so
 * nothing here deletes them and they are valid as long as the dialog lives. The colour dialog also
 * carries a value that no widget holds.
 */
#pragma once

#include "SvCommandDialog.h"
#include "SvTypes.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The dialogs of the four group commands: one group ID, chosen kinds.

class SvGroupActivityDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    explicit SvGroupActivityDialog(QWidget *parent);

    QRadioButton *setActive = nullptr;
    QRadioButton *setInactive = nullptr;
    QCheckBox *cursors = nullptr;
    QCheckBox *curves = nullptr;
    QCheckBox *triggers = nullptr;
};

class SvTranslateGroupDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    explicit SvTranslateGroupDialog(QWidget *parent);

    QCheckBox *trajects = nullptr;
    QCheckBox *cursors = nullptr;
    QCheckBox *curves = nullptr;
    QCheckBox *triggers = nullptr;
    QRadioButton *moveTo = nullptr;
    QRadioButton *shiftBy = nullptr;
    // Indexed X, Y, Z, in step with axisEdit.
    QCheckBox *axis[3] = {};
    QLineEdit *axisEdit[3] = {};
    // A member because it is enabled and disabled as a whole with curves.
    QGroupBox *rotateBox = nullptr;
    QRadioButton *setAngle = nullptr;
    QRadioButton *shiftAngle = nullptr;
    QLineEdit *angleEdit = nullptr;
    QCheckBox *setLayer = nullptr;
    QLineEdit *layerEdit = nullptr;
    QCheckBox *changeGroup = nullptr;
    // The ID to give to the objects, distinct from the one in the group row, which says whose
    // objects are meant.
    QLineEdit *groupIDEdit = nullptr;
};

// Keeps its own pick: another dialog's pick, or the single-object colour
// command, never paints this dialog's group.
class SvGroupColorDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    explicit SvGroupColorDialog(QWidget *parent);

    QCheckBox *trajects = nullptr;
    QCheckBox *cursors = nullptr;
    QCheckBox *curves = nullptr;
    QCheckBox *triggers = nullptr;
    QPushButton *colorButton = nullptr;
    // Starts with an invalid QColor; colorPicked tells whether a real choice has replaced it.
    SvColor pickedColor{0, QColor()};
    bool colorPicked = false;
};

class SvDeleteGroupDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    explicit SvDeleteGroupDialog(QWidget *parent);

    QCheckBox *trajects = nullptr;
    QCheckBox *cursors = nullptr;
    QCheckBox *curves = nullptr;
    QCheckBox *triggers = nullptr;
};
