/*
 * Edits many curves, cursors or triggers at once, filtered by group, and also sets the bounds of
 * one selected curve. For each command a change method opens a dialog and remembers it; the Apply
 * button then hands that dialog to an apply method. The matching set method runs the same apply on
 * the remembered dialog, if there is one. An apply method walks the score's IDs, looks each object
 * up again, and skips those that are missing or outside the chosen group.
 */
#include "SvGLScore.h"

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvEditMath.h"
#include "SvGlobalDialogs.h"
#include "SvObjectDialogs.h"
#include "SvNumbers.h"
#include "SvObjectRows.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTrigger.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

// Commands on all curves, cursors or triggers, or on one group. Each object
// is changed under its own hold of the edit lock.

namespace {

// Shared by the global and the single-curve bounds commands: the rescaling
// reads and writes the curve in one hold.
void applyBounds(SvCurve &curve, float lower, float upper, bool rescale, bool keepAspect,
                 bool moveObject, float glyph)
{
    // The old bounds and scale are read before any setter runs, because the aspect steps below
    // still need them once the curve has been overwritten.
    const float oldMin = curve.realMin();
    const float oldMax = curve.realMax();
    const float oldScale = curve.scale();
    const QVector<SvPoint> points = curve.points();
    // Without rescaling, or with no points to rescale, only the limits change, and keepAspect and
    // moveObject have no effect.
    if (!rescale || points.isEmpty()) {
        curve.setRealMin(lower);
        curve.setRealMax(upper);
    } else {
        const SvEditMath::ValueSpan span = SvEditMath::valueSpan(points);
        // Height of the curve as drawn before the change: values from 2 to 6 at scale 0.5 give |6
        // - 2| * 0.5 = 2.
        const float drawnHeight = std::fabs(span.hi - span.lo) * oldScale;
        curve.setPoints(SvEditMath::rescaledValues(points, lower, upper));
        curve.setRealMin(lower);
        curve.setRealMax(upper);
        if (keepAspect) {
            // range() is asked for after both new bounds are set, while drawnHeight and oldScale
            // date from before the change.
            curve.setScale(SvEditMath::keptAspectScale(drawnHeight, curve.range(), oldScale));
            if (moveObject) {
                SvPoint p = curve.position();
                // The shift is worked out from the old span, bounds and scale and added to y only.
                // It depends on keepAspect: moveObject alone moves nothing.
                p.y += SvEditMath::aspectMoveY(span, oldMin, oldMax, oldScale);
                curve.setPosition(p);
            }
        }
    }
    // Both branches end here, so the bounds are updated after the last change to points, limits,
    // scale and position.
    curve.updateBounds(curve.position(), glyph);
}

} // namespace

// show() returns at once, so the curves change only later, when applyCurvesBounds runs. The dialog
// is also the context object of the connection, so the captured pointer is not used once the
// dialog is destroyed.
void SvGLScore::changeGlobalCurvesBounds()
{
    auto *dialog = new SvCurvesBoundsDialog(this);
    m_curvesBoundsDialog = dialog;
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyCurvesBounds(*dialog); });
    dialog->show();
}

void SvGLScore::setGlobalCurvesBounds()
{
    if (m_curvesBoundsDialog)
        applyCurvesBounds(*m_curvesBoundsDialog);
}

void SvGLScore::applyCurvesBounds(SvCurvesBoundsDialog &dialog)
{
    // The fields are read after accept(), so the dialog object has to outlive that call.
    dialog.accept();
    const float a = SvNumbers::toFloat(dialog.minEdit->text());
    const float b = SvNumbers::toFloat(dialog.maxEdit->text());
    // The two entries may come in either order: 5 and -1 give lower -1 and upper 5.
    const float lower = std::min(a, b);
    const float upper = std::max(a, b);
    const bool rescale = dialog.boxes.rescale->isChecked();
    const bool keep = dialog.boxes.keepAspect->isChecked();
    const bool move = dialog.boxes.moveObject->isChecked();
    const float glyph = glyphSize();
    for (int32_t id : m_score->curveIDs()) {
        SvCurve *curve = m_score->curve(id);
        if (!curve || !dialog.matches(curve->groupID()))
            continue;
        // One lambda serves both the finiteness test and the real edit, so the two cannot drift
        // apart. It takes the curve as a parameter, which lets staysFinite choose the curve it
        // runs on.
        const auto change = [&](SvCurve &c) {
            applyBounds(c, lower, upper, rescale, keep, move, glyph);
        };
        // A curve whose geometry would overflow keeps its bounds.
        if (!curve->staysFinite(change))
            continue;
        {
            // The braces end the hold before the row is refreshed. The lock is not recursive, so
            // nothing called inside them may take it again.
            SvEditLock lock(*m_scheduler);
            change(*curve);
        }
        if (SvObjectRows *rows = objectRows())
            rows->refreshObjectRow(CurveObject, id);
    }
}

