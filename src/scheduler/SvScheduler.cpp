#include "SvScheduler.h"

#include "SvAutoStep.h"
#include "SvConsole.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvNetwork.h"
#include "SvNumbers.h"
#include "SvOscText.h"
#include "SvScore.h"
#include "SvScoreHost.h"
#include "SvSpline.h"
#include "SvStepClock.h"
#include "SvTraject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

const QString slashes = QStringLiteral("//////////////////////////////");

} // namespace

SvScheduler::SvScheduler(SvScoreHost *view)
    : m_view(view)
    , m_clock(std::make_unique<SvStepClock>())
{
    if (SvScore *score = m_view ? m_view->score() : nullptr)
        m_tempo.store(score->env().globalTempo, relaxed);
    oscBufferInit(&m_oscBuffer, int32_t(sizeof m_packet), m_packet);
}

SvScheduler::~SvScheduler()
{
    stopAndWait();
}

void SvScheduler::setStepClock(std::unique_ptr<SvStepClock> clock)
{
    if (clock)
        m_clock = std::move(clock);
}

void SvScheduler::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopRequested.store(true, relaxed);
}

void SvScheduler::nextStep()
{
    std::lock_guard lock(m_mutex);
    m_stepRequested = true;
}

bool SvScheduler::startPlaying()
{
    if (!isReady() || isPlaying())
        return false;
    // A run clears m_playing as its last action; its thread may still be
    // returning, and QThread::start() on a running thread does nothing.
    wait();
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested.store(false, relaxed);
    }
    m_playing.store(true, std::memory_order_release);
    start(QThread::InheritPriority);
    return true;
}

void SvScheduler::stopAndWait()
{
    stop();
    wait();
    // The run ends with a section under the lock; taking it once orders all
    // the run wrote before whatever the caller does next, also for tools
    // that cannot see inside QThread::wait().
    std::lock_guard lock(m_mutex);
}

void SvScheduler::prepare()
{
    setReady(false);
    const float start = startTime();
    m_time.store(start, relaxed);
    {
        std::lock_guard lock(m_mutex);
        SvScore *score = m_view ? m_view->score() : nullptr;
        const float tempo = m_tempo.load(relaxed);
        if (score && start != 0.0f && tempo > 0.0f) {
            const QList<int32_t> ids = score->cursorIDs();
            for (int32_t id : ids) {
                SvCursor *cursor = score->cursor(id);
                if (!cursor)
                    continue;
                float value = cursor->initOffset() + std::fabs(tempo) * cursor->speedFactor() * start;
                if (value >= cursor->finalOffset())
                    value = cursor->finalOffset();
                if (cursor->isForward()) {
                    cursor->setOffset(value);
                } else if (const SvTraject *traject = cursor->parentTraject()) {
                    cursor->setOffset(traject->length() - value);
                }
            }
        }
        m_messagesSent.store(0, relaxed);
        rebuildLocked();
        // Built here rather than in the first step, which would otherwise
        // run long and lengthen the automatic step for the run's start.
        if (m_score && m_oscOutMode.load(relaxed))
            cacheWorkObjects();
    }
    setReady(true);
}

void SvScheduler::reinit()
{
    m_messagesSent.store(0, relaxed);
    {
        std::lock_guard lock(m_mutex);
        rebuildLocked();
    }
    setReady(true);
}

void SvScheduler::markStale()
{
    m_messagesSent.store(0, relaxed);
    m_stale.store(true, relaxed);
    setReady(true);
}

void SvScheduler::triggerAdded()
{
    if (isPlaying())
        m_newTriggerPending.store(true, relaxed);
    else
        markStale();
}

void SvScheduler::curveAdded()
{
    if (isPlaying())
        m_newCurvePending.store(true, relaxed);
    else
        markStale();
}

void SvScheduler::cursorAdded()
{
    if (isPlaying())
        reinit();
    else
        markStale();
}

void SvScheduler::setCirclesAlgo(bool circlesAlgo, bool rebuild)
{
    if (circlesAlgo != m_circlesAlgo.load(relaxed) && rebuild) {
        std::lock_guard lock(m_mutex);
        initCurveStates();
    }
    m_circlesAlgo.store(circlesAlgo, relaxed);
}

void SvScheduler::dropCaches()
{
    std::lock_guard lock(m_mutex);
    dropCachesLocked();
}

void SvScheduler::loadArgsFlags()
{
    SvScore *score = m_view ? m_view->score() : nullptr;
    if (!score)
        return;
    const SvEnv env = score->env();
    std::lock_guard lock(m_mutex);
    m_curvesArgs = env.curvesArgs;
    m_triggersArgs = env.triggersArgs;
}

