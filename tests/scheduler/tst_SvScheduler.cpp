// Playback driven step by step through the object work, without the thread
// and without sending: state building, cursor motion, trigger crossings and
// curve scanning.

#include "SvSchedulerFixture.h"

#include "SvSpline.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

using namespace SvFixture;
using Probe = SvSchedulerProbe;

Q_DECLARE_METATYPE(QList<float>)
Q_DECLARE_METATYPE(QList<bool>)

namespace {

// One cursor (ID 0) on the line from (0, y) to (length, y), width 2, a
// scheduler with OSC output on, prepared.
struct LineRig {
    // Creates the score objects but no scheduler, which stays null until makeScheduler(). Tests
    // first add their triggers and curves and place the cursor, so that prepare() builds its state
    // from a complete score; what is added later has to be announced or merged.
    explicit LineRig(float length = 20.0f, float y = 0.0f, int32_t mode = SingleMode)
    {
        line = addLine(score, 0, pt(0.0f, y), pt(length, y));
        cursor = addCursor(score, 0, line, true, mode, 2.0f, 0.0f, length);
    }

    // prepare() keeps the offset a test gave the cursor before, as no start time is set here.
    // Output must be on for the tests of triggers and curves, since with it off the step neither
    // reports triggers nor reads curves.
    void makeScheduler()
    {
        scheduler = std::make_unique<SvScheduler>(&host);
        scheduler->setOSCoutMode(true);
        scheduler->prepare();
    }

    // A step without motion that only records the sides and, with the locks
    // lifted at its end, leaves every trigger ready to report.
    SvStepMessages settle()
    {
        // The cursor must stand still here, or the step would move it off the offset the test
        // chose. The unlock takes effect only at the end of the step, so the sides found here
        // replace the start value "behind" without a report, and the next step compares against
        // them.
        scheduler->setMoveCursors(false);
        Probe::setUnlockTriggers(*scheduler, true);
        SvStepMessages messages = scheduler->runObjectWork(20.0f);
        scheduler->setMoveCursors(true);
        return messages;
    }

    // Declaration order matters: score is bound from host, and scheduler, which was given a
    // pointer to host, comes last so that it is destroyed first. line and cursor are plain
    // pointers that the rig does not delete.
    SvTestHost host;
    SvScore &score = *host.score();
    SvTraject *line = nullptr;
    SvCursor *cursor = nullptr;
    std::unique_ptr<SvScheduler> scheduler;
};

// Offsets in float carry the rounding of each step.
bool nearlyEqual(const QList<float> &a, const QList<float> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        // Near 10, neighbouring floats lie about 1e-6 apart, so 1e-5 allows for some roundings and
        // is still far below the 0.2 a step covers in motion().
        if (std::fabs(a[k] - b[k]) > 1e-5f)
            return false;
    }
    return true;
}

QByteArray describe(const QList<float> &list)
{
    QByteArray out;
    for (float value : list)
        out += QByteArray::number(value, 'g', 9) + ' ';
    return out;
}

QList<float> values(const QVector<SvCurveMessage> &messages)
{
    QList<float> out;
    for (const SvCurveMessage &message : messages)
        out.append(message.value);
    return out;
}

} // namespace

// Every test builds its own host, score and scheduler, so none depends on another. A test calls
// runObjectWork() with a duration in ms for each step and does by hand, through SvSchedulerProbe,
// what the playing loop would do between steps, such as merging additions or lifting locks. At a
// speed factor and tempo of 1 a cursor covers 0.001 units per ms, so 100 ms move it by 0.1.
class tst_SvScheduler : public QObject
{
    Q_OBJECT

private slots:
    void newSchedulerDefaults();
    void reinitBuildsLockedState();
    void prepare_data();
    void prepare();
    void additionsWhileStoppedRebuildOnce_data();
    void additionsWhileStoppedRebuildOnce();
    void triggerAddedWhilePlayingIsMerged();
    void twoTriggersAddedInOneStep();
    void twoCurvesAddedInOneStep();
    void mergeTakesOnlyItsOwnKind();
    void rebuildWhilePlaying_data();
    void rebuildWhilePlaying();
    void removedObjectsAreSkipped();
    void removalDropsCaches_data();
    void removalDropsCaches();
    void setCirclesAlgo();
    void nextStepChangesNothing();
    void loadArgsFlags();

    void motion_data();
    void motion();
    void boundReachedOnTime_data();
    void boundReachedOnTime();

    void crossing_data();
    void crossing();
    void crossingManyTriggers_data();
    void crossingManyTriggers();
    void crossingMessage();
    void crossingOrder();
    void lockedTriggersRecordSides();
    void inactiveCursorChangesNothing();
    void circleCursorDirection();
    void repeatWrapReportsNothing();
    void circleSeamReportsOncePerTurn_data();
    void circleSeamReportsOncePerTurn();
    void triggerMergedAtTheSeamReportsOnce();
    void firstTestOnlyRecordsSides_data();
    void firstTestOnlyRecordsSides();

    void scanClock_data();
    void scanClock();
    void oscOutOffFreezesScans();
    void finishedCursor_data();
    void finishedCursor();
    void segment_data();
    void segment();
    void segmentReadsEveryPeriod();
    void shortCurvesNeverScanned_data();
    void shortCurvesNeverScanned();
    void circles_data();
    void circles();
    void circlesWalkGoesOnAfterLeaving();
    void circlesZeroPeriodWalkEnds();
};

void tst_SvScheduler::newSchedulerDefaults()
{
    SvTestHost host;
    // Set before the scheduler is created: the 1.5 found below shows that the constructor takes
    // the tempo over from the score.
    host.score()->setGlobalTempo(1.5f);
    SvScheduler scheduler(&host);
    QVERIFY(scheduler.isStopRequested());
    QVERIFY(!scheduler.isReady());
    QVERIFY(!scheduler.isPlaying());
    QVERIFY(Probe::moveCursors(scheduler));
    QVERIFY(!Probe::circlesAlgo(scheduler));
    QVERIFY(!Probe::sendIFmessages(scheduler));
    QCOMPARE(Probe::tempo(scheduler), 1.5f);
    QCOMPARE(Probe::nbCursors(scheduler), 0);
}

// State lists are indexed by cursor first and by trigger or curve second; the locks have one entry
// per trigger, shared by the cursors. Three triggers against two curves make a list sized by the
// wrong kind show up. Only the second cursor runs backwards, which movingForward must mirror.
void tst_SvScheduler::reinitBuildsLockedState()
{
    SvTestHost host;
    SvScore &score = *host.score();
    SvTraject *line = addLine(score, 0, pt(0, 0), pt(10, 0));
    addCursor(score, 0, line, true, SingleMode, 1.0f, 0.0f, 10.0f);
    addCursor(score, 1, line, false, SingleMode, 1.0f, 0.0f, 10.0f);
    for (int k = 0; k < 3; ++k)
        addTrigger(score, k, float(k), 1.0f);
    addRamp(score, 0, pt(0, 0), 4.0f);
    addRamp(score, 1, pt(5, 0), 4.0f);

    SvScheduler scheduler(&host);
    scheduler.reinit();
    QVERIFY(scheduler.isReady());
    QCOMPARE(Probe::triggerLocks(scheduler), (QList<bool>{true, true, true}));
    // Before a first test every trigger counts as behind every cursor, in the current sides and in
    // those kept from the step before. That is only a start value; the locks keep it from causing
    // a report when the real side is found.
    const QList<QList<bool>> behind{{true, true, true}, {true, true, true}};
    QCOMPARE(Probe::triggerSides(scheduler), behind);
    QCOMPARE(Probe::triggerSidesBefore(scheduler), behind);
    QCOMPARE(Probe::circlesExit(scheduler), (QList<QList<float>>{{5.0f, 5.0f}, {5.0f, 5.0f}}));
    const QList<QList<float>> zeros{{0.0f, 0.0f}, {0.0f, 0.0f}};
    QCOMPARE(Probe::circlesWalk(scheduler), zeros);
    QCOMPARE(Probe::scanElapsed(scheduler), zeros);
    QCOMPARE(Probe::circlesInside(scheduler), (QList<QList<bool>>{{false, false}, {false, false}}));
    QCOMPARE(Probe::movingForward(scheduler), (QList<bool>{true, false}));
    QCOMPARE(Probe::endReached(scheduler), (QList<bool>{false, false}));
}

// prepare() places the cursor where it would be at the start time, counted from its bounds and not
// from the offset it has. Forward, 2 s: 1 + 2 * 1.5 * 2 = 7. Backward runs use mirrored bounds,
// from 12 - 1 = 11 down to 12 - 10 = 2, so 2 s give 11 - 6 = 5. After 4 s the distance of 12
// exceeds the run and the cursor rests on its final bound, 10 or 2. With a start of 0, or a tempo
// of 0 or less, the offset stays as it is.
void tst_SvScheduler::prepare_data()
{
    QTest::addColumn<float>("startTime");
    QTest::addColumn<float>("tempo");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<float>("expected");

    // Initial offset 1, final 10, speed factor 2, on a line of length 12;
    // the offset before prepare is 3 (forward) or 9 (backward).
    QTest::newRow("forward, 2 s") << 2.0f << 1.5f << true << 7.0f;
    QTest::newRow("forward, 4 s, at the final offset") << 4.0f << 1.5f << true << 10.0f;
    QTest::newRow("backward, 2 s") << 2.0f << 1.5f << false << 5.0f;
    QTest::newRow("backward, 4 s, at the final offset") << 4.0f << 1.5f << false << 2.0f;
    QTest::newRow("negative tempo") << 2.0f << -1.0f << true << 3.0f;
    QTest::newRow("zero tempo") << 2.0f << 0.0f << true << 3.0f;
    QTest::newRow("start 0") << 0.0f << 1.5f << false << 9.0f;
}

void tst_SvScheduler::prepare()
{
    QFETCH(float, startTime);
    QFETCH(float, tempo);
    QFETCH(bool, forward);
    QFETCH(float, expected);

    SvTestHost host;
    SvScore &score = *host.score();
    SvTraject *line = addLine(score, 0, pt(0, 0), pt(12, 0));
    SvCursor *cursor = addCursor(score, 0, line, forward, SingleMode, 1.0f, 1.0f, 10.0f);
    cursor->setSpeedFactor(2.0f);
    cursor->setOffset(forward ? 3.0f : 9.0f);

    SvScheduler scheduler(&host);
    scheduler.setTempo(tempo);
    scheduler.setStartTime(startTime);
    scheduler.setTime(42.0f);
    scheduler.prepare();
    QCOMPARE(cursor->offset(), expected);
    QCOMPARE(scheduler.time(), startTime);
    QVERIFY(scheduler.isReady());
}

void tst_SvScheduler::additionsWhileStoppedRebuildOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("triggers") << int(TriggerObject);
    QTest::newRow("curves") << int(CurveObject);
    QTest::newRow("cursors") << int(CursorObject);
}

