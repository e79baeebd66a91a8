/*
 * Turns mouse positions into changes of lines and curves in the score. A pick compares the mouse
 * with the object's points and stores the hit in m_ix, together with what the later steps need, so
 * picking has to come before dragging or deleting. Line ends are written to the score on every
 * drag, while a dragged curve point is only previewed until commitCurvePoint writes it. Geometry
 * is changed under an SvEditLock, and the object's table row is updated after the lock is
 * released. The check methods run first and switch a mode off when its object is gone.
 */
#include "SvGLScore.h"

#include "SvObjectRows.h"
#include "SvCurve.h"
#include "SvCurveEdit.h"
#include "SvCursor.h"
#include "SvEditLock.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvViewMath.h"

#include <algorithm>
#include <cmath>

// Line end and curve point editing, the placing of a new line and curve
// drawing. Each mode works on the one object it remembers, and ends when the
// score no longer holds that object.

float SvGLScore::pickTolerance() const
{
    // Grows with the camera distance and shrinks with zoom: length 500 at zoomX 2 gives 0.002 *
    // 500 / 2 = 0.5 score units. Lengths below 1 count as 1, so the tolerance does not collapse to
    // zero when the camera is very near.
    const double length = std::max<double>(m_camera.length(), 1.0);
    return float(0.002 * length / double(m_camera.zoomX()));
}

// Looks the object up by its own ID and compares addresses, so another object that has taken over
// the ID does not count as held. Null and other object types give false.
bool SvGLScore::holds(const SvObject *object) const
{
    if (!object)
        return false;
    switch (object->type()) {
    case CurveObject:
        return m_score->curve(object->id()) == object;
    case TrajectObject:
        return m_score->traject(object->id()) == object;
    case CursorObject:
        return m_score->cursor(object->id()) == object;
    case TriggerObject:
        return m_score->trigger(object->id()) == object;
    default:
        return false;
    }
}

void SvGLScore::addObjectRow(int kind, int32_t ID)
{
    // True selects adding; an object that already has a row goes through refreshObjectRow instead.
    objectRows()->addOrRemoveObjectRow(kind, true, ID);
}

void SvGLScore::refreshObjectRow(int kind, int32_t ID)
{
    objectRows()->refreshObjectRow(kind, ID);
}

// Ends line and curve editing together and drops the current pick. Marking the move as committed
// discards a previewed point, so a later commitCurvePoint does nothing. editedLine keeps its
// value, since lineEditMode decides whether it is used.
void SvGLScore::leaveEditModes()
{
    // The edited flag only decides whether the points are drawn.
    if (m_ix.editedCurve)
        m_ix.editedCurve->setEdited(false);
    m_ix.editedCurve = nullptr;
    m_ix.curveEditMode = false;
    m_ix.lineEditMode = false;
    m_ix.pickedCurvePoint = -1;
    m_ix.pickedCurvePointIndex = -1;
    m_ix.pickedLineEnd = -1;
    m_ix.pointDragging = false;
    m_ix.pointMoveCommitted = true;
    m_ix.editedCurvePoints.clear();
}

void SvGLScore::enterCurveEdit(SvCurve *curve)
{
    // Must come first: it clears the edited flag of the previous curve and would otherwise wipe
    // the state set below.
    leaveEditModes();
    m_ix.curveEditMode = true;
    m_ix.editedCurve = curve;
    curve->setEdited(true);
    m_ix.editedCurvePoints = curve->points();
}

bool SvGLScore::checkEditedCurve()
{
    if (m_ix.curveEditMode && holds(m_ix.editedCurve))
        return true;
    if (m_ix.curveEditMode || m_ix.editedCurve) {
        // leaveEditModes also clears lineEditMode, so it is saved and put back: losing the curve
        // must not end an edit of a line.
        const bool lineMode = m_ix.lineEditMode;
        leaveEditModes();
        m_ix.lineEditMode = lineMode;
    }
    return false;
}

bool SvGLScore::checkEditedLine()
{
    if (m_ix.lineEditMode && holds(m_ix.editedLine))
        return true;
    m_ix.lineEditMode = false;
    m_ix.pickedLineEnd = -1;
    return false;
}

// Only the drag flag is cleared on failure; newLine keeps its value, so callers must not use it
// after a false result.
bool SvGLScore::checkNewLine()
{
    if (m_ix.lineEndDrag && holds(m_ix.newLine))
        return true;
    m_ix.lineEndDrag = false;
    return false;
}

