/*
 * Builds the dialogs that edit one property, or a few related ones, of a single score object. Each
 * constructor gives the base class a title, passes the object to keepTarget, fills the inputs with
 * the object's present values and finishes with the buttons. The inputs stay in public members, so
 * the code that applies a dialog can read them back. The constructors only read from the object,
 * and they read it at once, so the target must not be null.
 */
#include "SvObjectDialogs.h"

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvNumbers.h"
#include "SvTraject.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// Gives the floating-point fields one common text form; the layer goes through formatInt instead,
// and the scan period goes into its spin box as a number.
QString number(double value)
{
    return SvNumbers::formatDouble(value);
}

} // namespace

// QString::arg fills the lowest-numbered marker left, so the title works without a %1: ID 7 and
// name "a" give "ID = 7 / Name = a". The name goes in last, so a percent marker inside it is not
// taken for a placeholder.
SvObjectPosDialog::SvObjectPosDialog(QWidget *parent, SvObject *target)
    : SvCommandDialog(parent, QStringLiteral("ID = %2 / Name = %3")
                                  .arg(target->customID())
                                  .arg(target->name()))
    , target(target)
{
    // The target member is a bare pointer and keeps nothing alive by itself, so the base class has
    // to be told about the object.
    keepTarget(target);
    const SvPoint p = target->position();
    const QList<QLineEdit *> edits = addFields(
        {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")},
        {number(p.x), number(p.y), number(p.z)});
    // The indexes follow the order of the labels above; a new or moved label must move these too.
    x = edits[0];
    y = edits[1];
    z = edits[2];
    addButtons(false);
}

SvLayerDialog::SvLayerDialog(QWidget *parent, SvObject *target)
    : SvCommandDialog(parent, QStringLiteral("Change Layer"))
    , target(target)
{
    keepTarget(target);
    // One label gives one edit, hence index 0. The pointer is copied out before the temporary list
    // goes away.
    layer = addFields({QStringLiteral("Layer")}, {SvNumbers::formatInt(target->layer())})[0];
    addButtons(false);
}

SvCurrentOffsetDialog::SvCurrentOffsetDialog(QWidget *parent, SvCursor *target)
    : SvCommandDialog(parent, QStringLiteral("Set Current Offset"))
    , target(target)
{
    keepTarget(target);
    offset = addFields({QStringLiteral("Offset")}, {number(target->offset())}, true)[0];
    addButtons(false);
}

SvOffsetsDialog::SvOffsetsDialog(QWidget *parent, SvCursor *target)
    : SvCommandDialog(parent, QStringLiteral("Change Offsets"))
    , target(target)
{
    keepTarget(target);
    const QList<QLineEdit *> edits = addFields(
        {QStringLiteral("Initial Offset"), QStringLiteral("Final Offset")},
        {number(target->initOffset()), number(target->finalOffset())});
    initial = edits[0];
    final = edits[1];
    addButtons(false);
}

SvCurveBoundsDialog::SvCurveBoundsDialog(QWidget *parent, SvCurve *target)
    : SvCommandDialog(parent, QStringLiteral("Change Curve Bounds"))
    , target(target)
{
    keepTarget(target);
    const QList<QLineEdit *> edits = addFields({QStringLiteral("Min"), QStringLiteral("Max")},
                                               {number(target->realMin()),
                                                number(target->realMax())});
    minEdit = edits[0];
    maxEdit = edits[1];
    // The rescale choices get a box of their own, added after the two bounds and before the
    // buttons.
    boxes.build(addBox(true));
    addButtons(false);
}

SvScanPeriodDialog::SvScanPeriodDialog(QWidget *parent, SvCurve *target)
    : SvCommandDialog(parent, QStringLiteral("Change Curve Scan Period"))
    , target(target)
{
    keepTarget(target);
    QGroupBox *box = addBox(true);
    auto *grid = new QGridLayout(box);
    period = new QSpinBox(box);
    // The range has to come before the value, because a new spin box stops at 99 and setValue
    // clamps: a period of 500 would show as 99. A period outside the range shows as the nearer
    // limit, so 2 appears as 5.
    period->setRange(5, 100000);
    period->setValue(target->spatialPeriod());
    grid->addWidget(new QLabel(QStringLiteral("Scan Period (in ms)"), box), 0, 0);
    grid->addWidget(period, 0, 1);
    addButtons(false);
    setFixedSize(300, 125);
}

SvCurveScaleDialog::SvCurveScaleDialog(QWidget *parent, SvCurve *target)
    : SvCommandDialog(parent, QStringLiteral("Change Curve Scale"))
    , target(target)
{
    keepTarget(target);
    scale = addFields({QStringLiteral("Graphical Scale")}, {number(target->scale())})[0];
    addButtons(false);
}

SvCurveAngleDialog::SvCurveAngleDialog(QWidget *parent, SvCurve *target)
    : SvCommandDialog(parent, QStringLiteral("Change Angle"))
    , target(target)
{
    keepTarget(target);
    angle = addFields({QStringLiteral("Angle")}, {number(target->angle())})[0];
    addButtons(false);
}

SvRadiusDialog::SvRadiusDialog(QWidget *parent, SvTraject *target)
    : SvCommandDialog(parent, QStringLiteral("Change Radius"))
    , target(target)
{
    keepTarget(target);
    // The radius is read out of the trajectory's circle, while the length dialog below asks the
    // trajectory itself.
    radius = addFields({QStringLiteral("Radius")}, {number(target->circle().radius)})[0];
    addButtons(false);
}

SvLengthDialog::SvLengthDialog(QWidget *parent, SvTraject *target)
    : SvCommandDialog(parent, QStringLiteral("Change Length"))
    , target(target)
{
    keepTarget(target);
    length = addFields({QStringLiteral("Length")}, {number(target->length())})[0];
    addButtons(false);
}