// Announced while stopped, additions only mark the state stale; the next
// step's object work rebuilds it once: every trigger locked again, every
// scan clock back at 0, the new objects in.
void tst_SvScheduler::additionsWhileStoppedRebuildOnce()
{
    QFETCH(int, kind);

    LineRig rig;
    addTrigger(rig.score, 0, 5.0f, 0.0f);
    addRamp(rig.score, 0, pt(0, 0.5f), 4.0f);
    rig.makeScheduler();
    rig.settle();
    rig.scheduler->runObjectWork(5.0f);
    const QList<bool> unlocked{false};
    // settle() ran 20 ms, which brought the scan clock back to 0, so the 5 ms step leaves it at 5.
    // A rebuild would be easy to see: it locks the trigger and sets the clock to 0.
    const QList<QList<float>> advanced{{5.0f}};
    QCOMPARE(Probe::triggerLocks(*rig.scheduler), unlocked);
    QCOMPARE(Probe::scanElapsed(*rig.scheduler), advanced);

    for (int32_t id = 1; id <= 3; ++id) {
        if (kind == TriggerObject) {
            addTrigger(rig.score, id, 8.0f, 0.0f);
            rig.scheduler->triggerAdded();
        } else if (kind == CurveObject) {
            addRamp(rig.score, id, pt(0, 0.5f), 4.0f);
            rig.scheduler->curveAdded();
        } else {
            addCursor(rig.score, id, rig.line, true, SingleMode, 2.0f, 0.0f, 20.0f);
            rig.scheduler->cursorAdded();
        }
    }
    QVERIFY(rig.scheduler->isReady());
    QCOMPARE(Probe::triggerLocks(*rig.scheduler), unlocked);
    QCOMPARE(Probe::scanElapsed(*rig.scheduler), advanced);
    QVERIFY(!Probe::newTriggerPending(*rig.scheduler));
    QVERIFY(!Probe::newCurvePending(*rig.scheduler));

    // A step of 0 ms without motion does the rebuild and nothing else that could change a clock or
    // pass a trigger. The sizes checked after it come from the score, so one set of checks serves
    // the three kinds: added cursors lengthen the outer lists, added triggers or curves the inner
    // ones.
    rig.scheduler->setMoveCursors(false);
    QVERIFY(rig.scheduler->runObjectWork(0.0f).triggers.isEmpty());
    const qsizetype triggers = rig.score.triggerIDs().size();
    const qsizetype curves = rig.score.curveIDs().size();
    const qsizetype cursors = rig.score.cursorIDs().size();
    QCOMPARE(Probe::triggerLocks(*rig.scheduler), QList<bool>(triggers, true));
    QCOMPARE(Probe::triggerSides(*rig.scheduler).size(), cursors);
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0).size(), triggers);
    QCOMPARE(Probe::scanElapsed(*rig.scheduler),
             QList<QList<float>>(cursors, QList<float>(curves, 0.0f)));
}

void tst_SvScheduler::triggerAddedWhilePlayingIsMerged()
{
    LineRig rig;
    addTrigger(rig.score, 0, 15.0f, 0.0f);
    rig.makeScheduler();
    rig.settle();
    rig.scheduler->setPlaying(true);

    addTrigger(rig.score, 1, 16.0f, 0.0f);
    rig.scheduler->triggerAdded();
    // While playing, triggerAdded() only sets a flag, and the lists keep their length until the
    // merge.
    QVERIFY(Probe::newTriggerPending(*rig.scheduler));
    QCOMPARE(Probe::triggerLocks(*rig.scheduler), (QList<bool>{false}));

    // The loop's merge after the step: the new trigger is locked for the
    // next step, then unlocked with the others.
    Probe::appendTriggerState(*rig.scheduler);
    QCOMPARE(Probe::triggerLocks(*rig.scheduler), (QList<bool>{false, true}));
    // The first trigger keeps the side settle() found, ahead of the cursor. The new one starts as
    // behind though it stands at 16, so its first test will see a change of side; the lock keeps
    // that from being reported.
    QCOMPARE(Probe::triggerSides(*rig.scheduler), (QList<QList<bool>>{{false, true}}));
    QVERIFY(Probe::unlockTriggers(*rig.scheduler));
    rig.scheduler->runObjectWork(10.0f);
    QCOMPARE(Probe::triggerLocks(*rig.scheduler), (QList<bool>{false, false}));
    rig.scheduler->setPlaying(false);
}

// Both triggers are merged at once and both report when the cursor passes.
void tst_SvScheduler::twoTriggersAddedInOneStep()
{
    LineRig rig;
    // Steps of 0.1 from 1.0: the first one, to 1.1, records the sides and lifts the locks of the
    // new triggers. The trigger at 1.55 is passed on the way to 1.6 and the one at 1.75 on the way
    // to 1.8. Both lie halfway between two positions, where rounding cannot move the crossing to
    // another step. Ten steps end at 2.0, far from the trigger at 10.
    rig.cursor->setOffset(1.0f);
    addTrigger(rig.score, 0, 10.0f, 0.0f);
    rig.makeScheduler();
    rig.settle();
    rig.scheduler->setPlaying(true);

    addTrigger(rig.score, 1, 1.55f, 0.0f);
    rig.scheduler->triggerAdded();
    addTrigger(rig.score, 2, 1.75f, 0.0f);
    rig.scheduler->triggerAdded();
    Probe::appendTriggerState(*rig.scheduler);
    QCOMPARE(Probe::nbTriggers(*rig.scheduler), 3);
    QCOMPARE(Probe::triggerLocks(*rig.scheduler).size(), 3);
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0).size(), 3);
    QCOMPARE(Probe::triggerSidesBefore(*rig.scheduler).value(0).size(), 3);

    QList<int> reported;
    for (int step = 0; step < 10; ++step) {
        for (const SvTriggerMessage &message : rig.scheduler->runObjectWork(100.0f).triggers)
            reported.append(message.triggerCustomID);
    }
    QCOMPARE(reported, (QList<int>{201, 202}));
    rig.scheduler->setPlaying(false);
}

void tst_SvScheduler::twoCurvesAddedInOneStep()
{
    LineRig rig;
    rig.cursor->setOffset(3.0f);
    rig.makeScheduler();
    rig.scheduler->setMoveCursors(false);
    rig.scheduler->setPlaying(true);

    addRamp(rig.score, 0, pt(0, 0.5f), 4.0f);
    rig.scheduler->curveAdded();
    addRamp(rig.score, 1, pt(1, -0.5f), 4.0f);
    rig.scheduler->curveAdded();
    QVERIFY(Probe::newCurvePending(*rig.scheduler));
    // Announced but not merged, the curves have no scan clocks yet, so a step of a whole period
    // must leave them out.
    QVERIFY(rig.scheduler->runObjectWork(20.0f).curves.isEmpty());

    Probe::appendCurveState(*rig.scheduler);
    QCOMPARE(Probe::nbCurves(*rig.scheduler), 2);
    QCOMPARE(Probe::scanElapsed(*rig.scheduler), (QList<QList<float>>{{0.0f, 0.0f}}));
    QCOMPARE(Probe::circlesExit(*rig.scheduler), (QList<QList<float>>{{5.0f, 5.0f}}));
    QCOMPARE(Probe::circlesWalk(*rig.scheduler).value(0).size(), 2);
    QCOMPARE(Probe::circlesInside(*rig.scheduler).value(0).size(), 2);

    // Scanned from the next step, both with their clocks from 0.
    const SvStepMessages messages = rig.scheduler->runObjectWork(20.0f);
    // The bar stands at x = 3 and the value of a ramp is the distance from its start: 3 - 0 = 3
    // for the first and 3 - 1 = 2 for the second. Both lie 0.5 from the path, within the bar's
    // half width of 1.
    QCOMPARE(values(messages.curves), (QList<float>{3.0f, 2.0f}));
    rig.scheduler->setPlaying(false);
}

// A cursor, curve or trigger already in the score but not yet announced
// must not change the counts that index the other kinds' lists.
void tst_SvScheduler::mergeTakesOnlyItsOwnKind()
{
    LineRig rig;
    rig.cursor->setOffset(3.0f);
    rig.makeScheduler();
    rig.scheduler->setPlaying(true);

    addCursor(rig.score, 1, rig.line, true, SingleMode, 2.0f, 0.0f, 20.0f);
    addRamp(rig.score, 0, pt(0, 0.5f), 4.0f);
    addTrigger(rig.score, 0, 3.5f, 0.0f);
    // Only the trigger count may rise here. The scan lists still have one row and no curve entry,
    // so if this merge also counted the new cursor or curve, the step below would index rows and
    // entries that do not exist.
    Probe::appendTriggerState(*rig.scheduler);
    QCOMPARE(Probe::nbCursors(*rig.scheduler), 1);
    QCOMPARE(Probe::nbCurves(*rig.scheduler), 0);
    QCOMPARE(Probe::nbTriggers(*rig.scheduler), 1);
    rig.scheduler->runObjectWork(20.0f);

    addTrigger(rig.score, 1, 4.5f, 0.0f);
    Probe::appendCurveState(*rig.scheduler);
    QCOMPARE(Probe::nbCursors(*rig.scheduler), 1);
    QCOMPARE(Probe::nbTriggers(*rig.scheduler), 1);
    QCOMPARE(Probe::nbCurves(*rig.scheduler), 1);
    QCOMPARE(Probe::scanElapsed(*rig.scheduler).size(), 1);
    QCOMPARE(rig.scheduler->runObjectWork(20.0f).curves.size(), 1);

    // A new cursor needs a row in the lists of both other kinds. So cursorAdded() does not wait
    // for a merge while playing but takes in everything the score holds at once, the second
    // trigger included.
    rig.scheduler->cursorAdded();
    QCOMPARE(Probe::nbCursors(*rig.scheduler), 2);
    QCOMPARE(Probe::triggerSides(*rig.scheduler).size(), 2);
    QCOMPARE(Probe::nbTriggers(*rig.scheduler), 2);
    rig.scheduler->setPlaying(false);
}

void tst_SvScheduler::rebuildWhilePlaying_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QList<int>>("reports");
    // While playing the rebuild locks the triggers for one step only.
    QTest::newRow("playing") << true << QList<int>{0, 1};
    // Stopped, the locks wait for the next run's first step.
    QTest::newRow("stopped") << false << QList<int>{0, 0};
}

void tst_SvScheduler::rebuildWhilePlaying()
{
    QFETCH(bool, playing);
    QFETCH(QList<int>, reports);

    LineRig rig;
    // Two steps take the cursor from 4.9 to 5.0 and 5.1, past the trigger at 5.05 in the second.
    // Playing, the first step records the trigger as ahead and lifts the lock, so the second
    // reports it. Stopped, the lock holds through both, and the same crossing reports nothing.
    rig.cursor->setOffset(4.9f);
    addTrigger(rig.score, 0, 5.05f, 0.5f);
    rig.makeScheduler();
    rig.scheduler->setPlaying(playing);
    rig.scheduler->reinit();
    QCOMPARE(Probe::unlockTriggers(*rig.scheduler), playing);

    QList<int> counts;
    for (int step = 0; step < 2; ++step)
        counts.append(int(rig.scheduler->runObjectWork(100.0f).triggers.size()));
    QCOMPARE(counts, reports);
    rig.scheduler->setPlaying(false);
}