bool SvGLScore::checkDrawnCurve()
{
    // Uses the remembered drawnCurveID for the lookup, so the comparison itself does not read from
    // the curve.
    if (m_ix.curveDrawing && m_ix.drawnCurve
        && m_score->curve(m_ix.drawnCurveID) == m_ix.drawnCurve)
        return true;
    if (m_ix.curveDrawing)
        endCurveDrawing();
    return false;
}

void SvGLScore::endCurveDrawing()
{
    m_ix.curveDrawing = false;
    if (m_ix.drawnCurve)
        m_ix.drawnCurve->setEdited(false);
    m_ix.drawnCurve = nullptr;
    // The counter restarts at 1, not 0, because drawingClick treats the step from 1 to 2 as the
    // second point.
    m_ix.drawnCurveClicks = 1;
    m_ix.drawnCurvePoints.clear();
    m_ix.curveBeingDrawn = false;
}

// After the end moved: the read-out shows the line as it now stands.
void SvGLScore::updateLineAngle()
{
    if (!m_ix.lineEndDrag && !m_ix.lineEditMode)
        return;
    // The angle is that of the vector from the moving end to the fixed end. With the fixed end at
    // (0, 0) and the moving end at (3, 0), the vector passed on is (-3, 0).
    m_ix.lineAngle = SvViewMath::angleDegrees(m_ix.fixedLineEnd.x - m_ix.movingLineEnd.x,
                                              m_ix.fixedLineEnd.y - m_ix.movingLineEnd.y);
}

void SvGLScore::pickLineEnd(SvTraject *line, int x, int y)
{
    if (!checkEditedLine() || line != m_ix.editedLine)
        return;
    m_ix.pickedLineEnd = -1;
    m_ix.pickPointX = screenToScoreX(float(x));
    m_ix.pickPointY = screenToScoreY(float(y));
    const float tol = pickTolerance();
    // Tests each axis on its own, so the pick area is a square around the point, not a circle.
    const auto near = [&](SvPoint p) {
        return std::fabs(m_ix.pickPointX - p.x) <= tol && std::fabs(m_ix.pickPointY - p.y) <= tol;
    };
    if (near(line->start())) {
        m_ix.pickedLineEnd = 0;
        m_ix.fixedLineEnd = line->end();
    }
    // Tested after the start without an else, so on a line shorter than the tolerance the end wins
    // when both are near.
    if (near(line->end())) {
        m_ix.pickedLineEnd = 1;
        m_ix.fixedLineEnd = line->start();
    }
}

void SvGLScore::dragLineEnd()
{
    if (!m_ix.lineEditMode || m_ix.pickedLineEnd == -1 || !checkEditedLine())
        return;
    SvTraject *line = m_ix.editedLine;
    SvPoint p = m_ix.currentMouse;
    p.ID = 0;
    p.z = 0.0f;
    p = SvViewMath::constrainLineEnd(p, line->orientation(), line->start());
    m_ix.draggedPoint = p;
    m_ix.movingLineEnd = p;
    {
        // The end, the bounds and the cursors change within one lock scope, so that a lock holder
        // elsewhere does not meet a half-updated line.
        SvEditLock lock(*m_scheduler);
        if (m_ix.pickedLineEnd == 0) {
            // The line's position follows its start, so the two are set together.
            line->setStart(p);
            line->setPosition(p);
        } else {
            line->setEnd(p);
        }
        line->updateBounds(line->start(), glyphSize());
        // Read after the end has moved, as the cursors must fit the new length. If the line
        // shrinks from 10 to 6, a cursor still at offset 8 is set to 6.
        const float length = line->length();
        for (int32_t id : m_score->cursorIDs()) {
            SvCursor *cursor = m_score->cursor(id);
            if (!cursor || cursor->parentTraject() != line)
                continue;
            cursor->clampOffsets();
            if (cursor->offset() >= length)
                cursor->setOffset(length);
        }
    }
    updateLineAngle();
    refreshObjectRow(TrajectObject, line->id());
}

// Called with release false while the mouse moves and true for the final placing. The release
// writes the end and closes the drag, but leaves movingLineEnd and the angle read-out at their
// last dragged values.
void SvGLScore::placeNewLineEnd(SvPoint p, bool release)
{
    SvTraject *line = m_ix.newLine;
    p.ID = 0;
    p.z = 0.0f;
    p = SvViewMath::constrainLineEnd(p, line->orientation(), line->start());
    if (!release)
        m_ix.movingLineEnd = p;
    {
        SvEditLock lock(*m_scheduler);
        line->setEnd(p);
        line->updateBounds(line->start(), glyphSize());
    }
    if (!release)
        updateLineAngle();
    // The row was added at creation; adding it again would overwrite the
    // last row of the table.
    refreshObjectRow(TrajectObject, line->id());
    if (release)
        m_ix.lineEndDrag = false;
}

