#pragma once

#include "SvCommandDialog.h"
#include "SvGlobalDialogs.h"

class QLineEdit;
class QSpinBox;
class SvCursor;
class SvCurve;
class SvObject;
class SvTraject;

// The dialogs of the single-object commands. Each keeps the object it was
// opened for: its Apply acts on that object whatever the selection is by
// then. The target may have left the score since; while the dialog is shown
// it keeps the object alive and Apply changes it like any object. A hidden
// dialog holds nothing: its Apply first checks that the score still owns
// that very object (pointer and generation).

class SvObjectPosDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvObjectPosDialog(QWidget *parent, SvObject *target);

    SvObject *const target;
    QLineEdit *x = nullptr;
    QLineEdit *y = nullptr;
    QLineEdit *z = nullptr;
};

class SvLayerDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvLayerDialog(QWidget *parent, SvObject *target);

    SvObject *const target;
    QLineEdit *layer = nullptr;
};

class SvCurrentOffsetDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvCurrentOffsetDialog(QWidget *parent, SvCursor *target);

    SvCursor *const target;
    QLineEdit *offset = nullptr;
};

class SvOffsetsDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvOffsetsDialog(QWidget *parent, SvCursor *target);

    SvCursor *const target;
    QLineEdit *initial = nullptr;
    QLineEdit *final = nullptr;
};

class SvCurveBoundsDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvCurveBoundsDialog(QWidget *parent, SvCurve *target);

    SvCurve *const target;
    QLineEdit *minEdit = nullptr;
    QLineEdit *maxEdit = nullptr;
    SvRescaleBoxes boxes;
};

class SvScanPeriodDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvScanPeriodDialog(QWidget *parent, SvCurve *target);

    SvCurve *const target;
    QSpinBox *period = nullptr;
};

class SvCurveScaleDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvCurveScaleDialog(QWidget *parent, SvCurve *target);

    SvCurve *const target;
    QLineEdit *scale = nullptr;
};

class SvCurveAngleDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvCurveAngleDialog(QWidget *parent, SvCurve *target);

    SvCurve *const target;
    QLineEdit *angle = nullptr;
};

class SvRadiusDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvRadiusDialog(QWidget *parent, SvTraject *target);

    SvTraject *const target;
    QLineEdit *radius = nullptr;
};

class SvLengthDialog : public SvCommandDialog
{
    Q_OBJECT

public:
    SvLengthDialog(QWidget *parent, SvTraject *target);

    SvTraject *const target;
    QLineEdit *length = nullptr;
};