void SvScheduler::rebuildLocked()
{
    m_stale.store(false, relaxed);
    m_cachesValid = false;
    m_score = m_view ? m_view->score() : nullptr;
    m_matchedRevision = m_score ? m_score->revision() : 0;
    countObjects();
    initCursorStates();
    initCurveStates();
    initTriggerStates();
    clearMessageQueues();
    // Locked for one step, as at a run's start, so the jump of the state
    // reports nothing and the following steps report again.
    if (isPlaying())
        m_unlockTriggers = true;
}

void SvScheduler::countObjects()
{
    if (m_score) {
        m_cursorIDs = m_score->cursorIDs();
        m_triggerIDs = m_score->triggerIDs();
        m_curveIDs = m_score->curveIDs();
    } else {
        m_cursorIDs.clear();
        m_triggerIDs.clear();
        m_curveIDs.clear();
    }
    m_nbCursors = int32_t(m_cursorIDs.size());
    m_nbTriggers = int32_t(m_triggerIDs.size());
    m_nbCurves = int32_t(m_curveIDs.size());
}

void SvScheduler::rewindSplines()
{
    if (!m_score)
        return;
    for (int32_t id : std::as_const(m_curveIDs)) {
        SvCurve *curve = m_score->curve(id);
        if (curve && curve->drawType() == SplinesDraw && curve->spline())
            curve->spline()->rewind();
    }
}

void SvScheduler::initCursorStates()
{
    m_movingForward.clear();
    m_endReached.clear();
    // Each cursor keeps its exact position, wherever the rebuild puts it;
    // one whose offset was set meanwhile starts again from it at its next
    // step all the same.
    std::unordered_map<int32_t, ExactOffset> kept;
    for (const ExactOffset &entry : m_exactOffsets) {
        if (entry.id >= 0)
            kept.emplace(entry.id, entry);
    }
    m_exactOffsets.assign(size_t(m_cursorIDs.size()), ExactOffset());
    for (qsizetype i = 0; i < m_cursorIDs.size(); ++i) {
        const int32_t id = m_cursorIDs[i];
        const SvCursor *cursor = m_score ? m_score->cursor(id) : nullptr;
        m_movingForward.append(cursor ? cursor->isForward() : true);
        m_endReached.append(false);
        if (const auto entry = kept.find(id); entry != kept.end())
            m_exactOffsets[size_t(i)] = entry->second;
    }
}

void SvScheduler::initCurveStates()
{
    m_cursorStates.resize(size_t(m_nbCursors));
    for (CursorState &state : m_cursorStates) {
        state.walks.clear();
        state.inside.clear();
    }
    rewindSplines();
    // Every clock at zero in one class, sorted out by period at the next
    // cache build.
    m_scanClasses.assign(1, ScanClass{pendingPeriod, std::vector<float>(size_t(m_nbCursors), 0.0f), {}});
    m_curveClass.assign(size_t(m_nbCurves), 0);
    m_cachesValid = false;
}

void SvScheduler::initTriggerStates()
{
    m_cursorStates.resize(size_t(m_nbCursors));
    for (CursorState &state : m_cursorStates) {
        state.ahead.clear();
        state.sidesKnown = 0;
        state.seamHeld = false;
    }
    m_lockedFrom = 0;
}

void SvScheduler::clearMessageQueues()
{
    m_triggerMessages.clear();
    m_curveMessages.clear();
}

void SvScheduler::setAllTriggerLocks(bool value)
{
    m_lockedFrom = value ? 0 : std::numeric_limits<int32_t>::max();
    m_unlockTriggers = value;
}

bool SvScheduler::stateMatchesScore() const
{
    if (m_score != (m_view ? m_view->score() : nullptr))
        return false;
    if (m_score && (m_score->cursorIDs() != m_cursorIDs || m_score->triggerIDs() != m_triggerIDs
                    || m_score->curveIDs() != m_curveIDs))
        return false;
    if (m_endReached.size() != m_nbCursors || m_movingForward.size() != m_nbCursors
        || m_cursorStates.size() != size_t(m_nbCursors)
        || m_curveClass.size() != size_t(m_nbCurves))
        return false;
    for (const ScanClass &scanClass : m_scanClasses) {
        if (scanClass.clocks.size() != size_t(m_nbCursors))
            return false;
    }
    return true;
}

QList<bool> SvScheduler::denseLocks() const
{
    QList<bool> locks;
    for (int32_t k = 0; k < m_nbTriggers; ++k)
        locks.append(triggerLocked(k));
    return locks;
}

QList<QList<bool>> SvScheduler::denseSides() const
{
    QList<QList<bool>> sides;
    for (const CursorState &state : m_cursorStates) {
        QList<bool> row(m_nbTriggers, true);
        state.ahead.forEach([&](int32_t k) { row[k] = false; });
        sides.append(row);
    }
    return sides;
}