void SvGLScore::pickCurvePoint(SvCurve *curve, int x, int y)
{
    if (!checkEditedCurve() || curve != m_ix.editedCurve)
        return;
    m_ix.pickedCurvePoint = -1;
    m_ix.pickedCurvePointIndex = -1;
    const float px = screenToScoreX(float(x));
    const float py = screenToScoreY(float(y));
    m_ix.pickPointX = px;
    m_ix.pickPointY = py;
    // Takes a fresh copy of the points, on which the drag works and which the commit writes back
    // whole.
    m_ix.editedCurvePoints = curve->points();
    const QVector<SvPoint> &points = m_ix.editedCurvePoints;
    const SvCurveEdit::Frame frame = SvCurveEdit::Frame::of(*curve);
    const float tol = pickTolerance();
    // There is no early exit, so when several points lie within the tolerance the one with the
    // highest index is picked.
    for (int i = 0; i < points.size(); ++i) {
        // Points are stored relative to the curve: x is an offset from the origin and y goes
        // through the frame's yOf. With originX 10, a point stored at x 3 is compared at 13.
        const float dx = px - (frame.originX + points[i].x);
        const float dy = py - frame.yOf(points[i].y);
        if (std::fabs(dx) <= tol && std::fabs(dy) <= tol) {
            m_ix.pickedCurvePoint = points[i].ID;
            m_ix.pickedCurvePointIndex = i;
        }
    }
    if (m_ix.pickedCurvePoint == -1)
        return;

    const int i = m_ix.pickedCurvePointIndex;
    // The frame and the limits are stored once per pick, and dragCurvePoint rebuilds them from
    // there on each move instead of asking the curve.
    const SvCurveEdit::Limits limits = SvCurveEdit::limitsFor(points, i, m_minPointSpacing);
    m_ix.curveOrigin = QPointF(frame.originX, frame.originY);
    auto &l = m_ix.pointDragLimits;
    l.scale = frame.scale;
    l.realMin = frame.realMin;
    l.realMax = frame.realMax;
    l.range = frame.range;
    l.boxBottom = frame.boxBottom();
    l.boxTop = frame.boxTop();
    l.lowestX = limits.lowestX;
    l.highestX = limits.highestX;
    m_ix.isFirstPoint = limits.first;
    m_ix.isLastPoint = limits.last;
    // The first point has no left neighbour and the last no right one; these tests keep i - 1 and
    // i + 1 inside the list.
    if (!limits.first)
        m_ix.prevPoint =
            QPointF(frame.originX + points[i - 1].x, frame.yOf(points[i - 1].y));
    if (!limits.last)
        m_ix.nextPoint =
            QPointF(frame.originX + points[i + 1].x, frame.yOf(points[i + 1].y));
}

// Computes a preview only: the curve and editedCurvePoints stay untouched, so each move starts
// again from the x the point had when picked.
void SvGLScore::dragCurvePoint()
{
    if (!m_ix.curveEditMode || m_ix.pickedCurvePoint == -1 || !checkEditedCurve())
        return;
    const int i = m_ix.pickedCurvePointIndex;
    if (i < 0 || i >= m_ix.editedCurvePoints.size())
        return;
    const auto &l = m_ix.pointDragLimits;
    SvCurveEdit::Frame frame;
    frame.originX = float(m_ix.curveOrigin.x());
    frame.originY = float(m_ix.curveOrigin.y());
    frame.scale = l.scale;
    frame.realMin = l.realMin;
    frame.realMax = l.realMax;
    frame.range = l.range;
    SvCurveEdit::Limits limits;
    limits.first = m_ix.isFirstPoint;
    limits.last = m_ix.isLastPoint;
    limits.lowestX = l.lowestX;
    limits.highestX = l.highestX;
    const SvCurveEdit::Dragged d =
        SvCurveEdit::dragTo(frame, limits, m_ix.editedCurvePoints[i].x, m_ix.currentMouse.x,
                            m_ix.currentMouse.y);
    m_ix.draggedPoint.x = d.x;
    m_ix.draggedPoint.y = d.value;
    m_ix.pointPreview = QPointF(d.x, d.value);
    m_ix.pointMoveCommitted = false;
}