void SvGLScore::changeGlobalCurvesFlatten()
{
    auto *dialog = new SvCurvesFlattenDialog(this);
    m_curvesFlattenDialog = dialog;
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyCurvesFlatten(*dialog); });
    dialog->show();
}

void SvGLScore::setGlobalCurvesFlatten()
{
    if (m_curvesFlattenDialog)
        applyCurvesFlatten(*m_curvesFlattenDialog);
}

void SvGLScore::applyCurvesFlatten(SvCurvesFlattenDialog &dialog)
{
    for (int32_t id : m_score->curveIDs()) {
        SvCurve *curve = m_score->curve(id);
        if (curve && dialog.matches(curve->groupID()))
            flattenCurve(curve);
    }
    dialog.accept();
}

// Folds the curve's height, lower bound, range and scale into new point values and matching
// bounds, then sets the scale to 1. The position itself stays as it is, and a null curve is
// ignored.
void SvGLScore::flattenCurve(SvCurve *curve)
{
    if (!curve)
        return;
    {
        SvEditLock lock(*m_scheduler);
        // These copies feed both the new values and the new bounds. Asking the curve again after
        // setPoints or setRealMin could mix old and new state.
        const float p = curve->position().y;
        const float range = curve->range();
        const float scale = curve->scale();
        curve->setPoints(SvEditMath::flattenedValues(curve->points(), p, curve->realMin(), range,
                                                     scale));
        const auto bounds = SvEditMath::flattenedBounds(p, range, scale);
        curve->setRealMin(bounds.first);
        curve->setRealMax(bounds.second);
        curve->setScale(1.0f);
        curve->updateBounds(curve->position(), glyphSize());
    }
    if (SvObjectRows *rows = objectRows())
        rows->refreshObjectRow(CurveObject, curve->id());
}

void SvGLScore::changeGlobalCursorFinished()
{
    auto *dialog = new SvCursorFinishedDialog(this);
    m_cursorFinishedDialog = dialog;
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyCursorFinished(*dialog); });
    dialog->show();
}

void SvGLScore::setGlobalCursorFinished()
{
    if (m_cursorFinishedDialog)
        applyCursorFinished(*m_cursorFinishedDialog);
}

void SvGLScore::applyCursorFinished(SvCursorFinishedDialog &dialog)
{
    const bool play = dialog.play->isChecked();
    for (int32_t id : m_score->cursorIDs()) {
        SvCursor *cursor = m_score->cursor(id);
        if (!cursor || !dialog.matches(cursor->groupID()))
            continue;
        // The hold lasts to the end of this pass of the loop, so it is released between cursors.
        // No row is refreshed here, so no inner scope is needed.
        SvEditLock lock(*m_scheduler);
        cursor->setPlayFinished(play);
    }
    dialog.accept();
}

void SvGLScore::changeGlobalSpatialPeriod()
{
    auto *dialog = new SvSpatialPeriodDialog(this, m_score->env().defaultScanPeriod);
    m_spatialPeriodDialog = dialog;
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applySpatialPeriod(*dialog); });
    dialog->show();
}

void SvGLScore::setGlobalSpatialPeriod()
{
    if (m_spatialPeriodDialog)
        applySpatialPeriod(*m_spatialPeriodDialog);
}

void SvGLScore::applySpatialPeriod(SvSpatialPeriodDialog &dialog)
{
    const bool shift = dialog.shiftBy->isChecked();
    // A set value is the same for all matching curves and is computed once. A shift starts from
    // each curve's own period, so it is computed in the loop.
    const int32_t value = SvEditMath::scanPeriodSet(dialog.value->value());
    const int32_t delta = dialog.shift->value();
    int count = 0;
    for (int32_t id : m_score->curveIDs()) {
        SvCurve *curve = m_score->curve(id);
        if (!curve || !dialog.matches(curve->groupID()))
            continue;
        {
            SvEditLock lock(*m_scheduler);
            // Reading the old period and writing the shifted one happen in the same hold.
            curve->setSpatialPeriod(shift ? SvEditMath::scanPeriodShift(curve->spatialPeriod(),
                                                                        delta)
                                          : value);
        }
        // Counts matching curves, including those whose period comes out unchanged. With no match
        // the message still appears and reports 0.
        ++count;
    }
    dialog.accept();
    prompts().information(this, QStringLiteral("Done"),
                          QStringLiteral("%1 Curve(s) Were Modified").arg(count));
}

