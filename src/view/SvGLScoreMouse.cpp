/*
 * Follows the mouse from press through move to release and keeps the state of the gesture in m_ix.
 * A press stores its starting point and sets either buttonDown or rubberBand; moves read those
 * flags to choose between editing, dragging, drawing and hover picking; the release finishes the
 * gesture and opens a menu that was waiting. Drags work from the stored start, so the values saved
 * at the press must stay valid until the release. Changes to positions, offsets and bounds are
 * made under an SvEditLock on the scheduler.
 */
#include "SvGLScore.h"

#include "SvCursor.h"
#include "SvEditLock.h"
#include "SvObjectEditor.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvViewMath.h"
#include "SvViewPick.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

// Mouse handlers: hover pick, selection moves, pan, rotation, zoom band and
// measure line; the editing modes' steps are in SvGLScoreEditing.cpp.

SvPoint SvGLScore::scorePoint(QPointF widgetPos, bool snapped) const
{
    SvPoint p;
    p.x = screenToScoreX(float(widgetPos.x()));
    p.y = screenToScoreY(float(widgetPos.y()));
    // Snapping needs both the caller's wish and the view's grid setting. The handlers here all ask
    // for it, so press, move and release points lie on the same grid.
    if (snapped && m_snapGrid) {
        p.x = snapToGrid(p.x);
        p.y = snapToGrid(p.y);
    }
    return p;
}

void SvGLScore::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (event->button() == Qt::RightButton)
        m_ix.rightButtonDown = true;
    m_ix.cursorDragDistance = 0.0f;
    // The press is kept in both systems: score units give the drag distance, widget pixels tell a
    // click from a zoom rectangle.
    m_ix.pressPoint = scorePoint(pos, true);
    m_ix.pressWidgetPos = pos;

    const bool editing = m_ix.curveEditMode || m_ix.lineEditMode || m_ix.zoomBand;
    if (event->button() == Qt::LeftButton && !m_ix.curveDrawing && !editing) {
        m_ix.buttonDown = true;
        // A cursor slides along its trajectory, so its offset is the start to remember; other
        // objects are moved from their position. moveSelection adds the whole distance since the
        // press to this start, so rounding does not build up from move to move.
        if (SvObject *s = m_ix.selected) {
            if (s->type() == CursorObject)
                m_ix.cursorOffsetAtPress = static_cast<SvCursor *>(s)->offset();
            else
                m_ix.dragStartPosition = s->position();
        }
        event->accept();
        return;
    }
    // While editing, any button starts the band, not just the left one. buttonDown is cleared so
    // that moves cannot pan or shift the selection.
    if (editing) {
        m_ix.rubberBand = true;
        m_ix.buttonDown = false;
        if (m_ix.curveEditMode)
            m_ix.pointDragging = true;
    }
    event->accept();
}

// The tests below are in order of priority and the first active gesture returns, so hover picking,
// which replaces the selection, runs only when no gesture claims the move.
void SvGLScore::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    m_ix.currentMouse = scorePoint(pos, true);
    m_ix.mouseWidgetPos = pos;
    m_ix.mousePoint = m_ix.currentMouse;
    // While shift is held, the remembered hover position stays where it was.
    if (!m_ix.shiftHeld) {
        m_ix.hoverWidgetX = int32_t(std::lround(pos.x()));
        m_ix.hoverWidgetY = int32_t(std::lround(pos.y()));
    }

    // Comes before the gesture branches so that the measure also follows the mouse during a drag.
    // A start at (3, 4) with the mouse at (0, 0) gives a distance of 5.
    if (m_ix.measuring) {
        const float dx = m_ix.measureStartX - m_ix.mousePoint.x;
        const float dy = m_ix.measureStartY - m_ix.mousePoint.y;
        m_ix.measureDistance = std::sqrt(dx * dx + dy * dy);
        m_ix.measureAngle = SvViewMath::angleDegrees(dx, dy);
    }
    event->accept();

    if (m_ix.rubberBand) {
        dragCurvePoint();
        dragLineEnd();
        return;
    }
    if (m_ix.buttonDown) {
        dragStep(pos);
        return;
    }
    // The new line's free end follows the mouse with no button held; releaseSteps makes the same
    // call with true.
    if (m_ix.lineEndDrag && checkNewLine()) {
        placeNewLineEnd(m_ix.currentMouse, false);
        return;
    }
    if (m_ix.curveDrawing && checkDrawnCurve()) {
        m_ix.drawnCurveMouse = m_ix.currentMouse;
        return;
    }

    // Picking uses the raw pixel rather than currentMouse, since a snapped point could lie away
    // from the object under the mouse.
    const int x = int(std::lround(pos.x()));
    const int y = int(std::lround(pos.y()));
    if (m_ix.curveEditMode && m_ix.selected && !m_ix.pointDragging)
        pickCurvePoint(m_ix.editedCurve, x, y);
    else if (m_ix.lineEditMode && m_ix.selected)
        pickLineEnd(m_ix.editedLine, x, y);
    else if (!m_ix.selectedFromMenu && !is3D())
        pickObjectsAt(x, y);
}

