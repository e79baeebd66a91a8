/*
 * Applies the menu's object commands, either at once or through a dialog. Toggles, colour and the
 * offsets taken from the cursor's present place act directly on m_ix.selected. The others open a
 * dialog bound to its target, whose Apply button leads to an apply method that closes the dialog,
 * checks that the target is alive, reads the fields and writes under an SvEditLock. Follow-up work
 * such as placing cursors or refreshing rows comes after the lock is released.
 */
#include "SvGLScore.h"

#include "SvConsole.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvFiniteGeometry.h"
#include "SvEditMath.h"
#include "SvNumbers.h"
#include "SvObjectDialogs.h"
#include "SvObjectRows.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

// Commands on the selected object. A dialog keeps the object it was opened
// for; its Apply changes that object, in the score or not.

namespace {

// Alpha is ignored, and an invalid QColor reads as 0, 0, 0 too, so it also counts as black.
bool isBlack(const QColor &color)
{
    return color.red() == 0 && color.green() == 0 && color.blue() == 0;
}

// Without a parent trajectory the length is 0, so callers need no test of their own.
float parentLength(const SvCursor &cursor)
{
    const SvTraject *traject = cursor.parentTraject();
    return traject ? traject->length() : 0.0f;
}

// The two reference arguments are the view's members and remember only the latest dialog and
// target. The connection captures this dialog itself, so the button of an earlier dialog still
// applies to its own target. With the dialog as context, the connection ends when the dialog is
// destroyed.
template <typename Dialog, typename Target, typename Apply>
Dialog *openDialog(SvGLScore *view, Target *target, Dialog *&field, Target *&targetField,
                   Apply apply)
{
    auto *dialog = new Dialog(view, target);
    field = dialog;
    targetField = target;
    QObject::connect(dialog->applyButton(), &QPushButton::clicked, dialog,
                     [dialog, apply] { apply(*dialog); });
    // show returns at once, so the selection may change before Apply is clicked; that is why apply
    // methods use dialog.target and not m_ix.selected.
    dialog->show();
    return dialog;
}

} // namespace

void SvGLScore::switchActivity()
{
    if (!m_ix.selected)
        return;
    // The lock covers both the read and the write, so the flip is one step for the scheduler.
    SvEditLock lock(*m_scheduler);
    m_ix.selected->setActive(!m_ix.selected->isActive());
}

void SvGLScore::switchPlayFinished()
{
    // The cast gives null for an empty selection as well as for another type, so the one test
    // covers both. The commands below use the same pattern.
    auto *cursor = dynamic_cast<SvCursor *>(m_ix.selected);
    if (!cursor)
        return;
    SvEditLock lock(*m_scheduler);
    cursor->setPlayFinished(!cursor->isPlayFinished());
}

void SvGLScore::changeObjectColor()
{
    if (!m_ix.selected)
        return;
    // Only the chooser's own result decides; the group dialogs keep theirs.
    const QColor color = prompts().chooseColor();
    m_pickedColor.color = color;
    // Black stands for no choice: picking it leaves the object's colour as it was, though
    // m_pickedColor has already been overwritten.
    if (isBlack(color)) {
        SvConsole::line(QStringLiteral("Color wasn't Choosed"));
        return;
    }
    m_ix.selected->setColor(SvColor{0, color});
}

void SvGLScore::changeFlattenCurve()
{
    // The cast yields null when the selection is not a curve, so flattenCurve has to accept null.
    flattenCurve(dynamic_cast<SvCurve *>(m_ix.selected));
}

// Makes the cursor's present offset its initial one, converted with its direction and the parent's
// length. Clamping under the same lock keeps the raw value from being seen in between.
void SvGLScore::setInitOffset()
{
    auto *cursor = dynamic_cast<SvCursor *>(m_ix.selected);
    if (!cursor)
        return;
    SvEditLock lock(*m_scheduler);
    cursor->setInitOffset(SvEditMath::offsetAlongTravel(cursor->offset(), cursor->isForward(),
                                                        parentLength(*cursor)));
    cursor->clampOffsets();
}

