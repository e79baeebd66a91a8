// The object work of one playback step: cursor motion, trigger crossings and
// curve scanning. Everything here runs with the scheduler's mutex held.

#include "SvScheduler.h"

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvScore.h"
#include "SvSpline.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
constexpr float pi = 3.14159265358979323846f;

float distance(float dx, float dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

SvStepMessages SvScheduler::runObjectWork(float lastStepDuration)
{
    std::lock_guard lock(m_mutex);
    // Objects added while stopped are taken in here, once, however many came.
    if (m_stale.load(relaxed))
        rebuildLocked();
    m_workTempo = m_tempo.load(relaxed);
    m_workStepDuration = lastStepDuration;
    m_workCirclesAlgo = m_circlesAlgo.load(relaxed);
    const bool moveCursors = m_moveCursors.load(relaxed);
    const bool oscOutMode = m_oscOutMode.load(relaxed);

    if (m_score) {
        // The score changes only under the lock, and every change moves its
        // revision: the caches stand until it moves.
        if (oscOutMode && !cachesCurrentButAdditions())
            cacheWorkObjects();
        const float tempoMagnitude = std::fabs(m_workTempo);
        m_classFired.assign(m_scanClasses.size(), 0);
        for (int i = 0; i < m_nbCursors; ++i) {
            SvCursor *cursor = m_score->cursor(m_cursorIDs[i]);
            if (!cursor)
                continue;
            if (moveCursors)
                moveCursor(i, cursor);
            // Past the bar it held at (or set elsewhere), the cursor is
            // tested where it stands again.
            CursorState &state = m_cursorStates[size_t(i)];
            if (state.seamHeld) {
                const float offset = cursor->offset();
                state.seamHeld = offset >= state.heldFrom && offset <= state.heldTo;
            }
            if (!oscOutMode)
                continue;

            const bool tested = cursor->isPlayFinished() || !m_endReached[i];
            const Bar bar = barOf(cursor);
            if (tested) {
                if (state.seamHeld) {
                    Bar held = state.heldBar;
                    held.halfWidth = bar.halfWidth;
                    checkTriggers(i, cursor, held);
                } else {
                    checkTriggers(i, cursor, bar);
                }
            }

            // Every usable curve's clock advances, whatever the layer or
            // activity; one clock stands for a whole class.
            const float advance = tempoMagnitude * m_workStepDuration * cursor->speedFactor();
            bool fired = false;
            for (size_t c = 0; c < m_scanClasses.size(); ++c) {
                ScanClass &scanClass = m_scanClasses[c];
                m_classFired[c] = 0;
                if (scanClass.period < 0.0f || scanClass.curves.empty())
                    continue;
                float &clock = scanClass.clocks[size_t(i)];
                clock = clock + advance;
                if (clock >= scanClass.period) {
                    clock = 0.0f;
                    m_classFired[c] = 1;
                    fired = true;
                }
            }
            if (fired && tested)
                scanCurves(i, cursor, bar, tested);
            m_endReached[i] = false;
        }
    }

    if (m_unlockTriggers)
        setAllTriggerLocks(false);

    SvStepMessages messages;
    messages.triggers = std::exchange(m_triggerMessages, {});
    messages.curves = std::exchange(m_curveMessages, {});
    messages.triggersArgs = m_triggersArgs;
    messages.curvesArgs = m_curvesArgs;
    return messages;
}

void SvScheduler::Grid::build(const std::vector<int32_t> &members, const std::vector<float> &xs,
                              const std::vector<float> &ys)
{
    all = members;
    extras.clear();
    always.clear();
    items.clear();
    start.clear();
    double xmin = std::numeric_limits<double>::infinity();
    double ymin = xmin;
    double xmax = -xmin;
    double ymax = -xmin;
    size_t finite = 0;
    for (int32_t m : members) {
        const double x = xs[size_t(m)];
        const double y = ys[size_t(m)];
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        ++finite;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    if (finite == 0) {
        cols = rows = 0;
        always = members;
        return;
    }
    // About eight items a cell (measured best on large scores: fewer cells
    // to walk outweigh more items to test), never more cells than items.
    const double width = std::max(xmax - xmin, 1e-6);
    const double height = std::max(ymax - ymin, 1e-6);
    const double n = double(finite);
    cell = std::max({std::sqrt(width * height * 8.0 / n), std::max(width, height) / (2.0 * n + 1.0),
                     1e-9});
    x0 = xmin;
    y0 = ymin;
    cols = int32_t(std::min(width / cell, 4.0 * n)) + 1;
    rows = int32_t(std::min(height / cell, 4.0 * n)) + 1;
    auto cellOf = [&](double v, double origin, int32_t count) {
        return std::clamp(int32_t(std::floor((v - origin) / cell)), int32_t(0), count - 1);
    };
    std::vector<int32_t> cellIndex(members.size(), -1);
    start.assign(size_t(cols) * size_t(rows) + 1, 0);
    for (size_t k = 0; k < members.size(); ++k) {
        const double x = xs[size_t(members[k])];
        const double y = ys[size_t(members[k])];
        if (!std::isfinite(x) || !std::isfinite(y)) {
            always.push_back(members[k]);
            continue;
        }
        cellIndex[k] = cellOf(y, y0, rows) * cols + cellOf(x, x0, cols);
        ++start[size_t(cellIndex[k]) + 1];
    }
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    items.resize(finite);
    itemX.resize(finite);
    itemY.resize(finite);
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (size_t k = 0; k < members.size(); ++k) {
        if (cellIndex[k] < 0)
            continue;
        const size_t at = size_t(fill[size_t(cellIndex[k])]++);
        items[at] = members[k];
        itemX[at] = xs[size_t(members[k])];
        itemY[at] = ys[size_t(members[k])];
    }
}

namespace {

// A cell coordinate for v, clamped so that the conversion stays defined.
int32_t cellCoordinate(double v, double origin, double cell, int32_t count)
{
    const double c = std::floor((v - origin) / cell);
    if (!(c >= 0.0))
        return c < 0.0 ? -1 : count;
    return c >= double(count) ? count : int32_t(c);
}

// The same for a reciprocal of the cell: the band's margin covers the
// rounding by which it can differ, and no floor is needed once v is known
// not to lie below the origin.
int32_t cellCoordinateBy(double v, double origin, double inverseCell, int32_t count)
{
    const double c = (v - origin) * inverseCell;
    if (!(c >= 0.0))
        return c < 0.0 ? -1 : count;
    return c >= double(count) ? count : int32_t(c);
}

} // namespace

template<typename Visit>
void SvScheduler::Grid::box(double xmin, double xmax, double ymin, double ymax, Visit &&visit) const
{
    if (cols == 0)
        return;
    const int32_t c0 = std::max(cellCoordinate(xmin, x0, cell, cols), 0);
    const int32_t c1 = std::min(cellCoordinate(xmax, x0, cell, cols), cols - 1);
    const int32_t r0 = std::max(cellCoordinate(ymin, y0, cell, rows), 0);
    const int32_t r1 = std::min(cellCoordinate(ymax, y0, cell, rows), rows - 1);
    for (int32_t r = r0; r <= r1; ++r) {
        for (int32_t c = c0; c <= c1; ++c) {
            const size_t index = size_t(r) * size_t(cols) + size_t(c);
            for (int32_t k = start[index]; k < start[index + 1]; ++k)
                visit(items[size_t(k)], itemX[size_t(k)], itemY[size_t(k)]);
        }
    }
}

template<typename Visit>
void SvScheduler::Grid::band(double px, double py, double bx, double by, double h,
                             Visit &&visit) const
{
    bandRanges(px, py, bx, by, h, [&](int32_t first, int32_t end) {
        for (int32_t k = first; k < end; ++k)
            visit(items[size_t(k)], itemX[size_t(k)], itemY[size_t(k)]);
    });
}

template<typename VisitRange>
void SvScheduler::Grid::bandRanges(double px, double py, double bx, double by, double h,
                                   VisitRange &&visitRange) const
{
    if (cols == 0)
        return;
    // Far beyond the rounding of the single-precision test, which grows
    // with the distances involved.
    const double margin = 1e-5 * (std::fabs(px) + std::fabs(py) + std::fabs(x0) + std::fabs(y0)
                                  + double(cols + rows) * cell + h)
                          + 1e-9;
    const double half = h + margin;
    const bool byColumns = std::fabs(by) >= std::fabs(bx);
    const double along = byColumns ? by : bx; // the larger component
    const double other = byColumns ? bx : by;
    if (along == 0.0) {
        visitRange(0, start.back());
        return;
    }
    const double p = byColumns ? px : py;   // the coordinate walked cell by cell
    const double q = byColumns ? py : px;   // the one solved for
    const double origin = byColumns ? x0 : y0;
    const double qOrigin = byColumns ? y0 : x0;
    const int32_t count = byColumns ? cols : rows;
    const int32_t qCount = byColumns ? rows : cols;
    // other (w - p) + along (v - q) = t, |t| <= half: v = q + (t - other (w - p)) / along,
    // over a line of cells w in [lo, lo + cell]. The margin dwarfs the
    // rounding of the reciprocal.
    const double inverse = 1.0 / along;
    const double spread = std::fabs(half * inverse);
    const double slope = -other * inverse;
    const double inverseCell = 1.0 / cell;
    for (int32_t a = 0; a < count; ++a) {
        const double lo = origin + double(a) * cell;
        const double vlo = q + slope * (lo - p);
        const double vhi = vlo + slope * cell;
        const double vmin = std::min(vlo, vhi) - spread;
        const double vmax = std::max(vlo, vhi) + spread;
        const int32_t b0 = std::max(cellCoordinateBy(vmin, qOrigin, inverseCell, qCount), 0);
        const int32_t b1 =
            std::min(cellCoordinateBy(vmax, qOrigin, inverseCell, qCount), qCount - 1);
        if (b0 > b1)
            continue;
        if (!byColumns) {
            // A row of cells is one run of items.
            const size_t row = size_t(a) * size_t(cols);
            visitRange(start[row + size_t(b0)], start[row + size_t(b1) + 1]);
            continue;
        }
        for (int32_t b = b0; b <= b1; ++b) {
            const size_t index = size_t(b) * size_t(cols) + size_t(a);
            visitRange(start[index], start[index + 1]);
        }
    }
}

bool SvScheduler::cachesCurrentButAdditions() const
{
    return m_cachesValid && m_score
           && m_score->revision() - m_cacheRevision == m_score->additions() - m_cacheAdditions;
}

void SvScheduler::cacheWorkObjects()
{
    m_cacheRevision = m_score->revision();
    m_cacheAdditions = m_score->additions();
    ++m_cacheEpoch;
    WorkTriggers &work = m_workTriggers;
    work.objects.assign(size_t(m_nbTriggers), nullptr);
    work.position.clear();
    work.x.clear();
    work.y.clear();
    work.layers.clear();
    // The snapshot and the table both ascend: one walk finds every object.
    const QMap<int32_t, SvTrigger *> &table = m_score->triggerTable();
    auto it = table.constBegin();
    std::unordered_map<int32_t, std::vector<int32_t>> layerColumns;
    m_triggersExact = true;
    for (int k = 0; k < m_nbTriggers; ++k) {
        const int32_t id = m_triggerIDs[k];
        while (it != table.constEnd() && it.key() < id) {
            m_triggersExact = false;
            ++it;
        }
        if (it == table.constEnd() || it.key() != id) {
            m_triggersExact = false;
            continue;
        }
        const SvTrigger *trigger = it.value();
        ++it;
        if (!trigger || !trigger->isActive())
            continue;
        const SvPoint position = trigger->position();
        work.objects[size_t(k)] = trigger;
        layerColumns[trigger->layer()].push_back(int32_t(work.position.size()));
        work.position.push_back(k);
        work.x.push_back(position.x);
        work.y.push_back(position.y);
    }
    for (auto &[layer, columns] : layerColumns)
        work.layers[layer].build(columns, work.x, work.y);

    cacheWorkCurves();
    assignScanClasses();
    m_cachesValid = true;
}

void SvScheduler::cacheWorkCurves()
{
    m_workCurves.assign(size_t(m_nbCurves), WorkCurve());
    m_curveLayers.clear();
    std::vector<float> xs(size_t(m_nbCurves), 0.0f);
    std::vector<float> ys(size_t(m_nbCurves), 0.0f);
    std::unordered_map<int32_t, std::vector<int32_t>> layerCurves;
    std::unordered_map<int32_t, double> reach;
    const QMap<int32_t, SvCurve *> &table = m_score->curveTable();
    auto it = table.constBegin();
    m_curvesExact = true;
    for (int j = 0; j < m_nbCurves; ++j) {
        const int32_t id = m_curveIDs[j];
        while (it != table.constEnd() && it.key() < id) {
            m_curvesExact = false;
            ++it;
        }
        if (it == table.constEnd() || it.key() != id) {
            m_curvesExact = false;
            continue;
        }
        SvCurve *curve = it.value();
        ++it;
        // A curve of fewer than two points has no extent to scan.
        if (!curve || curve->points().size() < 2)
            continue;
        // At least 1 ms: a period of 0 or below would read the curve in
        // every step and never advance a circles walk.
        const float period = float(std::max(curve->spatialPeriod(), int32_t(1)));
        m_workCurves[size_t(j)] = {curve, period};
        if (!curve->isActive())
            continue;
        const SvPoint center = curve->center();
        const double extent = std::max(double(curve->width()) * 0.5, double(curve->halfWidth()));
        // A curve whose extent is not a number is met by every bar.
        xs[size_t(j)] = std::isfinite(extent) ? center.x : std::numeric_limits<float>::quiet_NaN();
        ys[size_t(j)] = center.y;
        layerCurves[curve->layer()].push_back(j);
        double &r = reach[curve->layer()];
        if (std::isfinite(extent))
            r = std::max(r, extent);
    }
    for (auto &[layer, curves] : layerCurves) {
        Grid &grid = m_curveLayers[layer];
        grid.build(curves, xs, ys);
        grid.reach = reach[layer];
    }
}

template<typename T>
QList<int32_t> SvScheduler::addedIDs(const QMap<int32_t, T *> &table,
                                     const QList<int32_t> &snapshot) const
{
    QList<int32_t> added;
    auto it = snapshot.isEmpty() ? table.constBegin() : table.upperBound(snapshot.last());
    for (; it != table.constEnd(); ++it)
        added.append(it.key());
    return added;
}

template QList<int32_t> SvScheduler::addedIDs(const QMap<int32_t, SvTrigger *> &,
                                              const QList<int32_t> &) const;
template QList<int32_t> SvScheduler::addedIDs(const QMap<int32_t, SvCurve *> &,
                                              const QList<int32_t> &) const;

namespace {

// Merged items wait outside the cells; past this many the cells take them.
bool tooManyExtras(size_t extras, size_t all)
{
    return extras > 64 + all / 32;
}

} // namespace

void SvScheduler::mergeTriggersIntoCache(const QList<int32_t> &added)
{
    WorkTriggers &work = m_workTriggers;
    const QMap<int32_t, SvTrigger *> &table = m_score->triggerTable();
    for (int32_t id : added) {
        const SvTrigger *trigger = table.value(id);
        work.objects.push_back(nullptr);
        if (!trigger || !trigger->isActive())
            continue;
        const int32_t k = int32_t(work.objects.size() - 1);
        const SvPoint position = trigger->position();
        work.objects.back() = trigger;
        const int32_t column = int32_t(work.position.size());
        work.position.push_back(k);
        work.x.push_back(position.x);
        work.y.push_back(position.y);
        Grid &grid = work.layers[trigger->layer()];
        grid.extras.push_back(column);
        if (tooManyExtras(grid.extras.size(), grid.all.size())) {
            std::vector<int32_t> members = grid.all;
            members.insert(members.end(), grid.extras.begin(), grid.extras.end());
            grid.build(members, work.x, work.y);
            // The bands kept by cursors know nothing of the cells' new items.
            ++m_cacheEpoch;
        }
    }
}

void SvScheduler::mergeCurvesIntoCache(const QList<int32_t> &added)
{
    const QMap<int32_t, SvCurve *> &table = m_score->curveTable();
    // The added curves' clocks start at zero together: one class a period.
    std::map<float, int32_t> classes;
    for (int32_t id : added) {
        SvCurve *curve = table.value(id);
        const int32_t j = int32_t(m_workCurves.size());
        m_workCurves.push_back(WorkCurve());
        const bool usable = curve && curve->points().size() >= 2;
        const float period = usable ? float(std::max(curve->spatialPeriod(), int32_t(1))) : -1.0f;
        if (usable)
            m_workCurves.back() = {curve, period};
        auto found = classes.find(period);
        if (found == classes.end()) {
            m_scanClasses.push_back(
                ScanClass{period, std::vector<float>(m_cursorStates.size(), 0.0f), {}});
            found = classes.emplace(period, int32_t(m_scanClasses.size() - 1)).first;
        }
        m_curveClass.push_back(found->second);
        m_scanClasses[size_t(found->second)].curves.push_back(j);
        if (!usable || !curve->isActive())
            continue;
        Grid &grid = m_curveLayers[curve->layer()];
        const SvPoint center = curve->center();
        const double extent = std::max(double(curve->width()) * 0.5, double(curve->halfWidth()));
        if (!std::isfinite(extent) || !std::isfinite(center.x) || !std::isfinite(center.y)) {
            grid.always.push_back(j);
            grid.all.push_back(j);
            continue;
        }
        grid.reach = std::max(grid.reach, extent);
        grid.extras.push_back(j);
        if (tooManyExtras(grid.extras.size(), grid.all.size())) {
            std::vector<int32_t> members = grid.all;
            members.insert(members.end(), grid.extras.begin(), grid.extras.end());
            std::vector<float> xs(m_workCurves.size(), std::numeric_limits<float>::quiet_NaN());
            std::vector<float> ys(m_workCurves.size(), 0.0f);
            for (int32_t m : members) {
                const SvCurve *member = m_workCurves[size_t(m)].curve;
                const double e = std::max(double(member->width()) * 0.5, double(member->halfWidth()));
                xs[size_t(m)] = std::isfinite(e) ? member->center().x
                                                 : std::numeric_limits<float>::quiet_NaN();
                ys[size_t(m)] = member->center().y;
            }
            const double reach = grid.reach;
            grid.build(members, xs, ys);
            grid.reach = reach;
        }
    }
}

void SvScheduler::assignScanClasses()
{
    // A curve whose period or usability changed leaves its class with the
    // clocks it had, in a class shared with those that left alongside it.
    std::map<std::pair<int32_t, float>, int32_t> splits;
    for (size_t j = 0; j < m_curveClass.size(); ++j) {
        const float period = m_workCurves[j].curve ? m_workCurves[j].period : -1.0f;
        const int32_t from = m_curveClass[j];
        if (m_scanClasses[size_t(from)].period == period)
            continue;
        auto found = splits.find({from, period});
        if (found == splits.end()) {
            ScanClass split;
            split.period = period;
            split.clocks = m_scanClasses[size_t(from)].clocks;
            m_scanClasses.push_back(std::move(split));
            found = splits.emplace(std::pair{from, period}, int32_t(m_scanClasses.size() - 1)).first;
        }
        m_curveClass[j] = found->second;
    }
    // Keep only classes that still hold curves.
    std::vector<int32_t> renumber(m_scanClasses.size(), -1);
    for (int32_t c : m_curveClass)
        renumber[size_t(c)] = 0;
    std::vector<ScanClass> kept;
    for (size_t c = 0; c < m_scanClasses.size(); ++c) {
        if (renumber[c] < 0)
            continue;
        renumber[c] = int32_t(kept.size());
        kept.push_back(std::move(m_scanClasses[c]));
        kept.back().curves.clear();
    }
    if (kept.empty())
        kept.push_back(ScanClass{pendingPeriod, std::vector<float>(m_cursorStates.size(), 0.0f), {}});
    m_scanClasses = std::move(kept);
    for (size_t j = 0; j < m_curveClass.size(); ++j) {
        m_curveClass[j] = renumber[size_t(m_curveClass[j])];
        m_scanClasses[size_t(m_curveClass[j])].curves.push_back(int32_t(j));
    }
}

void SvScheduler::dropCachesLocked()
{
    m_workTriggers = WorkTriggers();
    m_workCurves = {};
    m_curveLayers.clear();
    m_cachesValid = false;
}

bool SvScheduler::cachesHold(const void *object) const
{
    for (const SvTrigger *trigger : m_workTriggers.objects) {
        if (trigger == object)
            return true;
    }
    for (const WorkCurve &work : m_workCurves) {
        if (work.curve == object)
            return true;
    }
    return false;
}

double SvScheduler::stepDistance(const SvCursor *cursor) const
{
    return 0.001 * double(m_workStepDuration) * double(cursor->speedFactor())
           * double(std::fabs(m_workTempo));
}

SvScheduler::ExactOffset &SvScheduler::exactOffsetOf(int i, const SvCursor *cursor)
{
    if (m_exactOffsets.size() < size_t(m_nbCursors))
        m_exactOffsets.resize(size_t(m_nbCursors));
    ExactOffset &entry = m_exactOffsets[size_t(i)];
    // Every set from outside the motion (placing at a run's start, a reset,
    // OSC, editing, dialogs, paste, a clamp) changes the stored float, so
    // comparing it with what the engine last stored misses none of them,
    // whatever path wrote it. A set to the very float the engine stored goes
    // unseen, harmlessly: exact rounds to that float, so it differs from the
    // value set by less than the offset can show.
    const float offset = cursor->offset();
    if (entry.id != cursor->id() || !(offset == entry.stored)) {
        entry.id = cursor->id();
        entry.exact = double(offset);
        entry.summed = 0.0;
    }
    return entry;
}

void SvScheduler::holdAtSeam(int i, const SvCursor *cursor, bool forward, float lo, float hi)
{
    CursorState &state = m_cursorStates[size_t(i)];
    // Wraps while held (a tempo of 0 turns a backward cursor forward) keep
    // the bar the sides were recorded at.
    if (!state.seamHeld) {
        state.heldBar = barOf(cursor);
        state.seamHeld = true;
    }
    // Where the cursor stood before the wrap, one run further on.
    const double run = double(hi) - double(lo);
    if (forward) {
        state.heldFrom = lo;
        state.heldTo = float(std::max(double(lo), double(cursor->offset()) - run));
    } else {
        state.heldFrom = float(std::min(double(hi), double(cursor->offset()) + run));
        state.heldTo = hi;
    }
}

void SvScheduler::moveCursor(int i, SvCursor *cursor)
{
    const SvTraject *traject = cursor->parentTraject();
    if (!traject)
        return;
    const float initOffset = cursor->initOffset();
    const float finalOffset = cursor->finalOffset();
    const bool forward = cursor->isForward();
    const int32_t mode = cursor->mode();
    bool dir = m_movingForward[i];

    if (cursor->isDirectionChanged()) {
        dir = !dir;
        m_movingForward[i] = dir;
        cursor->setDirectionChanged(false);
    }

    const float length = traject->length();
    const float lo = forward ? initOffset : length - finalOffset;
    const float hi = forward ? finalOffset : length - initOffset;

    // The bound tests, the clamp and everything after the motion read the
    // stored float; only the sum that advances it is exact.
    const bool atHi = cursor->offset() >= hi;
    const bool atLo = cursor->offset() <= lo;

    if (m_workTempo < 0.0f)
        dir = !dir;

    ExactOffset &position = exactOffsetOf(i, cursor);
    double exact = position.exact;
    double summed = position.summed;
    // Placed on a float (a bound, or where it stands), exact holds it
    // exactly: nothing of the sums is carried on.
    auto place = [&](double value) {
        exact = value;
        summed = 0.0;
        cursor->setPlaybackOffset(float(value));
    };
    // Each sum rounds by at most half a unit of its result's last place, and
    // the distance carries the rounding of its own products (four at most):
    // summed times the double's epsilon bounds the error of exact, however
    // many steps it took. Within that of the bound it moves towards, exact
    // is the bound, so a cursor stands on it after the steps its distance
    // takes, also near 0, where the float would keep a residue and put the
    // bound a step later.
    auto step = [&](double distance, float bound) {
        const double next = exact + distance;
        summed += std::fabs(next) + 4.0 * std::fabs(distance);
        if (std::fabs(next - double(bound)) <= summed * std::numeric_limits<double>::epsilon()) {
            place(bound);
        } else {
            exact = next;
            cursor->setPlaybackOffset(float(next));
        }
    };
    auto stepForward = [&] { step(stepDistance(cursor), hi); };
    auto stepBackward = [&] { step(-stepDistance(cursor), lo); };

    // Around a whole circle both bounds are one point: the step before the
    // wrap already crossed what lies there, and the wrap only moves the
    // cursor back by its overshoot. Offsets are stored with six digits,
    // hence the tolerance.
    if (mode == RepeatMode && (dir ? atHi : atLo) && traject->shapeType() == CircleShape
        && std::fabs(double(hi) - double(lo) - double(length)) <= 1e-5 * double(length)
        && size_t(i) < m_cursorStates.size())
        holdAtSeam(i, cursor, dir, lo, hi);

    switch (mode) {
    case SingleMode:
        if (dir) {
            stepForward();
            if (atHi) {
                place(hi);
                m_endReached[i] = true;
            }
        } else {
            stepBackward();
            if (atLo) {
                place(lo);
                m_endReached[i] = true;
            }
        }
        break;
    case RepeatMode:
        if (dir) {
            stepForward();
            if (atHi) {
                place(lo);
                setAllTriggerLocks(true);
            }
        } else {
            stepBackward();
            if (atLo) {
                place(hi);
                setAllTriggerLocks(true);
            }
        }
        break;
    case FwdBckwdMode:
        if (dir) {
            stepForward();
            if (atHi) {
                place(hi);
                m_movingForward[i] = m_workTempo < 0.0f;
            }
        } else {
            stepBackward();
            if (atLo) {
                place(lo);
                m_movingForward[i] = m_workTempo >= 0.0f;
            }
        }
        break;
    default:
        break;
    }

    // A repeating cursor on a circle runs on past its bound until it wraps.
    if (mode != RepeatMode || traject->shapeType() != CircleShape) {
        if (cursor->offset() < lo)
            place(lo);
        if (cursor->offset() > hi)
            place(hi);
    }
    position.exact = exact;
    position.summed = summed;
    position.stored = cursor->offset();
}

SvScheduler::Bar SvScheduler::barOf(const SvCursor *cursor) const
{
    Bar bar;
    const SvTraject *traject = cursor->parentTraject();
    if (!traject)
        return bar;
    const float a0 = cursor->angle() * pi / 180.0f;
    const SvPoint origin = traject->position();
    if (traject->shapeType() == LineShape) {
        const float offset = cursor->offset();
        bar.px = origin.x + offset * std::cos(a0);
        bar.py = origin.y + offset * std::sin(a0);
        bar.a = a0;
    } else {
        const float radius = traject->circle().radius;
        bar.px = origin.x + radius * std::cos(a0);
        bar.py = origin.y + radius * std::sin(a0);
        bar.a = a0 + pi / 2.0f;
    }
    bar.s = -std::sin(bar.a);
    bar.c = std::cos(bar.a);
    bar.halfWidth = cursor->width() * 0.5f;
    return bar;
}

void SvScheduler::checkTriggers(int i, const SvCursor *cursor, const Bar &bar)
{
    if (!cursor->isActive())
        return;
    CursorState &state = m_cursorStates[size_t(i)];
    // This test records every side it can see: from now on a change is a crossing.
    const int32_t known = std::exchange(state.sidesKnown, m_nbTriggers);
    const WorkTriggers &work = m_workTriggers;
    const auto layer = work.layers.find(cursor->layer());
    if (layer == work.layers.end())
        return;
    const Grid &grid = layer->second;
    const float h = bar.halfWidth;
    m_reports.clear();

    // Trigger k, within the bar's band: its side now, and a report when it
    // changed within reach while unlocked. Outside the band a trigger keeps
    // its last recorded side. Only a side that differs from the record
    // changes anything.
    auto test = [&](int32_t column, float x, float y) {
        const float dx = x - bar.px;
        const float dy = y - bar.py;
        const float across = bar.s * dx + bar.c * dy;
        if (std::fabs(across) > h)
            return;
        const int32_t k = work.position[size_t(column)];
        const float along = bar.s * dy - bar.c * dx;
        const bool now = along > 0.0f;
        const bool before = !state.ahead.contains(k);
        if (now == before)
            return;
        if (!triggerLocked(k) && k < known && distance(dx, dy) <= h) {
            const SvTrigger *trigger = work.objects[size_t(k)];
            m_reports.push_back({k, {trigger->host(), trigger->port(), cursor->groupID(),
                                     cursor->customID(), trigger->groupID(), trigger->customID(),
                                     trigger->value()}});
        }
        if (now)
            state.ahead.erase(k);
        else
            state.ahead.insert(k);
    };

    // Only triggers in the band can change: the cells the band meets hold
    // them all. A bar that is not a number has every trigger in its band.
    const bool finite = std::isfinite(bar.px) && std::isfinite(bar.py) && std::isfinite(bar.s)
                        && std::isfinite(bar.c) && std::isfinite(h);
    auto testColumn = [&](int32_t column) {
        test(column, work.x[size_t(column)], work.y[size_t(column)]);
    };
    if (!finite) {
        for (int32_t column : grid.all)
            testColumn(column);
    } else {
        if (h >= 0.0f)
            testBand(state, grid, bar, test);
        for (int32_t column : grid.always)
            testColumn(column);
    }
    for (int32_t column : grid.extras)
        testColumn(column);

    // In the order of the triggers, as a walk over all of them reports.
    if (m_reports.size() > 1) {
        std::sort(m_reports.begin(), m_reports.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
    }
    for (auto &report : m_reports)
        m_triggerMessages.append(std::move(report.second));
}

template<typename Test>
void SvScheduler::testBand(CursorState &state, const Grid &grid, const Bar &bar, Test &&test)
{
    const float h = bar.halfWidth;
    const double across = double(bar.s) * double(bar.px) + double(bar.c) * double(bar.py);
    const bool sameBar = state.stripEpoch == m_cacheEpoch && state.stripS == bar.s
                         && state.stripC == bar.c && state.stripHalfWidth == h;
    const WorkTriggers &work = m_workTriggers;
    if (sameBar && std::fabs(across - state.stripAcross) <= state.stripSlack) {
        for (int32_t column : state.strip)
            test(column, work.x[size_t(column)], work.y[size_t(column)]);
        return;
    }
    if (state.stripS != bar.s || state.stripC != bar.c || state.stripHalfWidth != h) {
        // A turning bar (a cursor on a circle): walk the cells, keep nothing.
        state.stripS = bar.s;
        state.stripC = bar.c;
        state.stripHalfWidth = h;
        state.stripEpoch = 0;
        // Most items of the cells lie outside the band: the same distance
        // across as the test's, in a tight loop, passes on only those the
        // test would not drop at once.
        const float px = bar.px;
        const float py = bar.py;
        const float s = bar.s;
        const float c = bar.c;
        const float *xs = grid.itemX.data();
        const float *ys = grid.itemY.data();
        const int32_t *items = grid.items.data();
        grid.bandRanges(bar.px, bar.py, bar.s, bar.c, h, [&](int32_t first, int32_t end) {
            // Locals, so that the calls of test do not make every pass reload them.
            const float *const x = xs;
            const float *const y = ys;
            const int32_t *const item = items;
            const float ph = h;
            int32_t k = first;
#ifdef __SSE2__
            // Four at a time; the same single-precision operations as below.
            const __m128 vpx = _mm_set1_ps(px);
            const __m128 vpy = _mm_set1_ps(py);
            const __m128 vs = _mm_set1_ps(s);
            const __m128 vc = _mm_set1_ps(c);
            const __m128 vh = _mm_set1_ps(ph);
            const __m128 sign = _mm_set1_ps(-0.0f);
            for (; k + 4 <= end; k += 4) {
                const __m128 dx = _mm_sub_ps(_mm_loadu_ps(x + k), vpx);
                const __m128 dy = _mm_sub_ps(_mm_loadu_ps(y + k), vpy);
                const __m128 across = _mm_add_ps(_mm_mul_ps(vs, dx), _mm_mul_ps(vc, dy));
                const int outside = _mm_movemask_ps(_mm_cmpgt_ps(_mm_andnot_ps(sign, across), vh));
                if (outside == 0xF)
                    continue;
                for (int lane = 0; lane < 4; ++lane) {
                    if (!(outside & (1 << lane)))
                        test(item[k + lane], x[k + lane], y[k + lane]);
                }
            }
#endif
            for (; k < end; ++k) {
                const float dx = x[k] - px;
                const float dy = y[k] - py;
                if (!(std::fabs(s * dx + c * dy) > ph))
                    test(item[k], x[k], y[k]);
            }
        });
        return;
    }
    // The same bar a second time: keep the columns whose distance across
    // lies within the half width and twice a slack far beyond the test's
    // rounding, which covers every later point within one slack across.
    const double slack = 1e-5 * (std::fabs(bar.px) + std::fabs(bar.py) + std::fabs(grid.x0)
                                 + std::fabs(grid.y0) + double(grid.cols + grid.rows) * grid.cell
                                 + double(h))
                         + 1e-9;
    state.strip.clear();
    grid.band(bar.px, bar.py, bar.s, bar.c, double(h) + 2.0 * slack,
              [&](int32_t column, float x, float y) {
                  const double t = double(bar.s) * double(x) + double(bar.c) * double(y) - across;
                  if (std::fabs(t) <= double(h) + 2.0 * slack)
                      state.strip.push_back(column);
              });
    state.stripEpoch = m_cacheEpoch;
    state.stripAcross = across;
    state.stripSlack = slack;
    for (int32_t column : state.strip)
        test(column, work.x[size_t(column)], work.y[size_t(column)]);
}

void SvScheduler::scanCurves(int i, const SvCursor *cursor, const Bar &bar, bool tested)
{
    if (!tested || !cursor->isActive())
        return;
    const auto layer = m_curveLayers.find(cursor->layer());
    CursorState &state = m_cursorStates[size_t(i)];
    m_candidates.clear();
    auto fired = [&](int32_t j) { return m_classFired[size_t(m_curveClass[size_t(j)])] != 0; };
    auto take = [&](int32_t j, float = 0.0f, float = 0.0f) {
        if (fired(j))
            m_candidates.push_back(j);
    };
    if (layer != m_curveLayers.end()) {
        // Only a curve within the bar's reach can be read (or entered); one
        // mid-walk is read wherever the bar is.
        const Grid &grid = layer->second;
        const double hw = bar.halfWidth;
        const bool finite = std::isfinite(bar.px) && std::isfinite(bar.py) && std::isfinite(hw);
        if (!finite) {
            for (int32_t j : grid.all)
                take(j);
        } else {
            const double reach = (hw + grid.reach) * (1.0 + 1e-5)
                                 + 1e-5 * (std::fabs(bar.px) + std::fabs(bar.py)) + 1e-9;
            grid.box(bar.px - reach, bar.px + reach, bar.py - reach, bar.py + reach, take);
            for (int32_t j : grid.always)
                take(j);
        }
        for (int32_t j : grid.extras)
            take(j);
    }
    if (m_workCirclesAlgo) {
        for (int32_t j : state.inside)
            take(j);
    }
    std::sort(m_candidates.begin(), m_candidates.end());
    m_candidates.erase(std::unique(m_candidates.begin(), m_candidates.end()), m_candidates.end());
    for (int32_t j : m_candidates) {
        const WorkCurve &work = m_workCurves[size_t(j)];
        if (work.curve)
            checkCurve(i, j, cursor, bar, work.curve, work.period);
    }
}

float SvScheduler::curveValueAt(SvCurve *curve, float position) const
{
    switch (curve->drawType()) {
    case LinesDraw:
        return curve->valueAt(position);
    case SplinesDraw:
        return curve->spline() ? curve->spline()->valueAt(position) : 0.0f;
    default:
        return 0.0f;
    }
}

void SvScheduler::checkCurve(int i, int j, const SvCursor *cursor, const Bar &bar, SvCurve *curve,
                             float period)
{
    if (!cursor->isActive())
        return;
    if (!curve->isActive() || curve->layer() != cursor->layer())
        return;

    const float hw = bar.halfWidth;
    const SvPoint center = curve->center();
    const float angleDifference = curve->angle() - cursor->angle();
    SvSpline *spline = curve->drawType() == SplinesDraw ? curve->spline() : nullptr;

    auto queue = [&](float value) {
        m_curveMessages.append({curve->host(), curve->port(), cursor->groupID(), cursor->customID(),
                                curve->groupID(), curve->customID(), angleDifference, value});
        if (spline)
            spline->rewind();
    };

    if (!m_workCirclesAlgo) {
        const float hc = curve->width() * 0.5f;
        const float ca = curve->angle() * pi / 180.0f;
        const float b = bar.a + pi / 2.0f;
        if (distance(bar.px - center.x, bar.py - center.y) > hw + hc)
            return;

        const bool curveVertical = std::fabs(std::cos(ca)) <= 0.01f;
        const bool barVertical = std::fabs(std::cos(b)) <= 0.01f;
        float gCurve = 0.0f;
        float kCurve = 0.0f;
        float gBar = 1.0f;
        float kBar = 0.0f;
        if (!curveVertical) {
            gCurve = std::sin(ca) / std::cos(ca);
            kCurve = center.y - gCurve * center.x;
        }
        if (!barVertical) {
            gBar = std::sin(b) / std::cos(b);
            kBar = bar.py - gBar * bar.px;
        }
        if ((curveVertical && barVertical) || (!curveVertical && !barVertical && gCurve == gBar))
            return;

        float ix;
        float iy;
        if (curveVertical) {
            ix = center.x;
            iy = gBar * center.x + kBar;
        } else if (barVertical) {
            ix = bar.px;
            iy = gCurve * bar.px + kCurve;
        } else {
            ix = (kBar - kCurve) / (gCurve - gBar);
            iy = gCurve * ix + kCurve;
        }
        if (distance(ix - center.x, iy - center.y) > hc || distance(ix - bar.px, iy - bar.py) > hw)
            return;

        const float sx = center.x - hc * std::cos(ca);
        const float sy = center.y - hc * std::sin(ca);
        queue(curveValueAt(curve, distance(ix - sx, iy - sy)));
        return;
    }

    const float r = curve->halfWidth();
    CursorState &state = m_cursorStates[size_t(i)];
    auto found = state.walks.find(j);
    bool inside = found != state.walks.end() && found->second.inside;

    if (!inside) {
        const float dx = center.x - bar.px;
        const float dy = center.y - bar.py;
        const float across = bar.s * dx + bar.c * dy;
        const float along = bar.s * dy - bar.c * dx;
        const float dist = distance(dx, dy);
        const float acrossMagnitude = std::fabs(across);
        if (!(acrossMagnitude > hw + r)) {
            const float over = acrossMagnitude - hw;
            const float h = acrossMagnitude > hw ? std::sqrt(r * r - over * over) : r;
            if (!(dist >= hw + r)) {
                if (m_unlockTriggers && std::fabs(along) < r) {
                    inside = true;
                    found = state.walks.insert_or_assign(j, CircleWalk{r + along, r + h, true}).first;
                } else if ((0.0f < along && along < h) || (-h < along && along < 0.0f)) {
                    inside = true;
                    found = state.walks.insert_or_assign(j, CircleWalk{r - h, r + h, true}).first;
                }
                if (inside)
                    state.inside.push_back(j);
            }
        }
    }

    if (!inside)
        return;
    CircleWalk &walk = found->second;
    queue(curveValueAt(curve, walk.walk));
    walk.walk = walk.walk + period * 0.001f;
    if (walk.walk > walk.exit) {
        walk.inside = false;
        if (spline)
            spline->rewind();
        walk.walk = 0.0f;
        walk.exit = 999.0f;
        std::erase(state.inside, j);
    }
}