void tst_SvScheduler::removedObjectsAreSkipped()
{
    LineRig rig;
    rig.cursor->setOffset(3.0f);
    SvCursor *other = addCursor(rig.score, 1, rig.line, true, SingleMode, 2.0f, 0.0f, 20.0f);
    other->setOffset(3.0f);
    addTrigger(rig.score, 0, 3.05f, 0.5f);
    addRamp(rig.score, 0, pt(0, 0.5f), 4.0f);
    rig.makeScheduler();
    rig.settle();

    // Nothing tells the scheduler of these removals, so it steps with state lists that still count
    // the removed objects and has to leave them out itself. The second cursor goes from 3.0 to
    // 3.1, past where the trigger stood at 3.05 and across where the ramp was; either would give a
    // message if it were still used.
    rig.score.removeObject(0, CursorObject);
    rig.line->removeCursorID(0);
    rig.score.removeObject(0, TriggerObject);
    rig.score.removeObject(0, CurveObject);
    const SvStepMessages messages = rig.scheduler->runObjectWork(100.0f);
    QVERIFY(messages.triggers.isEmpty());
    QVERIFY(messages.curves.isEmpty());
    QCOMPARE(rig.cursor->offset(), 3.0f);
    QCOMPARE(other->offset(), 3.1f);
}

void tst_SvScheduler::removalDropsCaches_data()
{
    QTest::addColumn<bool>("cursorsLeft");
    QTest::newRow("cursors left") << true;
    QTest::newRow("no cursor left") << false;
}

// Removed objects may be freed once removed: the scheduler must not keep
// pointing to them, even when no rebuild follows for want of cursors.
void tst_SvScheduler::removalDropsCaches()
{
    QFETCH(bool, cursorsLeft);

    LineRig rig;
    SvTrigger *trigger = addTrigger(rig.score, 0, 3.05f, 0.5f);
    // Stays in the score. Finding it in the caches after the last step shows that they were filled
    // again and are not merely empty.
    SvTrigger *kept = addTrigger(rig.score, 1, 5.0f, 0.5f);
    SvCurve *curve = addRamp(rig.score, 0, pt(0, 0.5f), 4.0f);
    rig.makeScheduler();
    rig.settle();
    QVERIFY(Probe::cachesHold(*rig.scheduler, trigger));
    QVERIFY(Probe::cachesHold(*rig.scheduler, curve));

    if (!cursorsLeft) {
        rig.score.removeObject(0, CursorObject);
        rig.line->removeCursorID(0);
    }
    rig.score.removeObject(0, TriggerObject);
    rig.score.removeObject(0, CurveObject);
    rig.scheduler->dropCaches();
    QVERIFY(!Probe::cachesHold(*rig.scheduler, trigger));
    QVERIFY(!Probe::cachesHold(*rig.scheduler, curve));

    // Built again from the score at the next step.
    rig.scheduler->runObjectWork(20.0f);
    QVERIFY(!Probe::cachesHold(*rig.scheduler, trigger));
    QVERIFY(!Probe::cachesHold(*rig.scheduler, curve));
    QVERIFY(Probe::cachesHold(*rig.scheduler, kept));
}

void tst_SvScheduler::setCirclesAlgo()
{
    LineRig rig;
    addRamp(rig.score, 0, pt(10, 0.5f), 4.0f);
    rig.makeScheduler();
    rig.scheduler->runObjectWork(5.0f);
    const QList<QList<float>> advanced{{5.0f}};
    QCOMPARE(Probe::scanElapsed(*rig.scheduler), advanced);

    // The second argument asks for a reset of the scan state, and it acts only when the algorithm
    // changes. Switching on with false keeps the clock at 5; asking again for the same algorithm
    // with true keeps it too; switching off with true sets it to 0.
    rig.scheduler->setCirclesAlgo(true, false);
    QVERIFY(Probe::circlesAlgo(*rig.scheduler));
    QCOMPARE(Probe::scanElapsed(*rig.scheduler), advanced);

    rig.scheduler->setCirclesAlgo(true, true);
    QCOMPARE(Probe::scanElapsed(*rig.scheduler), advanced);

    rig.scheduler->setCirclesAlgo(false, true);
    QVERIFY(!Probe::circlesAlgo(*rig.scheduler));
    QCOMPARE(Probe::scanElapsed(*rig.scheduler), (QList<QList<float>>{{0.0f}}));
}

void tst_SvScheduler::nextStepChangesNothing()
{
    LineRig rig;
    addTrigger(rig.score, 0, 5.0f, 0.0f);
    rig.makeScheduler();
    const QList<bool> locks = Probe::triggerLocks(*rig.scheduler);
    const QList<QList<bool>> sides = Probe::triggerSides(*rig.scheduler);
    // Only the request is recorded. With the scheduler stopped, the locks and sides must still be
    // those that prepare() built.
    rig.scheduler->nextStep();
    QVERIFY(Probe::stepRequested(*rig.scheduler));
    QCOMPARE(Probe::triggerLocks(*rig.scheduler), locks);
    QCOMPARE(Probe::triggerSides(*rig.scheduler), sides);
    QVERIFY(rig.scheduler->isStopRequested());
    QVERIFY(!rig.scheduler->isPlaying());
}

void tst_SvScheduler::loadArgsFlags()
{
    LineRig rig;
    SvEnv env = rig.score.env();
    env.triggersArgs = SvTriggerArgs::fromDigits(QStringLiteral("01000"));
    env.curvesArgs = SvCurveArgs::fromDigits(QStringLiteral("000011"));
    rig.score.setEnv(env);
    rig.makeScheduler();
    // prepare() does not take the argument flags from the score; they keep their default until
    // loadArgsFlags() is called. After that the messages of a step carry them along.
    QCOMPARE(Probe::triggersArgs(*rig.scheduler), SvTriggerArgs());
    rig.scheduler->loadArgsFlags();
    QCOMPARE(Probe::triggersArgs(*rig.scheduler), env.triggersArgs);
    QCOMPARE(Probe::curvesArgs(*rig.scheduler), env.curvesArgs);
    const SvStepMessages messages = rig.scheduler->runObjectWork(4.0f);
    QCOMPARE(messages.triggersArgs, env.triggersArgs);
    QCOMPARE(messages.curvesArgs, env.curvesArgs);
}

void tst_SvScheduler::motion_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<float>("length");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<float>("initOffset");
    QTest::addColumn<float>("finalOffset");
    QTest::addColumn<float>("tempo");
    QTest::addColumn<float>("start");
    QTest::addColumn<bool>("directionChanged");
    QTest::addColumn<QList<float>>("offsets");
    QTest::addColumn<QList<bool>>("ends");
    QTest::addColumn<QList<bool>>("forwards");

    // Speed factor 2, steps of 100 ms: 0.2 per step at tempo 1.
    const QList<bool> t3{true, true, true};
    const QList<bool> f3{false, false, false};
    // Arriving and acting on the bound take two steps. From 9.9 a step of 0.2 would reach 10.1 and
    // is cut to 10.0, with the end not yet marked; the next step finds the cursor on its bound and
    // marks the end.
    QTest::newRow("single stops at its end")
        << int(LineShape) << 10.0f << int(SingleMode) << true << 0.0f << 10.0f << 1.0f << 9.9f
        << false << QList<float>{10.0f, 10.0f, 10.0f} << QList<bool>{false, true, true} << t3;
    // The step that finds the cursor on its end jumps to the start and moves no further: 10.0,
    // then 0.0, then 0.2. The 0.1 cut off at the end is not made up for.
    QTest::newRow("repeat on a line wraps exactly")
        << int(LineShape) << 10.0f << int(RepeatMode) << true << 0.0f << 10.0f << 1.0f << 9.9f
        << false << QList<float>{10.0f, 0.0f, 0.2f} << f3 << t3;
    // Around a whole circle the step is not cut: the cursor runs on to 10.1, just past the seam.
    // The wrap still goes to 0.0 and not 0.1, so the overshoot is lost there; the seam tests
    // further down deal with what that means for triggers.
    QTest::newRow("repeat on a circle runs past its end")
        << int(CircleShape) << 10.0f << int(RepeatMode) << true << 0.0f << 10.0f << 1.0f << 9.9f
        << false << QList<float>{10.1f, 0.0f, 0.2f} << f3 << t3;
    // Turning takes a step of its own: the cursor stays at 10.0 while its direction flips, then
    // goes back by 0.2 a step.
    QTest::newRow("bounce turns at its end")
        << int(LineShape) << 10.0f << int(FwdBckwdMode) << true << 0.0f << 10.0f << 1.0f << 10.0f
        << false << QList<float>{10.0f, 9.8f, 9.6f} << f3 << f3;
    // Forward at a tempo of -1 runs down, so the bound it meets is 0. It arrives from 0.1 in the
    // first step, turns in the second, and then moves up, because backward at a negative tempo is
    // upward.
    QTest::newRow("bounce at a negative tempo")
        << int(LineShape) << 10.0f << int(FwdBckwdMode) << true << 0.0f << 10.0f << -1.0f << 0.1f
        << false << QList<float>{0.0f, 0.0f, 0.2f} << f3 << QList<bool>{true, false, false};
    QTest::newRow("single at a negative tempo stops at its start")
        << int(LineShape) << 10.0f << int(SingleMode) << true << 0.0f << 10.0f << -1.0f << 0.1f
        << false << QList<float>{0.0f, 0.0f, 0.0f} << QList<bool>{false, true, true} << t3;
    // A backward cursor measures its bounds from the far end of the line: 12 - 2 = 10 is its start
    // and 12 - 8 = 4 its end. The next row arrives at that 4.0 from 4.1.
    QTest::newRow("backward run between mirrored bounds")
        << int(LineShape) << 12.0f << int(SingleMode) << false << 2.0f << 8.0f << 1.0f << 10.0f
        << false << QList<float>{9.8f, 9.6f, 9.4f} << f3 << f3;
    QTest::newRow("backward single stops at its end")
        << int(LineShape) << 12.0f << int(SingleMode) << false << 2.0f << 8.0f << 1.0f << 4.1f
        << false << QList<float>{4.0f, 4.0f, 4.0f} << QList<bool>{false, true, true} << f3;
    // The flag turns the cursor before the step moves it, so it goes from 5.0 to 4.8 with no step
    // standing still. motion() checks at the end that the flag was taken back.
    QTest::newRow("direction change reverses at once")
        << int(LineShape) << 10.0f << int(SingleMode) << true << 0.0f << 10.0f << 1.0f << 5.0f
        << true << QList<float>{4.8f, 4.6f, 4.4f} << f3 << f3;
    QTest::newRow("tempo 0, single on its end is marked")
        << int(LineShape) << 10.0f << int(SingleMode) << true << 0.0f << 10.0f << 0.0f << 10.0f
        << false << QList<float>{10.0f, 10.0f, 10.0f} << t3 << t3;
    // At a tempo of 0 the cursor counts as running its own way, here forward. Wrapped to 0.0 it is
    // no longer on the bound ahead of it, so it rests there and does not jump back to 10.0.
    QTest::newRow("tempo 0, repeat wraps once and rests")
        << int(LineShape) << 10.0f << int(RepeatMode) << true << 0.0f << 10.0f << 0.0f << 10.0f
        << false << QList<float>{0.0f, 0.0f, 0.0f} << f3 << t3;
    QTest::newRow("unknown mode stands still")
        << int(LineShape) << 10.0f << 7 << true << 0.0f << 10.0f << 1.0f << 5.0f << false
        << QList<float>{5.0f, 5.0f, 5.0f} << f3 << t3;
}

