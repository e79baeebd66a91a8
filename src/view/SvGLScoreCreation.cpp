/*
 * Turns the object editor's values into curves and cursors, and copies curves and trajectories to
 * the mouse position. Input is checked first, then an unused ID is chosen, the object is inserted
 * under the edit lock, and the scheduler is told once the lock is free. A drawn curve starts with
 * one point and leaves its state in m_ix for the clicks that follow, while a cursor needs a
 * trajectory marked there beforehand. Pasting a trajectory also copies its cursors, one at a time.
 */
#include "SvGLScore.h"

#include "SvConsole.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvEditMath.h"
#include "SvNumbers.h"
#include "SvObjectRows.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"

#include <QAction>
#include <QVariant>

#include <cmath>

// Objects the object editor describes, and copies of a curve or a
// trajectory at the mouse. Insertions into the tables of a score that may be
// playing happen under the edit lock; a cursor insertion first stops
// playback and waits for its thread.

namespace {

// The source ID of a paste: the action's data as the context menu sets it;
// else the text before " - " (the ID, then the name).
bool sourceID(const QAction *action, int32_t &id)
{
    if (!action)
        return false;
    bool ok = false;
    const QVariant data = action->data();
    // Data that is present but not a number does not end the search; the text is tried next.
    if (data.isValid()) {
        id = data.toInt(&ok);
        if (ok)
            return true;
    }
    const QString text = action->text();
    // In "12 - Line" the dash is at index 3, so the two characters before the space are read and
    // give 12. The first dash counts, so dashes in the name do no harm.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    // Covers both no dash (-1) and a leading one (0). With a dash at index 1 the text to convert
    // is empty, and toInt reports the failure.
    if (dash < 1)
        return false;
    id = text.left(dash - 1).toInt(&ok, 10);
    return ok;
}

} // namespace

// Keeps the requested ID if no curve has it, else returns the next free one. The result is not
// reserved, so the curve must be added before another ID is asked for.
int32_t SvGLScore::freeCurveID(int32_t ID)
{
    if (!m_score->containsCurve(ID))
        return ID;
    // The counters may lag behind curves added since the last refresh, so they are brought up to
    // date before the next ID is read.
    m_score->updateNextIDs();
    return m_score->nextCurveID();
}

int32_t SvGLScore::freeCursorID(int32_t ID)
{
    if (!m_score->containsCursor(ID))
        return ID;
    // Same order as in freeCurveID: refresh the counters, then read the next ID.
    m_score->updateNextIDs();
    return m_score->nextCursorID();
}

QVector<SvPoint> SvGLScore::randomCurvePoints(int32_t n, float min, float max, int32_t duration)
{
    // Worked out here for the console line, which shows the number of points used and not the
    // requested n; the generator below is given n itself.
    const int32_t count = SvEditMath::randomPointCount(n);
    SvConsole::line(QStringLiteral("Generating random curve : RMIN = %1, RMAX = %2, Controls = "
                                   "%3, Duration = %4")
                        .arg(SvNumbers::formatFixed6(min), SvNumbers::formatFixed6(max))
                        .arg(count)
                        .arg(duration / 1000));
    const QVector<SvPoint> points = SvEditMath::randomCurvePoints(n, min, max, duration,
                                                                 uint32_t(m_randomSeed));
    // Counted in unsigned arithmetic because a signed overflow is undefined: after 2147483647 the
    // seed continues at -2147483648. It moves on with each call, so the next curve does not reuse
    // this seed.
    m_randomSeed = int32_t(uint32_t(m_randomSeed) + 1u);
    return points;
}

void SvGLScore::addRandomCurve(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                               int32_t layer, const QString &name, SvColor color, SvColor color2,
                               int32_t nbPoints, float randomMin, float randomMax,
                               int32_t duration, float realMin, float realMax, float scale,
                               int32_t spatialPeriod, const QString &host, int32_t port)
{
    // The points come first because the geometry check needs them, so a refused curve still uses
    // up a seed.
    const QVector<SvPoint> points = randomCurvePoints(nbPoints, randomMin, randomMax, duration);
    // Finite values can still overflow the range or the box: no curve.
    if (!SvCurve::finiteGeometry(position, points, realMin, realMax, scale))
        return;
    ID = freeCurveID(ID);
    {
        SvEditLock lock(*m_scheduler);
        SvCurve *curve = m_score->addCurve(position, ID, customID, groupID, layer, name, color,
                                           color2, points, int32_t(points.size()), realMin,
                                           realMax, scale, 0.0f, spatialPeriod, host, port);
        // The drawing type is not an argument of addCurve, so it is set separately, still under
        // the lock, before others can read the curve.
        curve->setDrawType(m_newCurveDrawType);
    }
    loadStatsAndBounds();
    if (SvObjectRows *rows = objectRows())
        rows->addOrRemoveObjectRow(CurveObject, true, ID);
    m_scheduler->curveAdded();
}