void SvGLScore::changeGlobalIPandPort()
{
    const SvEnv env = m_score->env();
    auto *dialog = new SvIPPortDialog(this, env.host, env.outPort);
    m_ipPortDialog = dialog;
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyIPandPort(*dialog); });
    dialog->show();
}

void SvGLScore::setGlobalIPandPort()
{
    if (m_ipPortDialog)
        applyIPandPort(*m_ipPortDialog);
}

// Two boxes choose what is written, host or port, and two choose where, triggers or curves. An
// unticked field keeps its old value in the object.
void SvGLScore::applyIPandPort(SvIPPortDialog &dialog)
{
    const bool setHost = dialog.setIP->isChecked();
    const bool setPort = dialog.setPort->isChecked();
    const QString host = dialog.hostEdit->text();
    const int32_t port = SvNumbers::toInt(dialog.portEdit->text());
    SvObjectRows *rows = objectRows();
    if (dialog.triggers->isChecked()) {
        for (int32_t id : m_score->triggerIDs()) {
            SvTrigger *trigger = m_score->trigger(id);
            if (!trigger || !dialog.matches(trigger->groupID()))
                continue;
            {
                // Host and port are written in one hold, so playback cannot run between them and
                // use the new host with the old port.
                SvEditLock lock(*m_scheduler);
                if (setHost)
                    trigger->setHost(host);
                if (setPort)
                    trigger->setPort(port);
            }
            if (rows)
                rows->refreshObjectRow(TriggerObject, id);
        }
    }
    if (dialog.curves->isChecked()) {
        for (int32_t id : m_score->curveIDs()) {
            SvCurve *curve = m_score->curve(id);
            if (!curve || !dialog.matches(curve->groupID()))
                continue;
            {
                SvEditLock lock(*m_scheduler);
                if (setHost)
                    curve->setHost(host);
                if (setPort)
                    curve->setPort(port);
            }
            if (rows)
                rows->refreshObjectRow(CurveObject, id);
        }
    }
    dialog.accept();
}

// The single-curve bounds command shares the rescaling above.

void SvGLScore::changeCurveMinMax()
{
    auto *curve = dynamic_cast<SvCurve *>(m_ix.selected);
    if (!curve)
        return;
    // The dialog is tied to the curve selected now. Apply works on dialog.target, so selecting
    // something else while the dialog is open does not redirect the change.
    auto *dialog = new SvCurveBoundsDialog(this, curve);
    m_curveBoundsDialog = dialog;
    m_boundsCurve = curve;
    connect(dialog->applyButton(), &QPushButton::clicked, dialog,
            [this, dialog] { applyCurveBounds(*dialog); });
    dialog->show();
}

void SvGLScore::setChangedMinMax()
{
    if (m_curveBoundsDialog)
        applyCurveBounds(*m_curveBoundsDialog);
}

void SvGLScore::applyCurveBounds(SvCurveBoundsDialog &dialog)
{
    dialog.accept();
    // The dialog does not block the view, so the curve may have left the score since it opened.
    // This test has to come before any use of dialog.target; when it fails, the dialog is already
    // closed and nothing changes.
    if (!targetAlive(dialog))
        return;
    SvCurve *curve = dialog.target;
    const float a = SvNumbers::toFloat(dialog.minEdit->text());
    const float b = SvNumbers::toFloat(dialog.maxEdit->text());
    const bool rescale = dialog.boxes.rescale->isChecked();
    const bool keep = dialog.boxes.keepAspect->isChecked();
    const bool move = dialog.boxes.moveObject->isChecked();
    const auto change = [&](SvCurve &c) {
        applyBounds(c, std::min(a, b), std::max(a, b), rescale, keep, move, glyphSize());
    };
    if (!curve->staysFinite(change))
        return;
    {
        SvEditLock lock(*m_scheduler);
        change(*curve);
    }
    if (SvObjectRows *rows = objectRows())
        rows->refreshObjectRow(CurveObject, curve->id());
}
