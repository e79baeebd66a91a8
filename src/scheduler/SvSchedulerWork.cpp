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
#include <cstring>
#include <utility>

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
        if (oscOutMode)
            cacheWorkObjects();
        const float tempoMagnitude = std::fabs(m_workTempo);
        for (int i = 0; i < m_nbCursors; ++i) {
            SvCursor *cursor = m_score->cursor(m_cursorIDs[i]);
            if (!cursor)
                continue;
            if (moveCursors)
                moveCursor(i, cursor);
            if (!oscOutMode)
                continue;

            const bool tested = cursor->isPlayFinished() || !m_endReached[i];
            const Bar bar = barOf(cursor);
            if (tested)
                checkTriggers(i, cursor, bar);

            const float advance = tempoMagnitude * m_workStepDuration * cursor->speedFactor();
            float *clocks = m_scanElapsed[i].data();
            for (int j = 0; j < m_nbCurves; ++j) {
                const WorkCurve &work = m_workCurves[size_t(j)];
                if (!work.curve)
                    continue;
                clocks[j] = clocks[j] + advance;
                if (clocks[j] >= work.period) {
                    clocks[j] = 0.0f;
                    if (tested)
                        checkCurve(i, j, cursor, bar, work.curve, work.period);
                }
            }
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

void SvScheduler::dropObjectCaches()
{
    std::lock_guard lock(m_mutex);
    m_workTriggers.objects.clear();
    m_workTriggers.position.clear();
    m_workTriggers.x.clear();
    m_workTriggers.y.clear();
    m_workTriggers.layer.clear();
    m_workCurves.clear();
}

void SvScheduler::cacheWorkObjects()
{
    // The score cannot change while the lock is held, so one lookup per
    // object and step serves every cursor.
    WorkTriggers &work = m_workTriggers;
    work.objects.assign(size_t(m_nbTriggers), nullptr);
    work.position.clear();
    work.x.clear();
    work.y.clear();
    work.layer.clear();
    work.oneLayer = true;
    for (int k = 0; k < m_nbTriggers; ++k) {
        const SvTrigger *trigger = m_score->trigger(m_triggerIDs[k]);
        if (!trigger || !trigger->isActive())
            continue;
        const SvPoint position = trigger->position();
        if (work.position.empty())
            work.commonLayer = trigger->layer();
        else if (trigger->layer() != work.commonLayer)
            work.oneLayer = false;
        work.objects[size_t(k)] = trigger;
        work.position.push_back(k);
        work.x.push_back(position.x);
        work.y.push_back(position.y);
        work.layer.push_back(trigger->layer());
    }

    m_workCurves.assign(size_t(m_nbCurves), WorkCurve());
    for (int j = 0; j < m_nbCurves; ++j) {
        SvCurve *curve = m_score->curve(m_curveIDs[j]);
        // A curve of fewer than two points has no extent to scan.
        if (!curve || curve->points().size() < 2)
            continue;
        // At least 1 ms: a period of 0 or below would read the curve in
        // every step and never advance a circles walk.
        const float period = float(std::max(curve->spatialPeriod(), int32_t(1)));
        m_workCurves[size_t(j)] = {curve, period};
    }
}

void SvScheduler::stepCursorForward(SvCursor *cursor)
{
    const double distance = 0.001 * double(m_workStepDuration) * double(cursor->speedFactor())
                            * double(std::fabs(m_workTempo));
    cursor->setOffset(float(double(cursor->offset()) + distance));
}

void SvScheduler::stepCursorBackward(SvCursor *cursor)
{
    const double distance = 0.001 * double(m_workStepDuration) * double(cursor->speedFactor())
                            * double(std::fabs(m_workTempo));
    cursor->setOffset(float(double(cursor->offset()) - distance));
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

    const bool atHi = cursor->offset() >= hi;
    const bool atLo = cursor->offset() <= lo;

    if (m_workTempo < 0.0f)
        dir = !dir;

    switch (mode) {
    case SingleMode:
        if (dir) {
            stepCursorForward(cursor);
            if (atHi) {
                cursor->setOffset(hi);
                m_endReached[i] = true;
            }
        } else {
            stepCursorBackward(cursor);
            if (atLo) {
                cursor->setOffset(lo);
                m_endReached[i] = true;
            }
        }
        break;
    case RepeatMode:
        if (dir) {
            stepCursorForward(cursor);
            if (atHi) {
                cursor->setOffset(lo);
                setAllTriggerLocks(true);
            }
        } else {
            stepCursorBackward(cursor);
            if (atLo) {
                cursor->setOffset(hi);
                setAllTriggerLocks(true);
            }
        }
        break;
    case FwdBckwdMode:
        if (dir) {
            stepCursorForward(cursor);
            if (atHi) {
                cursor->setOffset(hi);
                m_movingForward[i] = m_workTempo < 0.0f;
            }
        } else {
            stepCursorBackward(cursor);
            if (atLo) {
                cursor->setOffset(lo);
                m_movingForward[i] = m_workTempo >= 0.0f;
            }
        }
        break;
    default:
        break;
    }

    // A repeating cursor on a circle runs on past its bound until it wraps.
    if (mode == RepeatMode && traject->shapeType() == CircleShape)
        return;
    if (cursor->offset() < lo)
        cursor->setOffset(lo);
    if (cursor->offset() > hi)
        cursor->setOffset(hi);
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
    const WorkTriggers &work = m_workTriggers;
    const int32_t layer = cursor->layer();
    const size_t count = work.position.size();
    if (count == 0 || (work.oneLayer && work.commonLayer != layer))
        return;
    const bool testLayer = !work.oneLayer;
    const float h = bar.halfWidth;
    bool *now = m_triggerSides[i].data();
    bool *before = m_triggerSidesBefore[i].data();
    const bool *locks = m_triggerLocks.constData();

    // Trigger k, within the bar's band: its side now, and a report when it
    // changed within reach while unlocked. Outside the band a trigger keeps
    // its last recorded side.
    auto sideOf = [&](size_t column) {
        const size_t k = size_t(work.position[column]);
        const float dx = work.x[column] - bar.px;
        const float dy = work.y[column] - bar.py;
        const float along = bar.s * dy - bar.c * dx;
        now[k] = along > 0.0f;
        if (now[k] != before[k] && !locks[k] && distance(dx, dy) <= h) {
            const SvTrigger *trigger = work.objects[k];
            m_triggerMessages.append({trigger->host(), trigger->port(), cursor->groupID(),
                                      cursor->customID(), trigger->groupID(), trigger->customID(),
                                      trigger->value()});
        }
        before[k] = now[k];
    };
    auto outsideBand = [&](size_t column) {
        const float across = bar.s * (work.x[column] - bar.px) + bar.c * (work.y[column] - bar.py);
        return std::fabs(across) > h || (testLayer && work.layer[column] != layer);
    };

    // Four at a time, lane by lane the very single-precision operations of
    // the test one at a time: across = s dx + c dy, in the band unless
    // |across| > h, so a NaN counts as inside.
    const Floats px = {bar.px, bar.px, bar.px, bar.px};
    const Floats py = {bar.py, bar.py, bar.py, bar.py};
    const Floats s = {bar.s, bar.s, bar.s, bar.s};
    const Floats c = {bar.c, bar.c, bar.c, bar.c};
    const Floats half = {h, h, h, h};
    const Ints magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    const Ints cursorLayer = {layer, layer, layer, layer};
    const size_t lanes = WorkTriggers::lanes;
    size_t column = 0;
    for (; column + lanes <= count; column += lanes) {
        Floats x;
        Floats y;
        std::memcpy(&x, work.x.data() + column, sizeof x);
        std::memcpy(&y, work.y.data() + column, sizeof y);
        const Floats across = s * (x - px) + c * (y - py);
        Ints band = ~(Floats(Ints(across) & magnitude) > half);
        if (testLayer) {
            Ints triggerLayer;
            std::memcpy(&triggerLayer, work.layer.data() + column, sizeof triggerLayer);
            band &= triggerLayer == cursorLayer;
        }
        // Folded within the register: reading the lanes through memory
        // would stall on every group.
        const Ints pairs = band | __builtin_shufflevector(band, band, 2, 3, 0, 1);
        if ((pairs | __builtin_shufflevector(pairs, pairs, 1, 0, 3, 2))[0] == 0)
            continue;
        for (size_t lane = 0; lane < lanes; ++lane) {
            if (band[lane])
                sideOf(column + lane);
        }
    }
    for (; column < count; ++column) {
        if (!outsideBand(column))
            sideOf(column);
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
    bool &inside = m_circlesInside[i][j];
    float &walk = m_circlesWalk[i][j];
    float &exit = m_circlesExit[i][j];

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
                    walk = r + along;
                    exit = r + h;
                } else if ((0.0f < along && along < h) || (-h < along && along < 0.0f)) {
                    inside = true;
                    walk = r - h;
                    exit = r + h;
                }
            }
        }
    }

    if (!inside)
        return;
    queue(curveValueAt(curve, walk));
    walk = walk + period * 0.001f;
    if (walk > exit) {
        inside = false;
        if (spline)
            spline->rewind();
        walk = 0.0f;
        exit = 999.0f;
    }
}