void tst_SvScheduler::motion()
{
    QFETCH(int, shape);
    QFETCH(float, length);
    QFETCH(int, mode);
    QFETCH(bool, forward);
    QFETCH(float, initOffset);
    QFETCH(float, finalOffset);
    QFETCH(float, tempo);
    QFETCH(float, start);
    QFETCH(bool, directionChanged);
    QFETCH(QList<float>, offsets);
    QFETCH(QList<bool>, ends);
    QFETCH(QList<bool>, forwards);

    SvTestHost host;
    SvScore &score = *host.score();
    SvTraject *traject = shape == CircleShape
                             ? addCircle(score, 0, pt(0, 0), length / (2.0f * std::numbers::pi_v<float>))
                             : addLine(score, 0, pt(0, 0), pt(length, 0));
    // The radius is rounded, so the circumference may differ from 10 by a little. Taking over the
    // very length the circle reports keeps the run a whole circle and not an arc that falls just
    // short.
    if (shape == CircleShape)
        finalOffset = traject->length();
    SvCursor *cursor = addCursor(score, 0, traject, forward, mode, 1.0f, initOffset, finalOffset);
    cursor->setSpeedFactor(2.0f);

    SvScheduler scheduler(&host);
    scheduler.setTempo(tempo);
    scheduler.prepare();
    cursor->setOffset(start);
    if (directionChanged)
        cursor->setDirectionChanged(true);

    QList<float> gotOffsets;
    QList<bool> gotEnds;
    QList<bool> gotForwards;
    for (int step = 0; step < offsets.size(); ++step) {
        scheduler.runObjectWork(100.0f);
        gotOffsets.append(cursor->offset());
        gotEnds.append(Probe::endReached(scheduler).value(0));
        gotForwards.append(Probe::movingForward(scheduler).value(0));
    }
    QVERIFY2(nearlyEqual(gotOffsets, offsets), describe(gotOffsets).constData());
    QCOMPARE(gotEnds, ends);
    QCOMPARE(gotForwards, forwards);
    QVERIFY(!cursor->isDirectionChanged());
}

void tst_SvScheduler::boundReachedOnTime_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<float>("tempo");
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("speed");
    QTest::addColumn<float>("stepMs");

    // Runs from 0 to 10 (a line of 10, or an arc of a circle of 20); each
    // row's distance is a whole number of its steps. Down to 0 the sums
    // left a residue of about 1e-13, which the float keeps there.
    const int line = int(LineShape);
    const int circle = int(CircleShape);
    // 10 units at 1 unit/s in steps of 4 ms are 0.004 a step, so 2500 steps. 0.004 has no exact
    // binary form, so a plain sum of so many steps need not land on 0.
    QTest::newRow("single, 10 down to 0, 1 unit/s, 4 ms")
        << line << int(SingleMode) << false << 1.0f << 10.0f << 1.0f << 4.0f;
    QTest::newRow("single, 7.5 down to 0, 0.5 unit/s, 10 ms")
        << line << int(SingleMode) << false << 1.0f << 7.5f << 0.5f << 10.0f;
    QTest::newRow("single, 10 down to 0, 2.5 units/s, 5 ms")
        << line << int(SingleMode) << false << 1.0f << 10.0f << 2.5f << 5.0f;
    QTest::newRow("single, 10 down to 0 at tempo -1, 1 unit/s, 10 ms")
        << line << int(SingleMode) << true << -1.0f << 10.0f << 1.0f << 10.0f;
    QTest::newRow("repeat, 7.5 down to 0, 1 unit/s, 4 ms")
        << line << int(RepeatMode) << false << 1.0f << 7.5f << 1.0f << 4.0f;
    QTest::newRow("repeat, 10 down to 0, 2 units/s, 5 ms")
        << line << int(RepeatMode) << false << 1.0f << 10.0f << 2.0f << 5.0f;
    QTest::newRow("repeat on a circle, 7.5 down to 0, 2 units/s, 5 ms")
        << circle << int(RepeatMode) << false << 1.0f << 7.5f << 2.0f << 5.0f;
    QTest::newRow("bounce, 10 down to 0, 2.5 units/s, 4 ms")
        << line << int(FwdBckwdMode) << false << 1.0f << 10.0f << 2.5f << 4.0f;
    QTest::newRow("bounce, 7.5 down to 0, 1 unit/s, 10 ms")
        << line << int(FwdBckwdMode) << false << 1.0f << 7.5f << 1.0f << 10.0f;
    QTest::newRow("single, 0 up to 10, 1 unit/s, 4 ms")
        << line << int(SingleMode) << true << 1.0f << 0.0f << 1.0f << 4.0f;
    QTest::newRow("repeat, 2.5 up to 10, 0.5 unit/s, 5 ms")
        << line << int(RepeatMode) << true << 1.0f << 2.5f << 0.5f << 5.0f;
    QTest::newRow("repeat on an arc, 2.5 up to 10, 1.5 units/s, 4 ms")
        << circle << int(RepeatMode) << true << 1.0f << 2.5f << 1.5f << 4.0f;
    QTest::newRow("bounce, 0 up to 10, 2 units/s, 10 ms")
        << line << int(FwdBckwdMode) << true << 1.0f << 0.0f << 2.0f << 10.0f;
    QTest::newRow("bounce, 0 up to 10 at tempo -1, 1 unit/s, 4 ms")
        << line << int(FwdBckwdMode) << false << -1.0f << 0.0f << 1.0f << 4.0f;
}

// A cursor stands on the bound it moves towards after exactly the steps its
// distance takes, and its mode acts there in the step after: it stops, wraps
// or turns then, not a step later.
void tst_SvScheduler::boundReachedOnTime()
{
    QFETCH(int, shape);
    QFETCH(int, mode);
    QFETCH(bool, forward);
    QFETCH(float, tempo);
    QFETCH(float, start);
    QFETCH(float, speed);
    QFETCH(float, stepMs);

    SvTestHost host;
    SvScore &score = *host.score();
    SvTraject *traject = shape == CircleShape
                             ? addCircle(score, 0, pt(0, 0), 20.0f / (2.0f * std::numbers::pi_v<float>))
                             : addLine(score, 0, pt(0, 0), pt(10, 0));
    // Backwards around the whole circle, the run's lower bound is 0 exactly.
    const float finalOffset = shape == CircleShape && !forward ? traject->length() : 10.0f;
    SvCursor *cursor = addCursor(score, 0, traject, forward, mode, 1.0f, 0.0f, finalOffset);
    cursor->setSpeedFactor(speed);
    const float lo = forward ? 0.0f : traject->length() - finalOffset;
    const float hi = forward ? finalOffset : traject->length();
    // The way along the line depends on both signs: forward with a positive tempo and backward
    // with a negative one run towards larger offsets, the other two cases towards 0. Backward at
    // tempo -1 thus has its bound at 10, forward at tempo -1 at 0.
    const bool up = forward == (tempo > 0.0f);
    const float bound = up ? hi : lo;
    QCOMPARE(lo, 0.0f);
    QCOMPARE(hi, shape == CircleShape && !forward ? traject->length() : 10.0f);

    const double steps = std::fabs(double(bound) - double(start)) / (0.001 * stepMs * speed);
    const int expected = int(std::lround(steps));
    // Guards the rows themselves: a distance that is not a whole number of steps would have no
    // exact arrival step to expect.
    QVERIFY2(std::fabs(steps - expected) < 1e-6, QByteArray::number(steps, 'g', 12));

    SvScheduler scheduler(&host);
    scheduler.setTempo(tempo);
    scheduler.prepare();
    cursor->setOffset(start);

    int reached = 0;
    // Up to five steps more than expected are allowed, so a slightly late arrival fails with its
    // step number in the comparison below. The match inside is exact on purpose: an offset of
    // 1e-13 counts as not arrived at 0, since the action on the bound would then come a step late.
    for (int step = 1; step <= expected + 5 && reached == 0; ++step) {
        scheduler.runObjectWork(stepMs);
        if (cursor->offset() == bound)
            reached = step;
        else
            QVERIFY2(up ? cursor->offset() < bound : cursor->offset() > bound,
                     QByteArray::number(cursor->offset(), 'g', 9));
    }
    QCOMPARE(reached, expected);

    // The bound action, in the next step.
    const bool movingBefore = Probe::movingForward(scheduler).value(0);
    // Arrival alone sets no end mark; the mark, the wrap or the turn belongs to the step after.
    QVERIFY(!Probe::endReached(scheduler).value(0));
    scheduler.runObjectWork(stepMs);
    switch (mode) {
    case SingleMode:
        QCOMPARE(cursor->offset(), bound);
        QVERIFY(Probe::endReached(scheduler).value(0));
        break;
    case RepeatMode:
        QCOMPARE(cursor->offset(), up ? lo : hi);
        break;
    default:
        QCOMPARE(cursor->offset(), bound);
        QCOMPARE(Probe::movingForward(scheduler).value(0), !movingBefore);
        break;
    }
}

void tst_SvScheduler::crossing_data()
{
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("tempo");
    QTest::addColumn<float>("distance");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("layer");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("sideBefore");
    QTest::addColumn<int>("reports");
    QTest::addColumn<bool>("sideAfter");

    // A cursor of width 2 moving along y = 0; true = the trigger is behind it.
    QTest::newRow("ahead, then behind within reach")
        << 5.0f << 1.0f << 0.1f << 5.05f << 0.5f << 0 << true << false << 1 << true;
    // More than half the width, 1, to the side of the path: such a trigger is recorded as behind
    // wherever it stands along the path, here 0.5 ahead of the cursor. A trigger on another layer
    // and an inactive one, in the last two rows, get the same fixed side, so no change of side
    // comes from them.
    QTest::newRow("outside the band")
        << 5.0f << 1.0f << 0.1f << 5.5f << 1.5f << 0 << true << true << 0 << true;
    // Reach is measured from the bar's centre after the step. 5.0 + 1.5 = 6.5 is 1.0 past the
    // trigger at 5.5, exactly half the width, and still counts; these numbers are exact in float.
    // The next row ends at 7.0, 1.5 past it: no report, but the side changes all the same, so the
    // crossing is not made up for later.
    QTest::newRow("passed at exactly half the width")
        << 5.0f << 1.0f << 1.5f << 5.5f << 0.0f << 0 << true << false << 1 << true;
    QTest::newRow("passed beyond reach")
        << 5.0f << 1.0f << 2.0f << 5.5f << 0.0f << 0 << true << false << 0 << true;
    // A change of side within reach reports in either direction, here from behind to ahead.
    QTest::newRow("moving backwards")
        << 5.1f << -1.0f << 0.1f << 5.05f << 0.5f << 0 << true << true << 1 << false;
    QTest::newRow("other layer")
        << 5.0f << 1.0f << 0.1f << 5.05f << 0.5f << 1 << true << true << 0 << true;
    QTest::newRow("inactive trigger")
        << 5.0f << 1.0f << 0.1f << 5.05f << 0.5f << 0 << false << true << 0 << true;
}