void SvGLScore::dragStep(QPointF pos)
{
    // The first step after a release takes its own position as the anchor, so its pan distance is
    // zero and the view does not jump from where the last drag ended.
    if (m_ix.dragAnchorPending) {
        m_ix.dragAnchorPending = false;
        m_ix.dragLastX = float(pos.x());
        m_ix.dragLastY = float(pos.y());
    }
    // Angles are worked out from those stored at the last release plus the whole drag, at 30 per
    // score unit: 0.5 to the right adds 15 to the Y rotation.
    if (is3D() && m_ix.rotateKeyHeld) {
        const float dx = m_ix.currentMouse.x - m_ix.pressPoint.x;
        const float dy = m_ix.currentMouse.y - m_ix.pressPoint.y;
        m_camera.setRotation(m_camera.rotationXStart() - dy * 30.0f,
                             m_camera.rotationYStart() + dx * 30.0f);
    }
    // Shift with a selection wins over the rotate key, and the rotate key alone stops the pan.
    if (m_ix.shiftHeld && m_ix.selected)
        moveSelection();
    else if (!m_ix.rotateKeyHeld)
        panDrag(pos);
    m_ix.dragLastX = float(pos.x());
    m_ix.dragLastY = float(pos.y());
}

void SvGLScore::moveSelection()
{
    SvObject *object = m_ix.selected;
    if (!holds(object))
        return;
    m_ix.moveOffsetX = m_ix.currentMouse.x - m_ix.pressPoint.x;
    m_ix.moveOffsetY = m_ix.currentMouse.y - m_ix.pressPoint.y;
    // The mouse distance is already a difference of snapped points, so snapping the start as well
    // puts the object on the grid: with a step of 1, a start of 1 and a distance of 2 give 3.
    if (m_snapGrid) {
        m_ix.dragStartPosition.x = snapToGrid(m_ix.dragStartPosition.x);
        m_ix.dragStartPosition.y = snapToGrid(m_ix.dragStartPosition.y);
    }
    const SvPoint start = m_ix.dragStartPosition;
    SvPoint moved{0, start.x + m_ix.moveOffsetX, start.y + m_ix.moveOffsetY, start.z};
    if (m_ix.keepX)
        moved.x = start.x;
    if (m_ix.keepY)
        moved.y = start.y;
    m_ix.movedPosition = moved;

    // Only the horizontal mouse distance moves a cursor, whatever the direction of its trajectory.
    if (object->type() == CursorObject) {
        // Applied here rather than in the drawing, so playback sees the
        // dragged offset whether or not the view draws.
        m_ix.cursorDragDistance = m_ix.moveOffsetX;
        auto *cursor = static_cast<SvCursor *>(object);
        if (!cursor->isSelected() || !cursor->parentTraject())
            return;
        {
            SvEditLock lock(*m_scheduler);
            const float length = cursor->parentTraject()->length();
            float offset = m_ix.cursorOffsetAtPress + m_ix.cursorDragDistance;
            // An offset of 2 dragged by 5 on a length of 6 gives 7 and is held at 6; a non-finite
            // sum becomes 0. The inner max keeps the upper bound from falling below the lower one,
            // for which std::clamp is undefined.
            offset = std::clamp(std::isfinite(offset) ? offset : 0.0f, 0.0f,
                                std::max(length, 0.0f));
            cursor->setOffset(offset);
        }
        refreshObjectRow(CursorObject, cursor->id());
        return;
    }
    {
        // Position and bounds change under one lock, which is released before the row is
        // refreshed.
        SvEditLock lock(*m_scheduler);
        object->setPosition(moved);
        object->updateBounds(moved, glyphSize());
    }
    refreshObjectRow(object->type(), object->id());
}

// Turns a pixel step into a pan step; y is reversed because widget y grows downwards. With a
// length of 10 and a width of 800, 80 pixels give 80 * 2 / 800 = 0.2. The lower limits keep the
// divisors above zero.
void SvGLScore::panDrag(QPointF pos)
{
    const double dpx = pos.x() - double(m_ix.dragLastX);
    const double dpy = double(m_ix.dragLastY) - pos.y();
    const double length = std::max<double>(m_camera.length(), 1.0);
    const double viewHeight = m_camera.viewHeight() > 0.0f ? m_camera.viewHeight() : 1.0;
    const double width = std::max<double>(m_camera.viewportWidth(), 1.0);
    const double height = std::max<double>(m_camera.viewportHeight(), 1.0);
    const float dx = float(dpx * (2.0 * length / 10.0) / width);
    const float dy = float(dpy * (2.0 * viewHeight / 10.0) / height);
    if (dx != 0.0f || dy != 0.0f)
        panBy(dx, dy, true);
}

