/*
 * Builds, edits and deletes score objects on command. A new curve is gathered in m_oscCurve
 * between a begin and an end call and enters the score only at the end, while edits of an existing
 * curve work on a copy of its points that oscStoreCurvePoints then writes back. Input is checked
 * before the lock is taken, so a refused command leaves the score as it was. Adding a cursor or
 * deleting an object also stops playback first, which a new curve or a point edit does not.
 */
#include "SvGLScore.h"

#include "SvConsole.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvObjectRows.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvViewHost.h"

#include <cmath>

// The OSC commands that add or remove objects and points: a curve sent point
// by point, point edits of an existing curve, a new cursor, and deletion.
// Tables and the fields playback reads change under the edit lock; a curve's
// points are replaced whole.

namespace {

void line(const char *text)
{
    SvConsole::line(QString::fromLatin1(text));
}

// Alpha is fixed at 255. A channel outside 0..255 makes the QColor invalid instead of being
// clamped.
SvColor opaque(int32_t red, int32_t green, int32_t blue)
{
    QColor c;
    c.setRgb(red, green, blue, 255);
    return SvColor{0, c};
}

} // namespace

// Nothing enters the score here: oscCurveAddPoint extends the collection and oscCurveEnd turns it
// into a curve. A begin that arrives while another curve is being collected is ignored without a
// console line, so the points already gathered are kept.
void SvGLScore::oscCurveBegin(float x, float y, float z, int32_t customID, int32_t groupID,
                              int32_t red, int32_t green, int32_t blue)
{
    if (m_oscCurve.collecting)
        return;
    line("Curve Creation");
    m_oscCurve.begin(SvPoint{0, x, y, z}, customID, groupID, red, green, blue);
}

void SvGLScore::oscCurveAddPoint(float x, float y)
{
    // The same spacing is passed when points of a finished curve are inserted or changed, so both
    // ways of building a curve follow one setting.
    m_oscCurve.addPoint(x, y, m_minPointSpacing);
}

void SvGLScore::oscCurveEnd()
{
    // Copied before end() is called, so the position, IDs, colour and range used below are the
    // collected ones whatever end() does to m_oscCurve.
    const SvOscCurveCollection collected = m_oscCurve;
    QVector<SvPoint> points;
    if (!m_oscCurve.end(points))
        return;
    // Finite values can still overflow the range or the width: no curve.
    if (!SvCurve::finiteGeometry(collected.position, points, collected.lowest, collected.highest,
                                 1.0f))
        return;
    const int32_t ID = m_score->nextCurveID();
    line("End : add curve");
    {
        SvEditLock lock(*m_scheduler);
        // The position, points, range and the first 1.0f are the values finiteGeometry has just
        // accepted; a change to one of them here must be made in that test too.
        SvCurve *curve = m_score->addCurve(
            collected.position, ID, collected.customID, collected.groupID, 0,
            QStringLiteral("oscCurve"), opaque(collected.red, collected.green, collected.blue),
            SvColor{0, QColor(50, 200, 50, 255)}, points, int32_t(points.size()),
            collected.lowest, collected.highest, 1.0f, 0.0f, 20, QStringLiteral("localhost"),
            1979);
        curve->setDrawType(LinesDraw);
        curve->updateBounds(curve->position(), 0.0f);
        m_score->updateNextIDs();
    }
    // These calls follow the closed block because the lock must be free again, and the row needs
    // the curve to be in the score already.
    loadStatsAndBounds();
    oscAddRow(CurveObject, ID);
    m_scheduler->curveAdded();
}

void SvGLScore::oscCurvePointNew(int32_t curveID, float x, float y)
{
    if (!m_score->containsCurve(curveID)) {
        line("Curve doesn't exist");
        return;
    }
    line("Curve Point Add");
    SvCurve *curve = m_score->curve(curveID);
    // Edited as a copy: until oscStoreCurvePoints runs, the curve still has its old points, so the
    // early returns below need no undo.
    QVector<SvPoint> points = curve->points();
    const float oldMin = curve->realMin();
    const float oldMax = curve->realMax();
    float realMin = oldMin;
    float realMax = oldMax;
    switch (SvOscCurveEdits::insertPoint(points, x, y, m_minPointSpacing, realMin, realMax)) {
    case SvOscCurveEdits::InsertResult::NotPositive:
        line("The point has a negative abscisse - it wasn't added on the curve");
        return;
    case SvOscCurveEdits::InsertResult::NoSpace:
        line("No space left for that x - point wasn't added on the curve");
        return;
    case SvOscCurveEdits::InsertResult::Inserted:
        break;
    }
    oscStoreCurvePoints(curveID, curve, points, oldMin, realMin, oldMax, realMax);
}