void tst_SvScheduler::crossing()
{
    QFETCH(float, start);
    QFETCH(float, tempo);
    QFETCH(float, distance);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(int, layer);
    QFETCH(bool, active);
    QFETCH(bool, sideBefore);
    QFETCH(int, reports);
    QFETCH(bool, sideAfter);

    LineRig rig;
    rig.cursor->setOffset(start);
    addTrigger(rig.score, 0, x, y, layer)->setActive(active);
    rig.makeScheduler();
    rig.scheduler->setTempo(tempo);

    QVERIFY(rig.settle().triggers.isEmpty());
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0).value(0), sideBefore);
    const SvStepMessages messages = rig.scheduler->runObjectWork(distance * 1000.0f);
    QCOMPARE(int(messages.triggers.size()), reports);
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0).value(0), sideAfter);
    // The side found now must also become the one the next step compares with; otherwise the same
    // crossing would be reported again in the steps that follow.
    QCOMPARE(Probe::triggerSidesBefore(*rig.scheduler).value(0).value(0), sideAfter);
}

void tst_SvScheduler::crossingManyTriggers_data()
{
    QTest::addColumn<int>("cursorLayer");
    QTest::addColumn<int>("otherLayer");
    QTest::addColumn<QList<bool>>("settled");
    QTest::addColumn<QList<bool>>("moved");
    QTest::addColumn<QList<int>>("reports");

    // Thirteen triggers, so whole groups and a remainder are tested; see
    // the positions in the test. true = behind the cursor.
    QTest::newRow("mixed layers")
        << 0 << 1
        << QList<bool>{false, false, true, true, true, false, true, false, false, false, false, true, false}
        << QList<bool>{true, true, true, true, true, false, true, true, false, true, true, true, true}
        << QList<int>{200, 207, 209, 210, 212};
    // Differs from the row above in trigger 3 alone: on the cursor's layer it is ahead at first
    // and then passed, so 203 joins the reports. On another layer it is held as behind throughout.
    QTest::newRow("one layer")
        << 0 << 0
        << QList<bool>{false, false, true, false, true, false, true, false, false, false, false, true, false}
        << QList<bool>{true, true, true, true, true, false, true, true, false, true, true, true, true}
        << QList<int>{200, 203, 207, 209, 210, 212};
    QTest::newRow("cursor on a layer of its own")
        << 2 << 0 << QList<bool>(13, true) << QList<bool>(13, true) << QList<int>{};
}

void tst_SvScheduler::crossingManyTriggers()
{
    QFETCH(int, cursorLayer);
    QFETCH(int, otherLayer);
    QFETCH(QList<bool>, settled);
    QFETCH(QList<bool>, moved);
    QFETCH(QList<int>, reports);

    LineRig rig;
    rig.cursor->setOffset(5.0f);
    rig.cursor->setLayer(cursorLayer);
    // Ordered comparisons with NaN are false, which the test uses to fix how the checks are
    // turned: a trigger with y = NaN is not sorted out as outside the band, and it is not found
    // behind either. A check written the other way round could give the same results for ordinary
    // numbers and another one here.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    addTrigger(rig.score, 0, 5.05f, 0.5f);          // ahead, then passed within reach
    // After the step the bar's centre is at 5.1. This trigger is then sqrt(0.05 * 0.05 + 1) =
    // 1.00125 away, just over the reach of 1, so its side changes without a report. Trigger 9, at
    // y = 0.9, is about 0.904 away and reports.
    addTrigger(rig.score, 1, 5.05f, 1.0f);          // on the band's edge, passed beyond reach
    addTrigger(rig.score, 2, 5.05f, 1.01f);         // outside the band
    addTrigger(rig.score, 3, 5.05f, -0.5f, otherLayer);
    addTrigger(rig.score, 4, 4.0f, 0.0f);           // behind all along
    addTrigger(rig.score, 5, 5.05f, nan);           // in the band, never behind
    addTrigger(rig.score, 6, 5.05f, 0.2f)->setActive(false);
    addTrigger(rig.score, 7, 5.08f, -0.3f);
    addTrigger(rig.score, 8, 100.0f, 0.0f);         // far ahead in the band
    addTrigger(rig.score, 9, 5.02f, 0.9f);
    addTrigger(rig.score, 10, 5.05f, 0.5f);
    addTrigger(rig.score, 11, 5.5f, 3.0f);          // outside the band
    addTrigger(rig.score, 12, 5.09f, 0.0f);
    rig.makeScheduler();

    QVERIFY(rig.settle().triggers.isEmpty());
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0), settled);
    QList<int> got;
    for (const SvTriggerMessage &message : rig.scheduler->runObjectWork(100.0f).triggers)
        got.append(message.triggerCustomID);
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0), moved);
    QCOMPARE(Probe::triggerSidesBefore(*rig.scheduler).value(0), moved);
    QCOMPARE(got, reports);
}

void tst_SvScheduler::crossingMessage()
{
    LineRig rig;
    rig.cursor->setOffset(5.0f);
    addTrigger(rig.score, 0, 5.05f, 0.5f, 0, QStringLiteral("localhost"), 7000, 42);
    rig.makeScheduler();
    rig.settle();
    const SvStepMessages messages = rig.scheduler->runObjectWork(100.0f);
    QCOMPARE(messages.triggers.size(), 1);
    // The fixture numbers objects by kind: cursor 0 has group 10 and custom ID 100, trigger 0 has
    // 20 and 200. The last number is the value given to the trigger above. In the other tests too,
    // a custom ID of 200 + k stands for trigger k.
    const SvTriggerMessage expected{QStringLiteral("localhost"), 7000, 10, 100, 20, 200, 42};
    QCOMPARE(messages.triggers.first(), expected);
}

// Several cursors crossing in one step: one message each, in cursor order;
// one cursor crossing several triggers: in trigger order.
void tst_SvScheduler::crossingOrder()
{
    LineRig rig;
    rig.cursor->setOffset(5.0f);
    addCursor(rig.score, 1, rig.line, true, SingleMode, 2.0f, 0.0f, 20.0f)->setOffset(5.0f);
    addTrigger(rig.score, 0, 5.05f, 0.2f);
    // Passed before trigger 0, as it lies nearer to the cursor's start, but reported after it:
    // within one step the order follows the index and not the place on the path.
    addTrigger(rig.score, 1, 5.02f, -0.2f);
    rig.makeScheduler();
    rig.settle();
    QList<QPair<int, int>> order;
    for (const SvTriggerMessage &message : rig.scheduler->runObjectWork(100.0f).triggers)
        order.append({message.cursorCustomID, message.triggerCustomID});
    QCOMPARE(order, (QList<QPair<int, int>>{{100, 200}, {100, 201}, {101, 200}, {101, 201}}));
}

void tst_SvScheduler::lockedTriggersRecordSides()
{
    LineRig rig;
    rig.cursor->setOffset(4.9f);
    addTrigger(rig.score, 0, 5.05f, 0.5f);
    rig.makeScheduler();
    // After a rebuild every trigger is locked until a step with the unlock.
    QVERIFY(rig.scheduler->runObjectWork(100.0f).triggers.isEmpty());
    // The sides are tracked even while locked: at 5.0 the trigger is ahead, at 5.1 behind. So when
    // the lock is lifted, the comparison starts from the true side, and a crossing made under the
    // lock is not reported late.
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0).value(0), false);
    QVERIFY(rig.scheduler->runObjectWork(100.0f).triggers.isEmpty());
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0).value(0), true);
    QCOMPARE(Probe::triggerLocks(*rig.scheduler), (QList<bool>{true}));
}

void tst_SvScheduler::inactiveCursorChangesNothing()
{
    LineRig rig;
    rig.cursor->setOffset(5.0f);
    rig.cursor->setActive(false);
    addTrigger(rig.score, 0, 5.05f, 0.5f);
    addRamp(rig.score, 0, pt(0, 0.5f), 4.0f);
    rig.makeScheduler();
    rig.settle();
    const SvStepMessages messages = rig.scheduler->runObjectWork(100.0f);
    QVERIFY(messages.triggers.isEmpty());
    QVERIFY(messages.curves.isEmpty());
    // The trigger is 0.05 ahead of the cursor, so a test would have recorded false. The start
    // value true is still there, which shows that an inactive cursor is left out of the test and
    // not merely kept from reporting.
    QCOMPARE(Probe::triggerSides(*rig.scheduler), (QList<QList<bool>>{{true}}));
}

// At 90 degrees on a circle of radius 3 the cursor stands at (0, 3) and
// moves towards 180 degrees, so (-0.1, 3.2) lies ahead of it.
void tst_SvScheduler::circleCursorDirection()
{
    SvTestHost host;
    SvScore &score = *host.score();
    SvTraject *circle = addCircle(score, 0, pt(0, 0), 3.0f);
    SvCursor *cursor = addCursor(score, 0, circle, true, SingleMode, 1.0f, 0.0f, circle->length());
    addTrigger(score, 0, -0.1f, 3.2f);
    SvScheduler scheduler(&host);
    scheduler.setOSCoutMode(true);
    scheduler.setMoveCursors(false);
    scheduler.prepare();
    // A quarter of the length is 90 degrees. The way ahead there is (-1, 0), so the trigger lies
    // 0.1 ahead and 0.2 to the side, within the half width of 0.5. If the bar faced the wrong way,
    // or the side were left at its start value, it would be true.
    cursor->setOffset(circle->length() / 4.0f);
    QCOMPARE(cursor->angle(), 90.0f);
    QVERIFY(scheduler.runObjectWork(10.0f).triggers.isEmpty());
    QCOMPARE(Probe::triggerSides(scheduler), (QList<QList<bool>>{{false}}));
}