void SvGLScore::setFinalOffset()
{
    auto *cursor = dynamic_cast<SvCursor *>(m_ix.selected);
    if (!cursor)
        return;
    SvEditLock lock(*m_scheduler);
    cursor->setFinalOffset(SvEditMath::offsetAlongTravel(cursor->offset(), cursor->isForward(),
                                                         parentLength(*cursor)));
    cursor->clampOffsets();
}

void SvGLScore::changeObjectPos()
{
    // A cursor is placed by its offset, so it gets no position dialog; applyObjectPos tests the
    // type again.
    if (!m_ix.selected || m_ix.selected->type() == CursorObject)
        return;
    openDialog(this, m_ix.selected, m_objectPosDialog, m_posObject,
               [this](SvObjectPosDialog &d) { applyObjectPos(d); });
}

// This slot and the setChanged slots below apply the dialog opened last, through the same method
// as its Apply button, and do nothing when there is none.
void SvGLScore::setChangeObjectPos()
{
    if (m_objectPosDialog)
        applyObjectPos(*m_objectPosDialog);
}

// The dialog closes before anything is checked, so it goes away even when the target is gone or
// the new place is refused. The apply methods below keep this order.
void SvGLScore::applyObjectPos(SvObjectPosDialog &dialog)
{
    dialog.accept();
    if (!targetAlive(dialog))
        return;
    SvObject *object = dialog.target;
    if (object->type() != CursorObject) {
        const SvPoint p{0, SvNumbers::toFloat(dialog.x->text()), SvNumbers::toFloat(dialog.y->text()),
                        SvNumbers::toFloat(dialog.z->text())};
        // A place where the geometry would overflow keeps the old one.
        if (SvFiniteGeometry::placeFits(*object, p, glyphSize())) {
            SvEditLock lock(*m_scheduler);
            object->setPosition(p);
            object->updateBounds(p, glyphSize());
        }
    }
    // Cursors depend on their trajectory's position, so they are placed again after the move, with
    // the lock already released.
    placeCursors();
}

void SvGLScore::changeObjectLayer()
{
    if (!m_ix.selected)
        return;
    openDialog(this, m_ix.selected, m_layerDialog, m_layerObject,
               [this](SvLayerDialog &d) { applyObjectLayer(d); });
}

void SvGLScore::setChangedObjectLayer()
{
    if (m_layerDialog)
        applyObjectLayer(*m_layerDialog);
}

void SvGLScore::applyObjectLayer(SvLayerDialog &dialog)
{
    dialog.accept();
    if (!targetAlive(dialog))
        return;
    {
        SvEditLock lock(*m_scheduler);
        dialog.target->setLayer(SvNumbers::toInt(dialog.layer->text()));
    }
    // The rows are optional: with none attached, the layer still changes and only the refresh is
    // left out.
    if (SvObjectRows *rows = objectRows())
        rows->refreshObjectRow(dialog.target->type(), dialog.target->id());
}

void SvGLScore::changeCurrentOffset()
{
    auto *cursor = dynamic_cast<SvCursor *>(m_ix.selected);
    if (!cursor)
        return;
    // The offsets dialog shares m_offsetCursor, so opening either one overwrites it. Both still
    // work side by side because each applies to its own dialog.target.
    openDialog(this, cursor, m_currentOffsetDialog, m_offsetCursor,
               [this](SvCurrentOffsetDialog &d) { applyCurrentOffset(d); });
}

void SvGLScore::setChangedCurrentOffset()
{
    if (m_currentOffsetDialog)
        applyCurrentOffset(*m_currentOffsetDialog);
}

void SvGLScore::applyCurrentOffset(SvCurrentOffsetDialog &dialog)
{
    dialog.accept();
    if (!targetAlive(dialog))
        return;
    {
        SvEditLock lock(*m_scheduler);
        dialog.target->setOffset(SvNumbers::toFloat(dialog.offset->text()));
        // The typed number is stored as it was read, so it has to be clamped before the lock is
        // released and the cursors are placed.
        dialog.target->clampOffsets();
    }
    placeCursors();
}