void SvGLScore::commitCurvePoint()
{
    if (!m_ix.curveEditMode || m_ix.pointMoveCommitted)
        return;
    // Set before the checks, so a move that cannot be written is dropped and not tried again on
    // the next call.
    m_ix.pointMoveCommitted = true;
    if (!checkEditedCurve())
        return;
    const int i = m_ix.pickedCurvePointIndex;
    if (i < 0 || i >= m_ix.editedCurvePoints.size())
        return;
    SvCurve *curve = m_ix.editedCurve;
    // The point's ID becomes its index in the list, and z is reset to 0.
    m_ix.draggedPoint = SvPoint{i, m_ix.draggedPoint.x, m_ix.draggedPoint.y, 0.0f};
    m_ix.editedCurvePoints[i] = m_ix.draggedPoint;
    {
        SvEditLock lock(*m_scheduler);
        curve->setPoints(m_ix.editedCurvePoints);
        const SvPoint position = curve->position();
        curve->setPosition(position);
        curve->updateBounds(position, glyphSize());
    }
    refreshObjectRow(CurveObject, curve->id());
}

void SvGLScore::insertCurvePoint()
{
    if (!m_ix.curveEditMode || !checkEditedCurve())
        return;
    SvCurve *curve = m_ix.editedCurve;
    const SvCurveEdit::Edit e =
        SvCurveEdit::insertPoint(curve->points(), SvCurveEdit::Frame::of(*curve),
                                 m_ix.mousePoint.x, m_ix.mousePoint.y, m_minPointSpacing);
    // A refused insertion leaves the curve, the local copy and the row as they were.
    if (!e.done)
        return;
    {
        SvEditLock lock(*m_scheduler);
        SvPoint position = curve->position();
        // The edit may return a new origin, and the points are relative to it, so position and
        // points must change together. A point stored at 3 lies at 13 with origin 10, but at 11
        // with origin 8.
        position.x = e.originX;
        curve->setPosition(position);
        curve->setPoints(e.points);
        curve->updateBounds(position, glyphSize());
    }
    m_ix.editedCurvePoints = e.points;
    refreshObjectRow(CurveObject, curve->id());
}

void SvGLScore::deleteCurvePoint()
{
    if (!m_ix.curveEditMode || m_ix.pickedCurvePoint == -1 || !checkEditedCurve())
        return;
    SvCurve *curve = m_ix.editedCurve;
    // Works on the curve's current points, not on the local copy, so a previewed move has no part
    // in the result.
    const SvCurveEdit::Edit e = SvCurveEdit::deletePoint(
        curve->points(), m_ix.pickedCurvePointIndex, curve->position().x);
    if (!e.done)
        return;
    {
        SvEditLock lock(*m_scheduler);
        SvPoint position = curve->position();
        position.x = e.originX;
        curve->setPosition(position);
        curve->setPoints(e.points);
        curve->updateBounds(position, glyphSize());
    }
    m_ix.editedCurvePoints = e.points;
    // The pick stays on its index, as long as that index is still a point.
    if (m_ix.pickedCurvePointIndex >= e.points.size()) {
        m_ix.pickedCurvePoint = -1;
        m_ix.pickedCurvePointIndex = -1;
    }
    refreshObjectRow(CurveObject, curve->id());
}

// Adds one point per click. The count before the click goes to drawnPoint, along with the last
// point or a default one if the list is empty.
void SvGLScore::drawingClick()
{
    if (!m_ix.curveDrawing || !checkDrawnCurve())
        return;
    SvCurve *curve = m_ix.drawnCurve;
    const int32_t c = m_ix.drawnCurveClicks;
    m_ix.drawnCurveClicks = c + 1;
    const SvPoint last =
        m_ix.drawnCurvePoints.isEmpty() ? SvPoint{} : m_ix.drawnCurvePoints.last();
    m_ix.drawnCurvePoints.append(SvCurveEdit::drawnPoint(last, SvCurveEdit::Frame::of(*curve),
                                                         m_ix.drawnCurveMouse.x,
                                                         m_ix.drawnCurveMouse.y,
                                                         m_minPointSpacing, c));
    // True for just one click of a drawing, the one that takes the counter from 1 to 2. That click
    // also sets the draw type, shows the points and creates the table row.
    const bool second = m_ix.drawnCurveClicks == 2;
    {
        SvEditLock lock(*m_scheduler);
        if (second)
            curve->setDrawType(m_newCurveDrawType);
        curve->setPoints(m_ix.drawnCurvePoints);
    }
    if (second) {
        m_ix.curveBeingDrawn = false;
        curve->setEdited(true);
    }
    loadStatsAndBounds();
    // The row is added once, at the second point; later clicks rewrite it.
    if (second)
        addObjectRow(CurveObject, curve->id());
    else
        refreshObjectRow(CurveObject, curve->id());
}