// The jump of the wrap passes the trigger next to the start without a
// report; passing it afterwards reports.
void tst_SvScheduler::repeatWrapReportsNothing()
{
    LineRig rig(10.0f, 0.0f, RepeatMode);
    rig.cursor->setOffset(10.0f);
    addTrigger(rig.score, 0, 0.05f, 0.0f);
    rig.makeScheduler();
    rig.settle();
    // With the cursor at 10 the trigger at 0.05 is far behind. The wrap to 0 puts it ahead again
    // and within reach, so an ordinary test would report a crossing. The wrap step therefore only
    // records the side, and the trigger must be unlocked right after it, since the next step
    // really passes it.
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0).value(0), true);

    QVERIFY(rig.scheduler->runObjectWork(100.0f).triggers.isEmpty());
    QCOMPARE(rig.cursor->offset(), 0.0f);
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0).value(0), false);
    QCOMPARE(Probe::triggerLocks(*rig.scheduler), (QList<bool>{false}));

    QCOMPARE(rig.scheduler->runObjectWork(100.0f).triggers.size(), 1);
}

void tst_SvScheduler::circleSeamReportsOncePerTurn_data()
{
    QTest::addColumn<QList<float>>("durations"); // ms, repeated
    QTest::addColumn<float>("tempo");
    // After each step in which the trigger at the seam is reported: the
    // tempo is 0 for this many steps, starting this many steps later.
    QTest::addColumn<int>("stillAfter");
    QTest::addColumn<int>("stillSteps");

    // A lap of 1 unit at 1 unit/s; overshoots past the seam up to 7 ms.
    QTest::newRow("7 ms, then two of 0 ms") << QList<float>{7, 0, 0} << 1.0f << 0 << 0;
    QTest::newRow("a manual step of 0: most steps last 0 ms")
        << QList<float>{0, 0, 6, 0, 0, 0, 0, 5, 0} << 1.0f << 0 << 0;
    QTest::newRow("backwards, 7 ms, then two of 0 ms") << QList<float>{7, 0, 0} << -1.0f << 0 << 0;
    QTest::newRow("tempo 0 from the step after the crossing")
        << QList<float>{7} << 1.0f << 1 << 3;
    QTest::newRow("tempo 0 from the step after the wrap") << QList<float>{7} << 1.0f << 2 << 3;
    // At a tempo of 0 a cursor runs its forward way: it wraps backwards only
    // once the tempo is negative again.
    QTest::newRow("backwards, tempo 0 from the step after the wrap")
        << QList<float>{7} << -1.0f << 2 << 3;
    // Moving on by less than the wrap took back passes nothing new either.
    QTest::newRow("steps of 1 ms after 7 ms") << QList<float>{7, 1, 0, 1} << 1.0f << 0 << 0;
}

// A repeating cursor around a whole circle crosses what lies on or just past
// its seam in the step before it wraps; the wrap takes it back by its
// overshoot onto the seam. Steps that do not move it there, or move it less
// than that, report nothing: each trigger is reported once a turn.
void tst_SvScheduler::circleSeamReportsOncePerTurn()
{
    QFETCH(QList<float>, durations);
    QFETCH(float, tempo);
    QFETCH(int, stillAfter);
    QFETCH(int, stillSteps);

    SvTestHost host;
    SvScore &score = *host.score();
    // A radius of 1 / (2 * pi) makes the lap about 1 unit, so offsets read as fractions of a turn.
    // The bar's width of 0.02 gives a reach of 0.01: after an overshoot of up to 0.007 the
    // triggers just past the seam are within reach both before the wrap and after it.
    const float radius = 1.0f / (2.0f * std::numbers::pi_v<float>);
    SvTraject *circle = addCircle(score, 0, pt(5, 5), radius);
    SvCursor *cursor = addCursor(score, 0, circle, true, RepeatMode, 0.02f, 0.0f, circle->length());
    // Offsets along the lap, on both sides of the seam (value k: trigger k).
    const QList<float> at{0.0f, 0.0005f, 0.002f, 0.005f, 0.5f, 0.995f, 0.9995f};
    for (int k = 0; k < at.size(); ++k) {
        const float a = at[k] * 2.0f * std::numbers::pi_v<float>;
        addTrigger(score, k, 5.0f + radius * std::cos(a), 5.0f + radius * std::sin(a), 0,
                   QStringLiteral("127.0.0.1"), 9, k);
    }
    SvScheduler scheduler(&host);
    scheduler.setOSCoutMode(true);
    scheduler.setTempo(tempo);
    scheduler.prepare();
    cursor->setOffset(0.25f);
    // The first step only records the sides and then lifts the locks; near 0.25 the cursor is far
    // from every trigger, so no crossing is missed.
    Probe::setUnlockTriggers(scheduler, true);

    // Laps counted along the way the cursor runs: the turn of a crossing is
    // the laps its farthest point had passed beyond the trigger when it was
    // reported.
    const bool up = tempo > 0.0f;
    // Backwards the lap is mirrored, so the cursor's progress grows from 0 to 1 in both directions
    // and one set of formulas counts the laps.
    auto along = [&](float offset) { return up ? double(offset) : 1.0 - double(offset); };
    int laps = 0;
    double last = along(cursor->offset());
    double farthest = last;
    QList<QList<int>> turns(at.size());
    int still = -1; // steps until the tempo goes to 0
    int stillLeft = 0;
    int stilledTurn = -1;
    // A little over three and a half laps, so each trigger is met three or four times and a report
    // repeated or lost at a later seam still shows. The check on step ends the test should the
    // cursor stop for good.
    for (int step = 0; farthest < 3.6; ++step) {
        QVERIFY(step < 20000);
        // still counts down to the pause. A report sets it to stillAfter - 1: with stillAfter 1 it
        // is 0 and the pause starts in the next step; with 2 one more step, the wrap, runs at the
        // normal tempo first. stillLeft then holds the tempo at 0 for stillSteps steps. A still of
        // -1 means that no pause is due.
        if (still == 0)
            stillLeft = stillSteps;
        if (still >= 0)
            --still;
        scheduler.setTempo(stillLeft > 0 ? 0.0f : tempo);
        if (stillLeft > 0)
            --stillLeft;
        const SvStepMessages messages = scheduler.runObjectWork(durations[step % durations.size()]);
        // A wrap either way at the seam moves the cursor by a whole lap.
        const double now = along(cursor->offset());
        // One step moves the cursor by about 0.007 at most, so a change of more than half a lap
        // can only be a wrap. The second branch takes a lap back if the cursor wraps against its
        // way.
        if (now < last - 0.5)
            ++laps;
        else if (now > last + 0.5)
            --laps;
        last = now;
        // A maximum, since the wrap drops the overshoot: from 1.005 the cursor goes to 0, which
        // counts as 1 + 0 = 1.0. The 0.005 it then covers again passes nothing new.
        farthest = std::max(farthest, laps + now);
        for (const SvTriggerMessage &message : messages.triggers) {
            const int k = message.triggerValue;
            QVERIFY(k >= 0 && k < at.size());
            // The 0.25 keeps floor() away from a whole number. The trigger at 0, reported at a
            // farthest point of 1.005, gives floor(1.255) = 1; even if rounding put that point
            // just below 1, the turn would still be 1.
            const int turn = int(std::floor(farthest - along(at[k]) + 0.25));
            turns[k].append(turn);
            if (k == 0 && stillSteps > 0 && turn > stilledTurn) {
                stilledTurn = turn;
                still = stillAfter - 1;
            }
        }
    }
    // Each trigger once for each time the cursor came past it.
    for (int k = 0; k < at.size(); ++k) {
        // The first pass is in lap 0 if the trigger lies ahead of the start at 0.25, else one lap
        // later. Forwards, the trigger at 0.5 is passed at 0.5, 1.5, 2.5 and 3.5, the one at 0 at
        // 1, 2 and 3. The same floor() as above turns these places into turns, so the two lists
        // can be compared directly.
        const double first = along(at[k]) > along(0.25f) ? along(at[k]) : along(at[k]) + 1.0;
        QList<int> expected;
        for (double passed = first; passed < farthest - 0.01; passed += 1.0)
            expected.append(int(std::floor(passed - along(at[k]) + 0.25)));
        QVERIFY2(turns[k] == expected,
                 QByteArray("trigger at ") + QByteArray::number(at[k]) + ": turns "
                     + describe(QList<float>(turns[k].begin(), turns[k].end())) + ", expected "
                     + describe(QList<float>(expected.begin(), expected.end())));
    }
}

// A trigger merged just before the wrap has its side recorded in the wrap's
// locked step, against the bar the others were recorded at: just ahead of
// the seam, it is reported once, when the cursor passes it.
void tst_SvScheduler::triggerMergedAtTheSeamReportsOnce()
{
    SvTestHost host;
    SvScore &score = *host.score();
    const float radius = 1.0f / (2.0f * std::numbers::pi_v<float>);
    SvTraject *circle = addCircle(score, 0, pt(5, 5), radius);
    SvCursor *cursor = addCursor(score, 0, circle, true, RepeatMode, 0.02f, 0.0f, circle->length());
    SvScheduler scheduler(&host);
    scheduler.setOSCoutMode(true);
    scheduler.prepare();
    cursor->setOffset(0.95f);
    Probe::setUnlockTriggers(scheduler, true);
    scheduler.setPlaying(true);

    // 7 ms steps: the crossing step ends past 1, the next wraps to 0, the
    // one after stands at 0.007, within reach of 0.009.
    while (cursor->offset() <= 1.0f)
        QVERIFY(scheduler.runObjectWork(7.0f).triggers.isEmpty());
    // The crossing step ends about 0.006 past the seam, so a trigger at 0.009 has not been passed
    // when it is merged. The wrap then records it as ahead, and the step from 0.007 to 0.014
    // passes it at a distance of about 0.005, within the reach of 0.01.
    const float a = 0.009f * 2.0f * std::numbers::pi_v<float>;
    addTrigger(score, 0, 5.0f + radius * std::cos(a), 5.0f + radius * std::sin(a));
    scheduler.triggerAdded();
    Probe::mergeAdditions(scheduler);

    int reports = 0;
    // The first of the 30 steps is the wrap; the other 29 cover 0.203, so the cursor does not come
    // round to the trigger a second time.
    for (int step = 0; step < 30; ++step)
        reports += int(scheduler.runObjectWork(7.0f).triggers.size());
    QVERIFY(cursor->offset() > 0.1f && cursor->offset() < 0.5f);
    QCOMPARE(reports, 1);
    scheduler.setPlaying(false);
}

void tst_SvScheduler::firstTestOnlyRecordsSides_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<float>("start");
    // The triggers are merged while playing, once the cursor stands on its end.
    QTest::addColumn<bool>("merged");
    // The cursor is inactive until the tempo is reversed.
    QTest::addColumn<bool>("activeLate");
    // Reports of the triggers at 9.5 and 10.5 after the reversal.
    QTest::addColumn<QList<int>>("reportsBack");

    // The run ends at 10: lo for a backward cursor, hi for a forward one.
    QTest::newRow("standing on its end") << true << 10.0f << false << false << QList<int>{1, 0};
    QTest::newRow("arriving at its end") << true << 8.0f << false << false << QList<int>{1, 0};
    // A backward run on the line of 20 goes from 20 down to 20 - 10 = 10. Reversed, it moves up
    // and passes the trigger at 10.5, while a forward one moves down from 10 and passes 9.5.
    QTest::newRow("backward, standing on its end")
        << false << 10.0f << false << false << QList<int>{0, 1};
    QTest::newRow("backward, arriving at its end")
        << false << 12.0f << false << false << QList<int>{0, 1};
    // Tested on its way there, before the triggers came.
    QTest::newRow("triggers merged while it stands on its end")
        << true << 8.0f << true << false << QList<int>{1, 0};
    // Not tested on its way there.
    QTest::newRow("inactive until the reversal") << true << 8.0f << false << true << QList<int>{1, 0};
}