void SvGLScore::changeOffsets()
{
    auto *cursor = dynamic_cast<SvCursor *>(m_ix.selected);
    if (!cursor)
        return;
    openDialog(this, cursor, m_offsetsDialog, m_offsetCursor,
               [this](SvOffsetsDialog &d) { applyOffsets(d); });
}

void SvGLScore::setChangedOffsets()
{
    if (m_offsetsDialog)
        applyOffsets(*m_offsetsDialog);
}

void SvGLScore::applyOffsets(SvOffsetsDialog &dialog)
{
    dialog.accept();
    if (!targetAlive(dialog))
        return;
    SvCursor *cursor = dialog.target;
    const float a = SvNumbers::toFloat(dialog.initial->text());
    const float b = SvNumbers::toFloat(dialog.final->text());
    {
        SvEditLock lock(*m_scheduler);
        // The two fields are positions and must be converted together, with the direction and
        // length read under the same lock as the write.
        const auto offsets = SvEditMath::offsetsFromPositions(a, b, cursor->isForward(),
                                                              parentLength(*cursor));
        cursor->setInitOffset(offsets.first);
        cursor->setFinalOffset(offsets.second);
        // Clamping waits until both offsets are set, so that it works on the new pair and not on
        // one new and one old value.
        cursor->clampOffsets();
    }
    placeCursors();
}

void SvGLScore::changeCurveSpatialPeriod()
{
    auto *curve = dynamic_cast<SvCurve *>(m_ix.selected);
    if (!curve)
        return;
    openDialog(this, curve, m_scanPeriodDialog, m_scanPeriodCurve,
               [this](SvScanPeriodDialog &d) { applyCurveScanPeriod(d); });
}

void SvGLScore::setChangedSpatialPeriod()
{
    if (m_scanPeriodDialog)
        applyCurveScanPeriod(*m_scanPeriodDialog);
}

void SvGLScore::applyCurveScanPeriod(SvScanPeriodDialog &dialog)
{
    dialog.accept();
    if (!targetAlive(dialog))
        return;
    SvEditLock lock(*m_scheduler);
    dialog.target->setSpatialPeriod(dialog.period->value());
}

void SvGLScore::changeCurveScale()
{
    auto *curve = dynamic_cast<SvCurve *>(m_ix.selected);
    if (!curve)
        return;
    openDialog(this, curve, m_curveScaleDialog, m_scaleCurve,
               [this](SvCurveScaleDialog &d) { applyCurveScale(d); });
}

void SvGLScore::setChangedScale()
{
    if (m_curveScaleDialog)
        applyCurveScale(*m_curveScaleDialog);
}

void SvGLScore::applyCurveScale(SvCurveScaleDialog &dialog)
{
    dialog.accept();
    if (!targetAlive(dialog))
        return;
    SvCurve *curve = dialog.target;
    const float scale = SvNumbers::toFloat(dialog.scale->text());
    // The same change is handed to staysFinite as a test and then run on the curve, so the check
    // and the edit cannot drift apart. Bounds depend on the scale and are updated with it.
    const auto change = [&](SvCurve &c) {
        c.setScale(scale);
        c.updateBounds(c.position(), glyphSize());
    };
    // A scale that fails the test is dropped without a message and the curve keeps its old one.
    if (!curve->staysFinite(change))
        return;
    SvEditLock lock(*m_scheduler);
    change(*curve);
}

void SvGLScore::changeCurveAngle()
{
    auto *curve = dynamic_cast<SvCurve *>(m_ix.selected);
    if (!curve)
        return;
    openDialog(this, curve, m_curveAngleDialog, m_angleCurve,
               [this](SvCurveAngleDialog &d) { applyCurveAngle(d); });
}

void SvGLScore::setChangedAngle()
{
    if (m_curveAngleDialog)
        applyCurveAngle(*m_curveAngleDialog);
}

void SvGLScore::applyCurveAngle(SvCurveAngleDialog &dialog)
{
    dialog.accept();
    if (!targetAlive(dialog))
        return;
    SvEditLock lock(*m_scheduler);
    dialog.target->setAngle(SvNumbers::toFloat(dialog.angle->text()));
}