QList<QList<float>> SvScheduler::denseWalks(int field) const
{
    QList<QList<float>> rows;
    for (const CursorState &state : m_cursorStates) {
        QList<float> row(m_nbCurves, field == 0 ? CircleWalk().walk : CircleWalk().exit);
        for (const auto &[j, walk] : state.walks)
            row[j] = field == 0 ? walk.walk : walk.exit;
        rows.append(row);
    }
    return rows;
}

QList<QList<bool>> SvScheduler::denseInside() const
{
    QList<QList<bool>> rows;
    for (const CursorState &state : m_cursorStates) {
        QList<bool> row(m_nbCurves, false);
        for (const auto &[j, walk] : state.walks)
            row[j] = walk.inside;
        rows.append(row);
    }
    return rows;
}

QList<QList<float>> SvScheduler::denseClocks() const
{
    QList<QList<float>> rows;
    for (size_t i = 0; i < m_cursorStates.size(); ++i) {
        QList<float> row;
        for (int32_t c : m_curveClass)
            row.append(m_scanClasses[size_t(c)].clocks[i]);
        rows.append(row);
    }
    return rows;
}

void SvScheduler::appendTriggerState()
{
    std::lock_guard lock(m_mutex);
    // Every list grows to the new count, however many triggers came in.
    // Only the trigger snapshot is taken again: a cursor or curve added but
    // not yet announced must not change counts that index lists built for
    // the old snapshots.
    const int32_t before = m_nbTriggers;
    // Triggers added under new IDs past the snapshot's last extend the
    // snapshot and the caches by themselves alone; anything else takes
    // the snapshot again and rebuilds the caches at the next step.
    bool merged = false;
    if (m_score && m_triggersExact && cachesCurrentButAdditions()) {
        const QList<int32_t> added = addedIDs(m_score->triggerTable(), m_triggerIDs);
        if (m_score->triggerTable().size() == m_triggerIDs.size() + added.size()) {
            m_triggerIDs += added;
            m_nbTriggers = int32_t(m_triggerIDs.size());
            mergeTriggersIntoCache(added);
            merged = true;
        }
    }
    if (!merged) {
        m_triggerIDs = m_score ? m_score->triggerIDs() : QList<int32_t>();
        m_nbTriggers = int32_t(m_triggerIDs.size());
        m_cachesValid = false;
    }
    // Positions past the new count lose their state; new ones start behind.
    if (m_nbTriggers < before) {
        for (CursorState &state : m_cursorStates) {
            state.ahead.eraseIf([this](int32_t k) { return k >= m_nbTriggers; });
            state.sidesKnown = std::min(state.sidesKnown, m_nbTriggers);
        }
    }
    m_lockedFrom = std::min(m_lockedFrom, before);
    m_unlockTriggers = true;
}

void SvScheduler::appendCurveState()
{
    std::lock_guard lock(m_mutex);
    const int32_t before = m_nbCurves;
    if (m_score && m_curvesExact && cachesCurrentButAdditions()) {
        const QList<int32_t> added = addedIDs(m_score->curveTable(), m_curveIDs);
        if (m_score->curveTable().size() == m_curveIDs.size() + added.size()) {
            m_curveIDs += added;
            m_nbCurves = int32_t(m_curveIDs.size());
            mergeCurvesIntoCache(added);
            return;
        }
    }
    m_curveIDs = m_score ? m_score->curveIDs() : QList<int32_t>();
    m_nbCurves = int32_t(m_curveIDs.size());
    if (m_nbCurves < before) {
        for (CursorState &state : m_cursorStates) {
            std::erase_if(state.walks, [this](const auto &entry) { return entry.first >= m_nbCurves; });
            std::erase_if(state.inside, [this](int32_t j) { return j >= m_nbCurves; });
        }
        m_curveClass.resize(size_t(m_nbCurves));
    } else if (m_nbCurves > before) {
        // The new curves' clocks start at zero, together.
        m_curveClass.resize(size_t(m_nbCurves), int32_t(m_scanClasses.size()));
        m_scanClasses.push_back(
            ScanClass{pendingPeriod, std::vector<float>(m_cursorStates.size(), 0.0f), {}});
    }
    m_cachesValid = false;
}

void SvScheduler::mergeAdditions()
{
    if (m_newTriggerPending.exchange(false, relaxed))
        appendTriggerState();
    if (m_newCurvePending.exchange(false, relaxed))
        appendCurveState();
}

SvScheduler::RunSettings SvScheduler::runSettings()
{
    std::lock_guard lock(m_mutex);
    SvScore *score = m_view ? m_view->score() : nullptr;
    const SvEnv env = score ? score->env() : SvEnv();
    RunSettings settings;
    settings.schedulerStep = env.schedulerStep;
    settings.outPort = env.outPort;
    settings.curvesOSC = SvOscText::fromString(env.curvesOSC);
    settings.triggersOSC = SvOscText::fromString(env.triggersOSC);
    return settings;
}