// A single-mode cursor that stands on its end is not tested, so the sides of
// the triggers next to it are not known when it moves back: its first test
// only records them. Every report is of a trigger the step passed over.
void tst_SvScheduler::firstTestOnlyRecordsSides()
{
    QFETCH(bool, forward);
    QFETCH(float, start);
    QFETCH(bool, merged);
    QFETCH(bool, activeLate);
    QFETCH(QList<int>, reportsBack);

    SvTestHost host;
    SvScore &score = *host.score();
    SvTraject *line = addLine(score, 0, pt(0, 0), pt(20, 0));
    SvCursor *cursor = addCursor(score, 0, line, forward, SingleMode, 2.0f, 0.0f, 10.0f);
    cursor->setOffset(start);
    cursor->setActive(!activeLate);
    const QList<float> at{9.5f, 10.5f};
    auto addTriggers = [&] {
        for (int k = 0; k < at.size(); ++k)
            addTrigger(score, k, at[k], 0.0f);
    };
    if (!merged)
        addTriggers();
    SvScheduler scheduler(&host);
    scheduler.setOSCoutMode(true);
    scheduler.prepare();
    scheduler.setPlaying(true);
    // As a run's first step: the locks are lifted at its end.
    Probe::setUnlockTriggers(scheduler, true);

    QList<int> reports(at.size(), 0);
    QByteArray stray; // reports of triggers the step did not pass over
    auto play = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            const float before = cursor->offset();
            const SvStepMessages messages = scheduler.runObjectWork(100.0f);
            const float after = cursor->offset();
            for (const SvTriggerMessage &message : messages.triggers) {
                const int k = message.triggerCustomID - 200;
                const float x = at.value(k, std::numeric_limits<float>::quiet_NaN());
                // A report counts only if the trigger lies between the offsets before and after
                // the step, in either direction. An unknown trigger gives NaN, which fails the
                // comparison and so ends up in stray.
                if (std::min(before, after) <= x && x <= std::max(before, after))
                    ++reports[k];
                else
                    stray += QByteArray::number(x) + " from " + QByteArray::number(before) + " to "
                             + QByteArray::number(after) + "; ";
            }
        }
    };
    // From 8 or 12 the cursor needs 20 steps of 0.1 to its end and spends the others resting
    // there. An inactive cursor moves as well, as the check of the offset shows; it only goes
    // untested.
    play(30);
    QCOMPARE(cursor->offset(), 10.0f);
    if (merged) {
        {
            // The triggers are added under the edit lock, and the braces end the lock before
            // triggerAdded() is called.
            SvEditLock lock(scheduler);
            addTriggers();
        }
        scheduler.triggerAdded();
        Probe::mergeAdditions(scheduler);
        play(5);
        QCOMPARE(cursor->offset(), 10.0f);
    }

    // Reports made on the way to the end are dropped, as only those after the reversal are
    // compared; a forward cursor coming from 8, for one, passes 9.5 there. stray is kept, since it
    // must be empty for the whole test.
    reports.fill(0);
    cursor->setActive(true);
    scheduler.setTempo(-1.0f);
    play(30);
    QVERIFY(std::fabs(cursor->offset() - (forward ? 7.0f : 13.0f)) < 1e-4f);
    QVERIFY2(stray.isEmpty(), stray.constData());
    QCOMPARE(reports, reportsBack);
    scheduler.setPlaying(false);
}

void tst_SvScheduler::scanClock_data()
{
    QTest::addColumn<float>("stepMs");
    QTest::addColumn<float>("speed");
    QTest::addColumn<float>("tempo");
    QTest::addColumn<int>("period");
    QTest::addColumn<QList<float>>("clocks");
    QTest::addColumn<QList<int>>("reads");

    // The clock runs 8, 16, 24; at 24 the period of 20 has passed, the curve is read and the clock
    // goes to 0. The 4 ms beyond the period are dropped, so the reads here come every 24 ms.
    QTest::newRow("8 ms steps, 20 ms period")
        << 8.0f << 1.0f << 1.0f << 20 << QList<float>{8.0f, 16.0f, 0.0f} << QList<int>{0, 0, 1};
    // 8 ms * 2 * 1.5 = 24 reaches the period in each step. Only the size of the tempo counts, as a
    // clock running backwards would not reach it.
    QTest::newRow("speed and tempo magnitude scale the clock")
        << 8.0f << 2.0f << -1.5f << 20 << QList<float>{0.0f, 0.0f, 0.0f} << QList<int>{1, 1, 1};
    QTest::newRow("tempo 0 stops the clock")
        << 8.0f << 1.0f << 0.0f << 20 << QList<float>{0.0f, 0.0f, 0.0f} << QList<int>{0, 0, 0};
    QTest::newRow("period 0 counts as 1 ms")
        << 0.5f << 1.0f << 1.0f << 0 << QList<float>{0.5f, 0.0f, 0.5f} << QList<int>{0, 1, 0};
    QTest::newRow("negative period counts as 1 ms")
        << 0.5f << 1.0f << 1.0f << -20 << QList<float>{0.5f, 0.0f, 0.5f} << QList<int>{0, 1, 0};
}

void tst_SvScheduler::scanClock()
{
    QFETCH(float, stepMs);
    QFETCH(float, speed);
    QFETCH(float, tempo);
    QFETCH(int, period);
    QFETCH(QList<float>, clocks);
    QFETCH(QList<int>, reads);

    LineRig rig;
    rig.cursor->setOffset(3.0f);
    rig.cursor->setSpeedFactor(speed);
    addRamp(rig.score, 0, pt(0, 0.5f), 4.0f, period);
    rig.makeScheduler();
    // The bar stays across the ramp, so whether there is a read-out depends on the clock alone.
    // The clock follows duration, speed and tempo and does not need the cursor to move.
    rig.scheduler->setMoveCursors(false);
    rig.scheduler->setTempo(tempo);
    QList<float> gotClocks;
    QList<int> gotReads;
    for (int step = 0; step < clocks.size(); ++step) {
        gotReads.append(int(rig.scheduler->runObjectWork(stepMs).curves.size()));
        gotClocks.append(Probe::scanElapsed(*rig.scheduler).value(0).value(0));
    }
    QCOMPARE(gotClocks, clocks);
    QCOMPARE(gotReads, reads);
}

// With OSC output off nothing is tested, the clocks stand still and the end
// mark of a finished cursor is kept.
void tst_SvScheduler::oscOutOffFreezesScans()
{
    LineRig rig(3.0f);
    rig.cursor->setOffset(3.0f);
    addRamp(rig.score, 0, pt(0, 0.5f), 4.0f);
    addTrigger(rig.score, 0, 2.0f, 0.0f);
    rig.makeScheduler();
    rig.scheduler->setOSCoutMode(false);
    for (int step = 0; step < 3; ++step) {
        const SvStepMessages messages = rig.scheduler->runObjectWork(20.0f);
        QVERIFY(messages.curves.isEmpty());
        QVERIFY(messages.triggers.isEmpty());
    }
    QCOMPARE(Probe::scanElapsed(*rig.scheduler), (QList<QList<float>>{{0.0f}}));
    // The cursor stands on the end of its line, at 3, and is marked in the first step. With output
    // off the mark is not cleared again, so it is still set after the third.
    QCOMPARE(Probe::endReached(*rig.scheduler), (QList<bool>{true}));
    QCOMPARE(Probe::triggerSides(*rig.scheduler), (QList<QList<bool>>{{true}}));
}

void tst_SvScheduler::finishedCursor_data()
{
    QTest::addColumn<bool>("playFinished");
    QTest::addColumn<int>("reads");
    QTest::newRow("finished cursor") << false << 0;
    QTest::newRow("finished cursor that plays when finished") << true << 1;
}

// A single-mode cursor resting on its end is marked in the step and takes
// part in no test unless it plays when finished.
void tst_SvScheduler::finishedCursor()
{
    QFETCH(bool, playFinished);
    QFETCH(int, reads);

    LineRig rig(3.0f);
    rig.cursor->setOffset(3.0f);
    rig.cursor->setPlayFinished(playFinished);
    addRamp(rig.score, 0, pt(0, 0.5f), 4.0f);
    rig.makeScheduler();
    QCOMPARE(int(rig.scheduler->runObjectWork(20.0f).curves.size()), reads);
    QCOMPARE(rig.cursor->offset(), 3.0f);
    // With output on the mark lives within one step: the motion sets it, it decides whether the
    // cursor is tested, and it is cleared before the step returns. motion() can read the marks
    // after a step because it does not switch output on.
    QCOMPARE(Probe::endReached(*rig.scheduler), (QList<bool>{false}));
}

void tst_SvScheduler::segment_data()
{
    QTest::addColumn<float>("barY");
    QTest::addColumn<float>("curveY");
    QTest::addColumn<float>("angle");
    QTest::addColumn<int>("drawType");
    QTest::addColumn<int>("layer");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("reads");
    QTest::addColumn<float>("value");

    // Bar of width 2 at (3, barY), vertical; a ramp curve of width 4 from
    // (0, curveY), so its centre is (2, curveY) and its value at d is d.
    QTest::newRow("bar across the curve")
        << 0.0f << 0.5f << 0.0f << int(LinesDraw) << 0 << true << 1 << 3.0f;
    QTest::newRow("curve above the bar")
        << 0.0f << 2.5f << 0.0f << int(LinesDraw) << 0 << true << 0 << 0.0f;
    // Turned by 90 degrees about its centre (2, 0.5) the curve runs upright at x = 2, parallel to
    // the bar at x = 3, so they do not meet.
    QTest::newRow("curve parallel to the bar")
        << 0.0f << 0.5f << 90.0f << int(LinesDraw) << 0 << true << 0 << 0.0f;
    // Turned by 30 degrees about (2, 0.5): the bar is 1 to the right of the centre, which is 1 /
    // cos(30 degrees) = 1.1547 along the curve. Half the width, 2, lies before the centre, so the
    // value is read at 2 + 1.1547 = 3.1547.
    QTest::newRow("turned curve")
        << 0.5f << 0.5f << 30.0f << int(LinesDraw) << 0 << true << 1 << 3.1547005f;
    QTest::newRow("curve on another layer")
        << 0.0f << 0.5f << 0.0f << int(LinesDraw) << 1 << true << 0 << 0.0f;
    QTest::newRow("inactive curve")
        << 0.0f << 0.5f << 0.0f << int(LinesDraw) << 0 << false << 0 << 0.0f;
    QTest::newRow("other drawing style reads 0")
        << 0.0f << 0.5f << 0.0f << 5 << 0 << true << 1 << 0.0f;
    QTest::newRow("spline") << 0.0f << 0.5f << 0.0f << int(SplinesDraw) << 0 << true << 1 << 3.0f;
}