void SvGLScore::changeTrajectRadius()
{
    auto *traject = dynamic_cast<SvTraject *>(m_ix.selected);
    // The radius applies to circles only, the same condition that enables the menu entry.
    if (!traject || traject->shapeType() != CircleShape)
        return;
    openDialog(this, traject, m_radiusDialog, m_radiusTraject,
               [this](SvRadiusDialog &d) { applyRadius(d); });
}

void SvGLScore::setChangedRadius()
{
    if (m_radiusDialog)
        applyRadius(*m_radiusDialog);
}

// Needed after a trajectory changes length: with the length cut from 10 to 5, an offset of 8 would
// lie past the end. The lock is taken anew for each matching cursor, and both callers have
// released their own by then.
void SvGLScore::clampCursorsOf(const SvTraject *traject)
{
    for (int32_t id : m_score->cursorIDs()) {
        SvCursor *cursor = m_score->cursor(id);
        if (!cursor || cursor->parentTraject() != traject)
            continue;
        SvEditLock lock(*m_scheduler);
        cursor->clampOffsets();
    }
}

void SvGLScore::applyRadius(SvRadiusDialog &dialog)
{
    dialog.accept();
    if (!targetAlive(dialog))
        return;
    SvTraject *traject = dialog.target;
    // The sign is ignored, so "-3" sets a radius of 3. Zero is refused with a console line, while
    // a circle that would not be finite is refused silently.
    const float radius = std::fabs(SvNumbers::toFloat(dialog.radius->text()));
    if (radius == 0.0f) {
        SvConsole::line(QStringLiteral("Radius wasn't changed (=0) !"));
        return;
    }
    if (!SvTraject::finiteCircle(radius, traject->position()))
        return;
    {
        SvEditLock lock(*m_scheduler);
        // The centre is passed back unchanged, so only the radius differs; the bounds follow under
        // the same lock.
        traject->setCircle(SvCircle{radius, traject->position()});
        traject->updateBounds(traject->position(), 0.0f);
    }
    // Offsets must fit the new circumference before the cursors are placed from them at the end.
    clampCursorsOf(traject);
    if (SvObjectRows *rows = objectRows())
        rows->refreshObjectRow(TrajectObject, traject->id());
    placeCursors();
}

void SvGLScore::changeTrajectLength()
{
    auto *traject = dynamic_cast<SvTraject *>(m_ix.selected);
    // Any shape will do here, unlike the radius command.
    if (!traject)
        return;
    openDialog(this, traject, m_lengthDialog, m_lengthTraject,
               [this](SvLengthDialog &d) { applyLength(d); });
}

void SvGLScore::setChangedLength()
{
    if (m_lengthDialog)
        applyLength(*m_lengthDialog);
}

void SvGLScore::applyLength(SvLengthDialog &dialog)
{
    dialog.accept();
    if (!targetAlive(dialog))
        return;
    SvTraject *traject = dialog.target;
    // As with the radius, the sign is dropped: "-4" means 4, and 0 changes nothing.
    const float length = std::fabs(SvNumbers::toFloat(dialog.length->text()));
    if (length == 0.0f) {
        SvConsole::line(QStringLiteral("Length wasn't changed (=0) !"));
        return;
    }
    // A line of length 0 has no direction to grow along: nothing changes.
    if (traject->shapeType() == LineShape && traject->length() == 0.0f)
        return;
    // The shape itself decides whether it can take this length; if not, it stays as it was and the
    // dialog is already closed.
    if (!traject->fitsLength(length))
        return;
    {
        SvEditLock lock(*m_scheduler);
        traject->setLength(length);
        traject->updateBounds(traject->position(), glyphSize());
    }
    // The same order as for the radius: clamp the offsets to the new length, refresh the row, then
    // place the cursors.
    clampCursorsOf(traject);
    if (SvObjectRows *rows = objectRows())
        rows->refreshObjectRow(TrajectObject, traject->id());
    placeCursors();
}