void SvGLScore::beginDrawnCurve(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                                int32_t layer, const QString &name, SvColor color,
                                SvColor color2, float realMin, float realMax, float scale,
                                int32_t spatialPeriod, const QString &host, int32_t port)
{
    // A drawing still under way ends as its double click would end it, so
    // the new curve starts from its one point.
    if (m_ix.curveDrawing)
        endCurveDrawing();
    // The first point lies at time zero in the middle of the range: bounds of -1 and 3 give -1 + 4
    // * 0.5 = 1.
    const SvPoint first{0, 0.0f, realMin + std::fabs(realMax - realMin) * 0.5f, 0.0f};
    if (!SvCurve::finiteGeometry(position, {first}, realMin, realMax, scale))
        return;
    ID = freeCurveID(ID);
    // Kept beyond the lock block because m_ix holds the pointer while the drawing goes on.
    SvCurve *curve = nullptr;
    {
        SvEditLock lock(*m_scheduler);
        curve = m_score->addCurve(position, ID, customID, groupID, layer, name, color, color2,
                                  {first}, 1, realMin, realMax, scale, 0.0f, spatialPeriod, host,
                                  port);
        curve->setDrawType(m_newCurveDrawType);
    }
    m_ix.curveDrawing = true;
    // The start marker shows until the second point.
    m_ix.curveBeingDrawn = true;
    m_ix.drawnCurveID = ID;
    m_ix.drawnCurve = curve;
    m_ix.drawnCurveStart = position;
    // The view keeps its own list of the points, which starts with the same single point the curve
    // was given.
    m_ix.drawnCurvePoints = {first};
    m_scheduler->curveAdded();
}

void SvGLScore::addCursorFromEditor(SvPoint position, int32_t ID, int32_t customID,
                                    int32_t groupID, int32_t layer, const QString &name,
                                    SvColor color, bool forward, int32_t mode, float speedFactor,
                                    float width, float initOffset, float finalOffset)
{
    // One mark yields at most one cursor: past this test, each way out clears the flag, also when
    // the parent is refused or the insertion gives null.
    if (!m_ix.addCursorOnTraject)
        return;
    // The marked trajectory must be the very one the score holds under its
    // ID: it may have been removed and its ID reused meanwhile.
    SvTraject *parent = m_ix.cursorParent;
    // A trajectory without a finite length gives no finite offsets.
    if (!holds(parent) || !std::isfinite(parent->length())) {
        m_ix.addCursorOnTraject = false;
        return;
    }
    // Comes before the edit lock is taken. Waiting with the lock held could block forever if the
    // playback thread needed the lock to finish.
    stopForStructuralChange();
    ID = freeCursorID(ID);
    {
        SvEditLock lock(*m_scheduler);
        SvCursor *cursor = m_score->addCursor(position, ID, customID, parent, groupID,
                                              layer, name, color, forward, mode, width,
                                              initOffset, finalOffset);
        // addCursor can return null; the steps after the block run all the same and the mark is
        // cleared.
        if (cursor) {
            cursor->clampOffsets();
            cursor->setSpeedFactor(speedFactor);
            cursor->setWidth(width);
            cursor->updateBounds(position, glyphSize());
        }
    }
    loadStatsAndBounds();
    placeCursors();
    if (SvObjectRows *rows = objectRows())
        rows->addOrRemoveObjectRow(CursorObject, true, ID);
    m_ix.addCursorOnTraject = false;
    m_scheduler->cursorAdded();
}