void tst_SvScheduler::segment()
{
    QFETCH(float, barY);
    QFETCH(float, curveY);
    QFETCH(float, angle);
    QFETCH(int, drawType);
    QFETCH(int, layer);
    QFETCH(bool, active);
    QFETCH(int, reads);
    QFETCH(float, value);

    LineRig rig(20.0f, barY);
    rig.cursor->setOffset(3.0f);
    SvCurve *curve = addRamp(rig.score, 0, pt(0, curveY), 4.0f, 20, drawType);
    curve->setAngle(angle);
    curve->setLayer(layer);
    curve->setActive(active);
    rig.makeScheduler();
    rig.scheduler->setMoveCursors(false);
    const SvStepMessages messages = rig.scheduler->runObjectWork(20.0f);
    QCOMPARE(int(messages.curves.size()), reads);
    // Rows without a read-out end here, as first() must not be called on an empty list.
    if (reads == 0)
        return;
    const SvCurveMessage &message = messages.curves.first();
    QVERIFY2(std::fabs(message.value - value) < 0.01f, QByteArray::number(message.value));
    QCOMPARE(message.angleDifference, angle);
    QCOMPARE(message.cursorCustomID, 100);
    QCOMPARE(message.cursorGroupID, 10);
    QCOMPARE(message.curveCustomID, 300);
    QCOMPARE(message.curveGroupID, 30);
    QCOMPARE(message.host, QStringLiteral("127.0.0.1"));
    // After a read-out the spline stands on its first point again, so the scan leaves no position
    // behind for the next one.
    if (drawType == SplinesDraw)
        QCOMPARE(curve->spline()->currentX(), curve->spline()->pointX(0));
}

// The segment algorithm keeps no state: one read-out per period for as
// long as the bar lies across the curve.
void tst_SvScheduler::segmentReadsEveryPeriod()
{
    LineRig rig;
    rig.cursor->setOffset(3.0f);
    addRamp(rig.score, 0, pt(0, 0.5f), 4.0f, 20);
    rig.makeScheduler();
    rig.scheduler->setMoveCursors(false);
    // Six steps of 10 ms hold three periods of 20 ms, and the value is 3.0 each time because the
    // bar stands still.
    QList<float> reads;
    for (int step = 0; step < 6; ++step)
        reads += values(rig.scheduler->runObjectWork(10.0f).curves);
    QCOMPARE(reads, (QList<float>{3.0f, 3.0f, 3.0f}));
}

void tst_SvScheduler::shortCurvesNeverScanned_data()
{
    QTest::addColumn<bool>("circlesAlgo");
    QTest::addColumn<int>("nbPoints");
    QTest::newRow("segment, one point") << false << 1;
    QTest::newRow("segment, no point") << false << 0;
    QTest::newRow("circles, one point") << true << 1;
}

void tst_SvScheduler::shortCurvesNeverScanned()
{
    QFETCH(bool, circlesAlgo);
    QFETCH(int, nbPoints);

    LineRig rig;
    rig.cursor->setOffset(3.0f);
    QVector<SvPoint> points;
    for (int p = 0; p < nbPoints; ++p)
        points.append(SvPoint{p, 0.0f, 5.0f, 0.0f});
    // The curve is placed at (3, 0), where the bar stands, and each step fills the period of 20
    // ms, so only the missing second point can keep it from being read.
    SvCurve *curve = rig.score.addCurve(pt(3, 0), 0, 0, 0, 0, QStringLiteral("dot"), white, white,
                                        points, nbPoints, 0.0f, 10.0f, 1.0f, 0.0f, 20,
                                        QStringLiteral("127.0.0.1"), 9);
    curve->setDrawType(LinesDraw);
    rig.makeScheduler();
    rig.scheduler->setMoveCursors(false);
    rig.scheduler->setCirclesAlgo(circlesAlgo, true);
    Probe::setUnlockTriggers(*rig.scheduler, true);
    for (int step = 0; step < 3; ++step)
        QVERIFY(rig.scheduler->runObjectWork(20.0f).curves.isEmpty());
}

void tst_SvScheduler::circles_data()
{
    QTest::addColumn<float>("centerY");
    QTest::addColumn<float>("start");
    QTest::addColumn<bool>("moving");
    QTest::addColumn<bool>("unlock");
    QTest::addColumn<int>("walks");
    QTest::addColumn<float>("first");
    QTest::addColumn<float>("last");

    // A curve of width 4 (r = 2) centred at (5, centerY), read as a circle;
    // a bar of width 2 moving right at 0.03 per 20 ms step; scan period
    // 20 ms, so the walk advances 0.02 per read-out. walks -1: the bar
    // stands inside and starts walk after walk.
    QTest::newRow("centre on the path") << 0.0f << 2.9f << true << false << 1 << 0.0f << 4.0f;
    // The bar's half width of 1 brings it within 1.5 of the centre. The circle's half chord there
    // is sqrt(2 * 2 - 1.5 * 1.5) = sqrt(1.75) = 1.323, so the walk runs from 2 - 1.323 = 0.677 to
    // 3.323. In the next row the distance left is 2.5, more than the radius, and no walk starts.
    QTest::newRow("centre 2.5 to the side")
        << 2.5f << 2.9f << true << false << 1 << 2.0f - std::sqrt(1.75f) << 2.0f + std::sqrt(1.75f);
    QTest::newRow("centre 3.5 to the side") << 3.5f << 2.9f << true << false << 0 << 0.0f << 0.0f;
    // The bar stands at 6, 1 past the centre at 5. With the unlock the first walk starts from
    // there, at 2 + 1 = 3. In the next row, without it, the first walk starts at 0 although the
    // bar stands in the same place.
    QTest::newRow("already past the centre when unlocked")
        << 0.0f << 6.0f << false << true << -1 << 3.0f << 4.0f;
    QTest::newRow("past the centre without the unlock")
        << 0.0f << 6.0f << false << false << -1 << 0.0f << 4.0f;
}

void tst_SvScheduler::circles()
{
    QFETCH(float, centerY);
    QFETCH(float, start);
    QFETCH(bool, moving);
    QFETCH(bool, unlock);
    QFETCH(int, walks);
    QFETCH(float, first);
    QFETCH(float, last);

    LineRig rig;
    rig.cursor->setOffset(start);
    // The bar has to outrun the walk: 0.03 against 0.02 a step. A walk of 4.0 takes about 200
    // steps, in which the bar moves 6 and leaves the circle, 4 across. At the same pace it could
    // still be inside when the walk ends and would start a second one.
    rig.cursor->setSpeedFactor(1.5f);
    addRamp(rig.score, 0, pt(3.0f, centerY), 4.0f, 20);
    rig.makeScheduler();
    rig.scheduler->setCirclesAlgo(true, true);
    rig.scheduler->setMoveCursors(moving);
    Probe::setUnlockTriggers(*rig.scheduler, unlock);

    // Read-outs split into walks where the position falls back.
    QList<QList<float>> found;
    for (int step = 0; step < 400; ++step) {
        for (float value : values(rig.scheduler->runObjectWork(20.0f).curves)) {
            // Within a walk the position only rises, so a smaller value marks a new walk.
            // isEmpty() comes first because last() needs an element.
            if (found.isEmpty() || value < found.last().last())
                found.append(QList<float>());
            found.last().append(value);
        }
    }
    if (walks >= 0)
        QCOMPARE(int(found.size()), walks);
    if (found.isEmpty())
        return;
    const QList<float> &walk = found.first();
    QVERIFY2(std::fabs(walk.first() - first) < 1e-4f, QByteArray::number(walk.first()));
    // The walk ends after the read-out at which it passes its exit.
    QVERIFY2(walk.last() <= last && walk.last() > last - 0.021f, QByteArray::number(walk.last()));
    for (qsizetype k = 1; k < walk.size(); ++k)
        QVERIFY(std::fabs(walk[k] - walk[k - 1] - 0.02f) < 1e-4f);
    // By now the bar has left and the walk has ended, so the state must be that of no walk. The
    // exit then holds 999, not the 5 that a rebuild gives it.
    if (walks == 1) {
        QCOMPARE(Probe::circlesInside(*rig.scheduler), (QList<QList<bool>>{{false}}));
        QCOMPARE(Probe::circlesWalk(*rig.scheduler), (QList<QList<float>>{{0.0f}}));
        QCOMPARE(Probe::circlesExit(*rig.scheduler), (QList<QList<float>>{{999.0f}}));
    }
}

// Once started, a walk goes on whatever the cursor does.
void tst_SvScheduler::circlesWalkGoesOnAfterLeaving()
{
    LineRig rig;
    rig.cursor->setOffset(3.1f);
    addRamp(rig.score, 0, pt(3.0f, 0.0f), 4.0f, 20);
    rig.makeScheduler();
    rig.scheduler->setCirclesAlgo(true, true);
    // At 3.1 the bar has just come into the circle, which reaches from 3 to 7, so the first full
    // period starts a walk. At 15 it is far outside; the ten further read-outs can only come from
    // the walk already under way.
    QCOMPARE(rig.scheduler->runObjectWork(20.0f).curves.size(), 1);
    rig.cursor->setOffset(15.0f);
    for (int step = 0; step < 10; ++step)
        QCOMPARE(rig.scheduler->runObjectWork(20.0f).curves.size(), 1);
}

// A scan period of 0 counts as 1 ms, so the walk advances and ends.
void tst_SvScheduler::circlesZeroPeriodWalkEnds()
{
    LineRig rig;
    rig.cursor->setOffset(3.1f);
    addRamp(rig.score, 0, pt(3.0f, 0.0f), 4.0f, 0);
    rig.makeScheduler();
    rig.scheduler->setCirclesAlgo(true, true);
    rig.scheduler->setMoveCursors(false);
    QList<float> reads;
    // With 1 ms per read-out the walk advances by 0.001, so a width of 4 takes about 4000
    // read-outs. The 4200 steps go beyond that: the bar still stands inside, a new walk starts,
    // and the value falls back, which is how the loop below finds the end.
    for (int step = 0; step < 4200; ++step)
        reads += values(rig.scheduler->runObjectWork(1.0f).curves);
    QVERIFY(reads.size() > 4000);
    QCOMPARE(reads.first(), 0.0f);
    QVERIFY(reads[1] > 0.0f);
    bool ended = false;
    for (qsizetype k = 1; k < reads.size() && !ended; ++k)
        ended = reads[k] < reads[k - 1];
    QVERIFY(ended);
}

// No QCoreApplication is created, as the tests call the object work directly and need no event
// loop. The .moc file is included after this because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_APPLESS_MAIN(tst_SvScheduler)
#include "tst_SvScheduler.moc"