// Bounds first, then the points whole and the box, under one hold of the
// lock; the row after it is released.
void SvGLScore::oscStoreCurvePoints(int32_t curveID, SvCurve *curve,
                                    const QVector<SvPoint> &points, float oldMin, float realMin,
                                    float oldMax, float realMax)
{
    // Written once and used twice, first as a trial in staysFinite and then on the real curve, so
    // what was tested is what is applied. It must touch nothing but c.
    const auto change = [&](SvCurve &c) {
        // Exact comparison works because an untouched bound is a plain copy of the old one. If the
        // range goes from 0..10 to 0..12, only setRealMax is called.
        if (realMax != oldMax)
            c.setRealMax(realMax);
        if (realMin != oldMin)
            c.setRealMin(realMin);
        c.setPoints(points);
        c.updateBounds(c.position(), glyphSize());
    };
    // A point whose value overflows the range is dropped.
    if (!curve->staysFinite(change))
        return;
    {
        SvEditLock lock(*m_scheduler);
        change(*curve);
    }
    oscRefreshRow(CurveObject, curveID);
}

void SvGLScore::oscCurvePointChange(int32_t curveID, int32_t index, float x, float y)
{
    if (!m_score->containsCurve(curveID)) {
        line("Curve doesn't exist");
        return;
    }
    line("Curve Point Modif");
    SvCurve *curve = m_score->curve(curveID);
    QVector<SvPoint> points = curve->points();
    const float oldMin = curve->realMin();
    const float oldMax = curve->realMax();
    float realMin = oldMin;
    float realMax = oldMax;
    // A false result means the change was refused; only the copy was involved, so returning is
    // enough.
    if (!SvOscCurveEdits::changePoint(points, index, x, y, m_minPointSpacing, realMin, realMax))
        return;
    oscStoreCurvePoints(curveID, curve, points, oldMin, realMin, oldMax, realMax);
}

void SvGLScore::oscCurvePointDelete(int32_t curveID, int32_t index)
{
    if (!m_score->containsCurve(curveID)) {
        line("Curve doesn't exist");
        return;
    }
    line("Curve Point Removing");
    SvCurve *curve = m_score->curve(curveID);
    QVector<SvPoint> points = curve->points();
    if (!SvOscCurveEdits::deletePoint(points, index))
        return;
    const float realMin = curve->realMin();
    const float realMax = curve->realMax();
    // Old and new bounds are the same values, so neither setter is called: deleting the highest
    // point of a curve with range 0..10 leaves the range at 0..10.
    oscStoreCurvePoints(curveID, curve, points, realMin, realMin, realMax, realMax);
}

void SvGLScore::oscCursorNew(int32_t trajectID, int32_t customID, int32_t groupID,
                             float speedFactor, float width, int32_t forward, int32_t mode,
                             int32_t red, int32_t green, int32_t blue)
{
    // A trajectory without a finite length gives no finite offsets.
    if (!m_score->containsTraject(trajectID)
        || !std::isfinite(m_score->traject(trajectID)->length())) {
        line("OSC New Cursor - Traject doesn't exist");
        return;
    }
    SvTraject *traject = m_score->traject(trajectID);
    const SvColor color = opaque(red, green, blue);
    const int32_t ID = m_score->nextCursorID();
    const int32_t layer = traject->layer();
    const float length = traject->length();
    // A structural change: the playback thread must be gone first.
    stopForStructuralChange();
    {
        SvEditLock lock(*m_scheduler);
        // Only a forward value of exactly 1 gives a forward cursor; any other value gives false.
        SvCursor *cursor = m_score->addCursor(SvPoint{}, ID, customID, traject, groupID, layer,
                                              QStringLiteral("oscCursor"), color, forward == 1,
                                              mode, width, 0.0f, length);
        // Playback has already been stopped at this point, but no row is added and no IDs are
        // updated.
        if (!cursor)
            return;
        cursor->clampOffsets();
        cursor->setSpeedFactor(speedFactor);
        cursor->setWidth(width);
        cursor->updateBounds(SvPoint{}, glyphSize());
    }
    loadStatsAndBounds();
    // Stopping has already placed the cursors once, but the new one did not exist then.
    placeCursors();
    oscAddRow(CursorObject, ID);
    m_scheduler->cursorAdded();
    SvEditLock lock(*m_scheduler);
    m_score->updateNextIDs();
}

// Deleting a trajectory also removes the cursors attached to it, through removeObject. An unknown
// kind is ignored silently, while a known kind with an absent ID prints its line.
void SvGLScore::oscDelete(int32_t kind, int32_t ID)
{
    SvObject *object = nullptr;
    const char *missingLine = nullptr;
    switch (kind) {
    case CurveObject:
        object = m_score->containsCurve(ID) ? m_score->curve(ID) : nullptr;
        missingLine = "OSC rm - Curve doesn't exist";
        break;
    case TrajectObject:
        object = m_score->containsTraject(ID) ? m_score->traject(ID) : nullptr;
        missingLine = "OSC rm - Traject doesn't exist";
        break;
    case CursorObject:
        object = m_score->containsCursor(ID) ? m_score->cursor(ID) : nullptr;
        missingLine = "OSC rm - Cursor doesn't exist";
        break;
    case TriggerObject:
        object = m_score->containsTrigger(ID) ? m_score->trigger(ID) : nullptr;
        missingLine = "OSC rm - Trigger doesn't exist";
        break;
    default:
        return;
    }
    if (object)
        removeObject(object);
    else
        line(missingLine);
}