void SvGLScore::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Runs before the menu opens because the menu blocks until it is closed, and the drag must be
    // over by then.
    releaseSteps(event);
    if (event->button() == Qt::RightButton)
        m_ix.rightButtonDown = false;
    if (m_ix.menuPending && !m_ix.rightButtonDown) {
        // Cleared before the blocking call, so that a release handled while the menu is up does
        // not open another.
        m_ix.menuPending = false;
        openContextMenu();
    }
}

void SvGLScore::releaseSteps(QMouseEvent *event)
{
    // The present angles become the base of the next rotation drag, which then carries on from
    // here.
    m_camera.setRotationStart(m_camera.rotationX(), m_camera.rotationY());
    m_ix.dragAnchorPending = true;
    m_ix.pointDragging = false;

    // Has to come before rubberBand is cleared below. Both sides must reach a pixel, so a drag 40
    // wide and 0 high does not zoom.
    if (m_ix.rubberBand && m_ix.zoomBand) {
        // Under a pixel on either side is a click, not a rectangle.
        const QPointF d = m_ix.mouseWidgetPos - m_ix.pressWidgetPos;
        if (std::fabs(d.x()) >= 1.0 && std::fabs(d.y()) >= 1.0)
            zoomToRect(m_ix.pressPoint, m_ix.currentMouse);
    }
    m_ix.buttonDown = false;
    m_ix.rubberBand = false;

    commitCurvePoint();
    drawingClick();
    if (m_ix.lineEndDrag && checkNewLine()) {
        SvPoint p = scorePoint(event->position(), true);
        m_ix.currentMouse = p;
        placeNewLineEnd(p, true);
    }

    // Only the object's own flag is cleared; m_ix.selected stays, so a menu opened after this
    // still acts on the object. A trajectory may have been moved by the drag, so its cursors are
    // placed anew.
    if (SvObject *s = m_ix.selected) {
        if (s->type() == TrajectObject && holds(s))
            replaceTrajectCursors(static_cast<SvTraject *>(s));
        s->setSelected(false);
    }
}

// A cursor stores an offset, not a place, so its bounds must be worked out again from the
// trajectory. One lock covers all the cursors.
void SvGLScore::replaceTrajectCursors(SvTraject *traject)
{
    const float glyph = glyphSize();
    SvEditLock lock(*m_scheduler);
    for (int32_t id : m_score->cursorIDs()) {
        SvCursor *cursor = m_score->cursor(id);
        if (!cursor || !cursor->parentTraject() || cursor->parentTraject()->id() != traject->id())
            continue;
        const SvPoint p = SvViewMath::cursorPlace(*traject, cursor->offset());
        cursor->setParentTraject(traject);
        cursor->updateBounds(p, glyph);
    }
}

void SvGLScore::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (m_ix.curveEditMode || m_ix.lineEditMode)
        leaveEditModes();
    // No keyboard grab is ever taken, so there is none to release.
    const SvPoint p = scorePoint(event->position(), true);
    // While a curve is being drawn, the double click ends the drawing and no new object is
    // prepared.
    if (m_ix.curveDrawing) {
        endCurveDrawing();
        return;
    }
    SvObject *s = m_ix.selected;
    const bool onTraject = s && s->type() == TrajectObject && holds(s);
    if (onTraject)
        m_ix.addCursorOnTraject = true;
    // Reset to null when no trajectory is selected, so a parent from an earlier double click is
    // not used again.
    m_ix.cursorParent = onTraject ? static_cast<SvTraject *>(s) : nullptr;
    m_objectEditor->prepareNewObject(p.x, p.y, s);
}

// Replaces the selection and all four lists as a whole. They are emptied before the pick, so a
// miss leaves nothing selected and no pointer from an earlier pick remains.
void SvGLScore::pickObjectsAt(int x, int y)
{
    m_ix.highlightedTrajects.clear();
    m_ix.highlightedCursors.clear();
    m_ix.highlightedCurves.clear();
    m_ix.highlightedTriggers.clear();
    m_ix.selected = nullptr;
    m_ix.pickPointX = screenToScoreX(float(x));
    m_ix.pickPointY = screenToScoreY(float(y));
    const SvViewPick::Shown shown{m_showTrajects, m_showCursors, m_showCurves, m_showTriggers};
    SvViewPick::Result r = SvViewPick::pick(*m_score, m_ix.pickPointX, m_ix.pickPointY, shown,
                                            m_ix.shiftHeld, glyphSize());
    m_ix.selected = r.selected;
    m_ix.highlightedTrajects = std::move(r.trajects);
    m_ix.highlightedCursors = std::move(r.cursors);
    m_ix.highlightedCurves = std::move(r.curves);
    m_ix.highlightedTriggers = std::move(r.triggers);
}