double SvScheduler::addTime(double seconds)
{
    double time = m_time.load(relaxed);
    while (!m_time.compare_exchange_weak(time, time + seconds, relaxed))
        ;
    return time + seconds;
}

void SvScheduler::run()
{
    SvStepClock &clock = *m_clock;
    clock.start();

    const RunSettings settings = runSettings();
    SvConsole::line(slashes);
    SvConsole::line(m_circlesAlgo.load(relaxed) ? QStringLiteral("We use the Circles Algorithm")
                                                : QStringLiteral("We use the Segment Algorithm"));

    oscBufferInit(&m_oscBuffer, int32_t(sizeof m_packet), m_packet);
    if (m_oscOutMode.load(relaxed) && m_sendIFmessages.load(relaxed))
        sendInitialMessage();

    m_curvesOSCBuf = settings.curvesOSC;
    m_triggersOSCBuf = settings.triggersOSC;

    {
        std::lock_guard lock(m_mutex);
        // An addition not merged before the last run ended, or a score
        // changed while stopped, leaves the state out of step with it.
        const bool pending = m_newTriggerPending.exchange(false, relaxed)
                             | m_newCurvePending.exchange(false, relaxed);
        // The comparison walks every table; a revision that stands since the
        // state last matched spares it.
        const bool known = m_score && m_score == (m_view ? m_view->score() : nullptr)
                           && m_score->revision() == m_matchedRevision;
        if (pending || m_stale.load(relaxed) || (!known && !stateMatchesScore()))
            rebuildLocked();
        else if (m_score)
            m_matchedRevision = m_score->revision();
        m_stepRequested = true;
        m_unlockTriggers = true;
    }

    if (m_autoStep.load(relaxed)) {
        m_timeStep.store(SvAutoStep::startStep, relaxed);
        m_lastStepDuration.store(float(SvAutoStep::startStep), relaxed);
        SvConsole::line(QStringLiteral("Auto Scheduler TimeStep Starting with: %1 ms")
                            .arg(SvNumbers::formatInt(SvAutoStep::startStep)));
    } else {
        m_timeStep.store(settings.schedulerStep, relaxed);
        m_lastStepDuration.store(float(settings.schedulerStep), relaxed);
        SvConsole::line(QStringLiteral("Manual Scheduler TimeStep : %1 ms")
                            .arg(SvNumbers::formatInt(settings.schedulerStep)));
    }

    int32_t shrinkCounter = SvAutoStep::shrinkInterval;
    // One reading per step boundary: each step starts where the last one
    // ended, so the steps add up to the clock's whole time over the run.
    int64_t t0 = clock.elapsed();
    while (!m_stopRequested.load(relaxed)) {
        const SvStepMessages messages = runObjectWork(m_lastStepDuration.load(relaxed));
        const int64_t t1 = clock.elapsed();

        int32_t timeStep = m_timeStep.load(relaxed);
        const bool autoStep = m_autoStep.load(relaxed);
        const int64_t rest = int64_t(timeStep) - (t1 - t0);
        // Sleeping for rest milliseconds ends when the clock reads t1 + rest.
        if (rest > 0)
            clock.sleepUntil(t1 + rest);
        else if (autoStep)
            timeStep = SvAutoStep::grown(timeStep);
        if (shrinkCounter == SvAutoStep::shrinkInterval) {
            shrinkCounter = 0;
            if (autoStep && SvAutoStep::shouldShrink(rest, timeStep))
                timeStep = SvAutoStep::shrunk(timeStep);
        }
        ++shrinkCounter;
        m_timeStep.store(timeStep, relaxed);

        flushMessages(messages);

        mergeAdditions();

        const int64_t t2 = clock.elapsed();
        const int64_t d = t2 - t0;
        t0 = t2;
        m_lastStepDuration.store(float(d), relaxed);
        const double time = addTime(double(d) * 0.001);
        const float stopAt = stopTime();
        if (stopAt != 0.0f && time >= double(stopAt)) {
            m_time.store(stopAt, relaxed);
            stop();
        }
    }

    if (m_oscOutMode.load(relaxed) && m_sendIFmessages.load(relaxed))
        sendFinalMessages();
    SvConsole::line(slashes);
    SvConsole::line(QStringLiteral("Playing finished !"));
    SvConsole::line(QStringLiteral("UDP messages sent : %1 ")
                        .arg(SvNumbers::formatInt(m_messagesSent.load(relaxed))));

    m_curvesOSCBuf.clear();
    m_triggersOSCBuf.clear();
    // The run's last touch of the scheduler, under the lock: whoever takes
    // the lock after QThread::wait() sees everything the run wrote.
    std::lock_guard lock(m_mutex);
    m_messagesSent.store(0, relaxed);
    m_stopRequested.store(false, relaxed);
    m_playing.store(false, std::memory_order_release);
}