void SvGLScore::pasteCurve(QAction *action)
{
    int32_t id = 0;
    if (!sourceID(action, id))
        return;
    const SvCurve *source = m_score->curve(id);
    if (!source)
        return;
    const SvPoint at = mousePosition();
    // Refreshed before the ID is read, since curves may have been added without a refresh, as
    // addRandomCurve does.
    m_score->updateNextIDs();
    const int32_t copyID = m_score->nextCurveID();
    {
        SvEditLock lock(*m_scheduler);
        // Held in a local so that the list and the count passed to addCurve come from the same
        // points.
        const QVector<SvPoint> points = source->points();
        SvCurve *copy = m_score->addCurve(at, copyID, source->customID(), source->groupID(),
                                          source->layer(), source->name(), source->color(),
                                          source->color2(), points, int32_t(points.size()),
                                          source->realMin(), source->realMax(), source->scale(),
                                          source->angle(), source->spatialPeriod(),
                                          source->host(), source->port());
        copy->setDrawType(source->drawType());
        copy->setPosition(at);
        copy->updateBounds(at, 0.0f);
    }
    loadStatsAndBounds();
    if (SvObjectRows *rows = objectRows())
        rows->addOrRemoveObjectRow(CurveObject, true, copyID);
    m_score->updateNextIDs();
    m_scheduler->curveAdded();
}

// Works in two stages: the trajectory is inserted first, then playback is stopped and the cursors
// are copied onto it. A source without cursors still goes through the stop and the final reinit.
void SvGLScore::pasteTraject(QAction *action)
{
    int32_t id = 0;
    if (!sourceID(action, id))
        return;
    SvTraject *source = m_score->traject(id);
    if (!source)
        return;
    const SvPoint at = mousePosition();
    const float glyph = glyphSize();
    m_score->updateNextIDs();
    const int32_t copyID = m_score->nextTrajectID();
    SvTraject *copy = nullptr;
    {
        SvEditLock lock(*m_scheduler);
        copy = m_score->addTraject(at, copyID, source->customID(), source->groupID(),
                                   source->layer(), source->name(), source->color(),
                                   source->shapeType());
        if (source->shapeType() == CircleShape) {
            copy->setCircle(source->circle());
        } else {
            copy->setOrientation(source->orientation());
            copy->setLine(source->start(), source->end());
        }
        // The glyph size was read once at the top, so the trajectory and its copied cursors get
        // boxes for the same zoom.
        copy->updateBounds(at, glyph);
    }
    SvObjectRows *rows = objectRows();
    loadStatsAndBounds();
    if (rows)
        rows->addOrRemoveObjectRow(TrajectObject, true, copyID);
    m_score->updateNextIDs();

    stopForStructuralChange();
    for (int32_t cursorID : source->cursorIDs()) {
        const SvCursor *original = m_score->cursor(cursorID);
        // Only the source's own cursors: a file may list another's.
        if (!original || original->parentTraject() != source)
            continue;
        // Unused at this point, because the counters were refreshed after the trajectory was added
        // and are refreshed again at the end of each round.
        const int32_t newID = m_score->nextCursorID();
        {
            SvEditLock lock(*m_scheduler);
            // The parent is the new trajectory, not the source. The name gains a suffix, so
            // "sweep" becomes "sweep_c" and a copy of that copy "sweep_c_c". The width goes in as
            // zero and gets its real value below.
            SvCursor *cursor = m_score->addCursor(
                original->position(), newID, original->customID(), copy, original->groupID(),
                original->layer(), original->name() + QStringLiteral("_c"), original->color(),
                original->isForward(), original->mode(), 0.0f, original->initOffset(),
                original->finalOffset());
            if (cursor) {
                cursor->clampOffsets();
                cursor->setSpeedFactor(original->speedFactor());
                cursor->setWidth(original->width());
                // The playing state is copied too, so the new cursor stands at the same offset as
                // its original and is finished if that one was.
                cursor->setPlayFinished(original->isPlayFinished());
                cursor->setOffset(original->offset());
                cursor->updateBounds(original->position(), glyph);
            }
        }
        loadStatsAndBounds();
        placeCursors();
        if (rows)
            rows->addOrRemoveObjectRow(CursorObject, true, newID);
        m_score->updateNextIDs();
    }
    // Called once after the loop, when all the copied cursors are in the score, instead of once
    // for each cursor.
    m_scheduler->reinit();
}
