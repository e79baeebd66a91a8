// The playback thread itself: starting, stopping, timing, the console lines
// of a run, and edits of a playing score under the edit lock. Messages go to
// loopback only.

#include "SvSchedulerFixture.h"

#include "SvStepClock.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <numbers>

using namespace SvFixture;
using Probe = SvSchedulerProbe;

namespace {

// A score with one repeating cursor on a line of length 1 that passes a
// trigger ten times a second, both of whose messages go to receiverPort.
struct PlayRig {
    PlayRig()
    {
        receiver.bind(QHostAddress::LocalHost, 0);
        const int port = receiver.localPort();
        line = addLine(score, 0, pt(0, 0), pt(1, 0));
        cursor = addCursor(score, 0, line, true, RepeatMode, 2.0f, 0.0f, 1.0f);
        cursor->setSpeedFactor(10.0f);
        addTrigger(score, 0, 0.5f, 0.0f, 0, QStringLiteral("127.0.0.1"), port, 7);
        SvEnv env = score.env();
        env.broadcastAddress = QStringLiteral("127.0.0.1");
        env.outPort = port;
        score.setEnv(env);
        scheduler = std::make_unique<SvScheduler>(&host);
        scheduler->setOSCoutMode(true);
        scheduler->setAutoStep(true);
        scheduler->prepare();
    }

    int drain()
    {
        return int(receiveAll(receiver, 200).size());
    }

    SvTestHost host;
    SvScore &score = *host.score();
    QUdpSocket receiver;
    SvTraject *line = nullptr;
    SvCursor *cursor = nullptr;
    std::unique_ptr<SvScheduler> scheduler;
};

// A clock whose every reading moves on by the next of the chosen amounts
// (repeating), and which asks the run to stop at a given reading. Only the
// playback thread reads it; the test looks at it once the run is over.
class ScriptedClock : public SvStepClock
{
public:
    ScriptedClock(SvScheduler &scheduler, QList<int> advances, int stopAtReading)
        : m_scheduler(scheduler), m_advances(std::move(advances)), m_stopAt(stopAtReading)
    {
    }

    void start() override
    {
        m_now = 1000;
        m_readings = 0;
    }

    int64_t elapsed() override
    {
        m_now += m_advances[m_readings % m_advances.size()];
        if (m_readings == 0)
            first = m_now;
        last = m_now;
        if (++m_readings == m_stopAt)
            m_scheduler.stop();
        // The readings after a step's object work are taken without the
        // lock, as the GUI thread would find the score between two steps.
        if (m_readings == hookAt && hook)
            hook();
        return m_now;
    }

    // A sleep moves the clock on to its deadline, as the real one does.
    void sleepUntil(int64_t reading) override
    {
        sleeps.append({m_now, reading});
        m_now = std::max(m_now, reading);
    }

    int readings() const { return m_readings; }

    int64_t first = 0;
    int64_t last = 0;
    QList<std::pair<int64_t, int64_t>> sleeps; // the reading before, the deadline
    // Called on the playback thread after the hookAt-th reading.
    int hookAt = -1;
    std::function<void()> hook;

private:
    SvScheduler &m_scheduler;
    const QList<int> m_advances;
    const int m_stopAt;
    int64_t m_now = 0;
    int m_readings = 0;
};

// A run that never sleeps (manual step of 0), timed by a scripted clock.
struct ClockRig {
    ClockRig(QList<int> advances, int stopAtReading, int32_t schedulerStep = 0)
    {
        SvEnv env = host.score()->env();
        env.schedulerStep = schedulerStep;
        host.score()->setEnv(env);
        scheduler = std::make_unique<SvScheduler>(&host);
        auto owned = std::make_unique<ScriptedClock>(*scheduler, std::move(advances), stopAtReading);
        clock = owned.get();
        scheduler->setStepClock(std::move(owned));
        scheduler->prepare();
    }

    SvTestHost host;
    std::unique_ptr<SvScheduler> scheduler;
    ScriptedClock *clock = nullptr;
};

// Scripted advances for steps of the given whole milliseconds, one step's
// time before the reading that ends its object work.
QList<int> stepAdvances(const QList<float> &durations)
{
    QList<int> advances;
    for (float d : durations)
        advances << 0 << int(d);
    return advances;
}

// One unit per second on lines of 30,000 units: where a cursor stands after
// t seconds is its start plus t, exactly.
struct FarCursors {
    explicit FarCursors(SvScore &score, const QList<float> &starts)
    {
        for (int g = 0; g < starts.size(); ++g) {
            SvTraject *line = addLine(score, g, pt(0, 10.0f * float(g)),
                                      pt(30000.0f, 10.0f * float(g)));
            cursors.append(addCursor(score, g, line, true, SingleMode, 1.0f, starts[g], 30000.0f));
        }
    }

    // Empty when the cursor lies within one float step, at the ideal's
    // magnitude, of the ideal.
    static QByteArray offBy(const SvCursor *cursor, double ideal)
    {
        const float rounded = float(ideal);
        const double step = double(std::nextafter(rounded, INFINITY)) - double(rounded);
        if (std::fabs(double(cursor->offset()) - ideal) <= step)
            return {};
        return QByteArray("cursor ") + QByteArray::number(cursor->id()) + " at "
               + QByteArray::number(cursor->offset(), 'f', 6) + ", ideal "
               + QByteArray::number(ideal, 'f', 6) + ", one step "
               + QByteArray::number(step, 'g', 3);
    }

    QList<SvCursor *> cursors;
};

} // namespace

class tst_SvSchedulerThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { noProxy(); }
    void startRefused();
    void consoleLines_data();
    void consoleLines();
    void stopBeforeFirstStepIsKept();
    void staleStopIsForgotten();
    void restartWaitsForFinishingThread();
    void stopTimeEndsTheRun();
    void manualZeroStep();
    void autoStepSettlesAtTwo();
    void playbackTimeFollowsTheClock();
    void stepsAddUpToTheClock_data();
    void stepsAddUpToTheClock();
    void sleepEndsAtTheStepsPlannedEnd_data();
    void sleepEndsAtTheStepsPlannedEnd();
    void notPlayingShowsTheRunsWrites();
    void timeKeepsAdvancingOnLongRuns();
    void cursorsKeepTimeAtEveryOffset_data();
    void cursorsKeepTimeAtEveryOffset();
    void offsetSetElsewhereRestartsTheMotion_data();
    void offsetSetElsewhereRestartsTheMotion();
    void twoRunsContinue();
    void runStartRebuildsStaleState_data();
    void runStartRebuildsStaleState();
    void additionsMergedWhilePlaying();
    void circleSeamFiresOncePerLap_data();
    void circleSeamFiresOncePerLap();
    void editsWhilePlaying();
    void savesAndTempoWhileRunsStartAndStop();
    void destructionStopsTheThread();
};

void tst_SvSchedulerThread::startRefused()
{
    PlayRig rig;
    SvScheduler fresh(&rig.host);
    QVERIFY(!fresh.startPlaying());
    QVERIFY(!fresh.isRunning());

    QVERIFY(rig.scheduler->startPlaying());
    QVERIFY(rig.scheduler->isPlaying());
    QVERIFY(!rig.scheduler->startPlaying());
    rig.scheduler->stopAndWait();
    QVERIFY(!rig.scheduler->isPlaying());
    QVERIFY(!rig.scheduler->isRunning());
}

void tst_SvSchedulerThread::consoleLines_data()
{
    QTest::addColumn<bool>("autoStep");
    QTest::addColumn<bool>("circlesAlgo");
    QTest::addColumn<QStringList>("expected");

    const QString slashes = QStringLiteral("//////////////////////////////");
    const QStringList end{slashes, QStringLiteral("Playing finished !"),
                          QStringLiteral("UDP messages sent : 0 ")};
    QTest::newRow("automatic step, segment algorithm")
        << true << false
        << QStringList{slashes, QStringLiteral("We use the Segment Algorithm"),
                       QStringLiteral("Auto Scheduler TimeStep Starting with: 4 ms")}
               + end;
    QTest::newRow("manual step, circles algorithm")
        << false << true
        << QStringList{slashes, QStringLiteral("We use the Circles Algorithm"),
                       QStringLiteral("Manual Scheduler TimeStep : 7 ms")}
               + end;
}

void tst_SvSchedulerThread::consoleLines()
{
    QFETCH(bool, autoStep);
    QFETCH(bool, circlesAlgo);
    QFETCH(QStringList, expected);

    SvTestHost host;
    SvEnv env = host.score()->env();
    env.schedulerStep = 7;
    host.score()->setEnv(env);
    SvScheduler scheduler(&host);
    scheduler.setAutoStep(autoStep);
    scheduler.setCirclesAlgo(circlesAlgo, false);
    scheduler.setStopTime(0.01f);
    scheduler.prepare();

    SvStdoutCapture capture;
    QVERIFY(scheduler.startPlaying());
    const bool ended = waitForEnd(scheduler);
    const QStringList lines = capture.lines();
    QVERIFY(ended);
    QCOMPARE(lines, expected);
}

// The starter clears the request, so a stop right after the start ends the
// run instead of being wiped out by it.
void tst_SvSchedulerThread::stopBeforeFirstStepIsKept()
{
    SvTestHost host;
    SvScheduler scheduler(&host);
    scheduler.prepare();
    for (int round = 0; round < 50; ++round) {
        QVERIFY(scheduler.startPlaying());
        scheduler.stop();
        QVERIFY2(waitForEnd(scheduler, 5000), QByteArray::number(round));
    }
    QVERIFY(scheduler.time() < 1.0f);
}

void tst_SvSchedulerThread::staleStopIsForgotten()
{
    SvTestHost host;
    SvScheduler scheduler(&host);
    scheduler.setStopTime(0.05f);
    scheduler.prepare();
    scheduler.stop();
    QVERIFY(scheduler.isStopRequested());
    QVERIFY(scheduler.startPlaying());
    QVERIFY(!scheduler.isStopRequested());
    QVERIFY(waitForEnd(scheduler));
    QCOMPARE(scheduler.time(), 0.05f);
    QVERIFY(!scheduler.isStopRequested());
}

// A run clears the playing flag as its last action; a start right after it
// must wait for the thread to return instead of being lost on a thread that
// still runs (the score would show playing with no thread behind it).
void tst_SvSchedulerThread::restartWaitsForFinishingThread()
{
    SvTestHost host;
    SvScheduler scheduler(&host);
    scheduler.setStopTime(0.001f);
    scheduler.prepare();
    for (int round = 0; round < 60; ++round) {
        QVERIFY(scheduler.startPlaying());
        while (scheduler.isPlaying())
            QThread::yieldCurrentThread();
        QVERIFY(scheduler.startPlaying());
        QVERIFY2(waitForEnd(scheduler, 5000), QByteArray::number(round));
    }
}

void tst_SvSchedulerThread::stopTimeEndsTheRun()
{
    SvTestHost host;
    SvScheduler scheduler(&host);
    scheduler.setStopTime(0.3f);
    scheduler.prepare();
    QElapsedTimer wall;
    wall.start();
    QVERIFY(scheduler.startPlaying());
    QVERIFY(waitForEnd(scheduler));
    QCOMPARE(scheduler.time(), 0.3f);
    QVERIFY(wall.elapsed() >= 295);
    QVERIFY(!scheduler.isStopRequested());
}

void tst_SvSchedulerThread::manualZeroStep()
{
    SvTestHost host;
    SvEnv env = host.score()->env();
    env.schedulerStep = 0;
    host.score()->setEnv(env);
    SvScheduler scheduler(&host);
    scheduler.setStopTime(0.05f);
    scheduler.prepare();
    QVERIFY(scheduler.startPlaying());
    QVERIFY(waitForEnd(scheduler));
    QCOMPARE(Probe::timeStep(scheduler), 0);
    QCOMPARE(scheduler.time(), 0.05f);
}

// A light score leaves more than 2 ms only while the step is longer than
// 2 ms, so the step shrinks 4, 3, 2 and stays there.
void tst_SvSchedulerThread::autoStepSettlesAtTwo()
{
    PlayRig rig;
    QVERIFY(rig.scheduler->startPlaying());
    QTRY_COMPARE_WITH_TIMEOUT(Probe::timeStep(*rig.scheduler), 2, 10000);
    rig.scheduler->stopAndWait();
}

// Each step's duration is the difference of two readings of the run's one
// clock, so no fraction of a millisecond is dropped: the playback time
// reaches the stop time together with the wall clock, not 5 % later.
void tst_SvSchedulerThread::playbackTimeFollowsTheClock()
{
    PlayRig rig;
    rig.scheduler->setStopTime(3.0f);
    QElapsedTimer wall;
    wall.start();
    QVERIFY(rig.scheduler->startPlaying());
    QVERIFY(waitForEnd(*rig.scheduler));
    const qint64 elapsed = wall.elapsed();
    QVERIFY2(elapsed >= 2980 && elapsed <= 3080, QByteArray::number(elapsed));
}

void tst_SvSchedulerThread::stepsAddUpToTheClock_data()
{
    QTest::addColumn<QList<int>>("advances");
    QTest::addColumn<int>("readings");
    QTest::newRow("a millisecond at every reading") << QList<int>{1} << 601;
    QTest::newRow("a millisecond before every third reading, from the first")
        << QList<int>{1, 0, 0} << 600;
    QTest::newRow("a millisecond before every third reading, from the third")
        << QList<int>{0, 0, 1} << 600;
    QTest::newRow("irregular") << QList<int>{3, 0, 1, 7, 0, 0, 2} << 701;
    QTest::newRow("long steps") << QList<int>{250, 1} << 40;
}

// Whenever the clock moves on between readings, the playback time still
// advances by exactly the clock's time from the run's first reading to its
// last: no millisecond falls between two steps.
void tst_SvSchedulerThread::stepsAddUpToTheClock()
{
    QFETCH(QList<int>, advances);
    QFETCH(int, readings);

    ClockRig rig(advances, readings);
    QVERIFY(rig.scheduler->startPlaying());
    QVERIFY(waitForEnd(*rig.scheduler));
    QVERIFY(rig.clock->readings() >= readings);
    const int64_t total = rig.clock->last - rig.clock->first;
    QVERIFY(total > 0);
    QCOMPARE(qRound64(double(rig.scheduler->time()) * 1000.0), total);
}

void tst_SvSchedulerThread::sleepEndsAtTheStepsPlannedEnd_data()
{
    QTest::addColumn<int>("work");
    QTest::addColumn<int>("sleeps");
    QTest::newRow("work of 1 ms") << 1 << 20;
    QTest::newRow("work of 3 ms") << 3 << 20;
    QTest::newRow("work of a whole step") << 4 << 0;
}

// Manual steps of 4 ms: the rest of a step is slept to the clock reading at
// which it ends, t1 + rest, and a step with no rest does not sleep.
void tst_SvSchedulerThread::sleepEndsAtTheStepsPlannedEnd()
{
    QFETCH(int, work);
    QFETCH(int, sleeps);

    ClockRig rig({work}, 2 * 20 + 1, 4);
    QVERIFY(rig.scheduler->startPlaying());
    QVERIFY(waitForEnd(*rig.scheduler));
    QCOMPARE(rig.clock->sleeps.size(), sleeps);
    for (const auto &[before, deadline] : rig.clock->sleeps)
        QCOMPARE(deadline - before, int64_t(4 - work));
}

// A caller that sees "not playing" sees everything the run wrote before, here
// the clock's readings, without waiting for the thread or taking the lock.
// Only the thread sanitizer build can tell.
void tst_SvSchedulerThread::notPlayingShowsTheRunsWrites()
{
    ClockRig rig({1}, 50);
    QVERIFY(rig.scheduler->startPlaying());
    QDeadlineTimer deadline(10000);
    while (rig.scheduler->isPlaying() && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    QVERIFY(!rig.scheduler->isPlaying());
    QVERIFY(rig.clock->readings() >= 50);
    QCOMPARE(rig.clock->last - rig.clock->first, int64_t(rig.clock->readings() - 1));
    rig.scheduler->wait();
}

// At 300000 s a float has a resolution of 1/32 s, more than a step: summed
// in float the time would stand still.
void tst_SvSchedulerThread::timeKeepsAdvancingOnLongRuns()
{
    PlayRig rig;
    rig.scheduler->setTime(300000.0f);
    QVERIFY(rig.scheduler->startPlaying());
    QThread::msleep(400);
    rig.scheduler->stopAndWait();
    const float advanced = rig.scheduler->time() - 300000.0f;
    QVERIFY2(advanced >= 0.3f && advanced <= 1.0f, QByteArray::number(advanced));
}

void tst_SvSchedulerThread::cursorsKeepTimeAtEveryOffset_data()
{
    QTest::addColumn<QList<float>>("durations"); // ms, repeated
    QTest::addColumn<bool>("throughTheLoop");
    // An hour of steps is millions of them: most rows take the motion alone,
    // and one the whole run loop under the scripted clock.
    QTest::newRow("1 ms") << QList<float>{1} << false;
    QTest::newRow("2 ms") << QList<float>{2} << false;
    QTest::newRow("4 ms") << QList<float>{4} << false;
    QList<float> jitter;
    QRandomGenerator random(17);
    for (int k = 0; k < 997; ++k)
        jitter << float(2.0 + 0.3 * (2.0 * random.generateDouble() - 1.0));
    QTest::newRow("2 +- 0.3 ms") << jitter << false;
    // The loop measures whole milliseconds.
    QTest::newRow("4 ms, through the run loop") << QList<float>{4} << true;
}

// One simulated hour from offsets up to 20,000: each step's motion is added
// to the exact position, not to the rounded offset, so the cursors end where
// the sum of the steps puts them, to the float's last place.
void tst_SvSchedulerThread::cursorsKeepTimeAtEveryOffset()
{
    QFETCH(QList<float>, durations);
    QFETCH(bool, throughTheLoop);

    double cycle = 0.0;
    for (float d : durations)
        cycle += double(d);
    const qsizetype steps = durations.size() * qsizetype(std::ceil(3600000.0 / cycle));
    double moved = 0.0; // ms of motion
    const QList<float> starts{0.0f, 1000.0f, 3600.0f, 20000.0f};

    ClockRig rig(stepAdvances(durations), int(2 * steps + 1));
    FarCursors far(*rig.host.score(), starts);
    rig.scheduler->prepare();
    if (throughTheLoop) {
        QVERIFY(rig.scheduler->startPlaying());
        QVERIFY(waitForEnd(*rig.scheduler, 600000));
        // The first step moves by the planned step, 0 here; each later one
        // by the step before it.
        for (qsizetype k = 0; k + 1 < steps; ++k)
            moved += double(durations[k % durations.size()]);
    } else {
        Probe::moveCursorsFor(*rig.scheduler, durations, steps);
        for (qsizetype k = 0; k < steps; ++k)
            moved += double(durations[k % durations.size()]);
    }
    QByteArrayList off;
    for (int g = 0; g < starts.size(); ++g) {
        const QByteArray error = far.offBy(far.cursors[g], double(starts[g]) + moved * 0.001);
        if (!error.isEmpty())
            off.append(error);
    }
    QVERIFY2(off.isEmpty(), off.join("; ").constData());
}

void tst_SvSchedulerThread::offsetSetElsewhereRestartsTheMotion_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("playing");
    for (const bool playing : {false, true}) {
        const char *when = playing ? ", while playing" : ", while stopped";
        QTest::addRow("set%s", when) << QStringLiteral("set") << playing;
        QTest::addRow("clamped into a new run%s", when) << QStringLiteral("clamp") << playing;
        QTest::addRow("set to what it is%s", when) << QStringLiteral("same") << playing;
    }
}

// A cursor far along its line whose offset is set by an edit, while stopped
// or between two steps of a run, moves on from the value set, not from the
// exact position it had: 40 s at 2 ms steps, the set, 40 s more.
void tst_SvSchedulerThread::offsetSetElsewhereRestartsTheMotion()
{
    QFETCH(QString, how);
    QFETCH(bool, playing);

    const int steps = 20000;
    ClockRig rig(stepAdvances({2}), 2 * (playing ? 2 * steps : steps) + 1);
    FarCursors far(*rig.host.score(), {3600.0f});
    SvCursor *cursor = far.cursors[0];
    rig.scheduler->prepare();

    float setTo = 0.0f;
    auto set = [&] {
        SvEditLock lock(*rig.scheduler);
        if (how == QLatin1String("set")) {
            cursor->setOffset(12345.5f);
        } else if (how == QLatin1String("clamp")) {
            cursor->setInitOffset(5000.0f);
            cursor->clampOffsets();
        } else {
            cursor->setOffset(cursor->offset());
        }
        setTo = cursor->offset();
    };

    double moved = 0.0; // ms of motion after the set
    if (playing) {
        // After the reading that ends step 20,000: steps 20,001 to 40,000
        // move by 2 ms each.
        rig.clock->hookAt = 2 * steps + 1;
        rig.clock->hook = set;
        QVERIFY(rig.scheduler->startPlaying());
        QVERIFY(waitForEnd(*rig.scheduler, 600000));
        moved = 2.0 * steps;
    } else {
        QVERIFY(rig.scheduler->startPlaying());
        QVERIFY(waitForEnd(*rig.scheduler, 600000));
        set();
        // A new run's first step moves by the planned step, 0 here.
        QVERIFY(rig.scheduler->startPlaying());
        QVERIFY(waitForEnd(*rig.scheduler, 600000));
        moved = 2.0 * (steps - 1);
    }
    QVERIFY(setTo > 1000.0f);
    const QByteArray off = far.offBy(cursor, double(setTo) + moved * 0.001);
    QVERIFY2(off.isEmpty(), off.constData());
}

void tst_SvSchedulerThread::twoRunsContinue()
{
    PlayRig rig;
    SvStdoutCapture capture;
    QVERIFY(rig.scheduler->startPlaying());
    QThread::msleep(300);
    rig.scheduler->stopAndWait();
    const float firstEnd = rig.scheduler->time();
    const float offset = rig.cursor->offset();
    const int firstReceived = rig.drain();

    rig.scheduler->setMoveCursors(false);
    QVERIFY(rig.scheduler->startPlaying());
    QThread::msleep(100);
    rig.scheduler->stopAndWait();
    const int secondReceived = rig.drain();
    const QStringList lines = capture.lines();

    QVERIFY(firstEnd >= 0.29f);
    QVERIFY(rig.scheduler->time() > firstEnd + 0.09f);
    QCOMPARE(rig.cursor->offset(), offset);
    QVERIFY(firstReceived >= 2);
    QCOMPARE(secondReceived, 0);
    const QStringList counts = lines.filter(QStringLiteral("UDP messages sent"));
    QCOMPARE(counts, (QStringList{QStringLiteral("UDP messages sent : %1 ").arg(firstReceived),
                                  QStringLiteral("UDP messages sent : 0 ")}));
}

void tst_SvSchedulerThread::runStartRebuildsStaleState_data()
{
    QTest::addColumn<bool>("notify");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("kind");
    QTest::newRow("trigger pending from the last run") << true << true << int(TriggerObject);
    QTest::newRow("curve pending from the last run") << true << true << int(CurveObject);
    QTest::newRow("trigger announced while stopped") << true << false << int(TriggerObject);
    QTest::newRow("curve announced while stopped") << true << false << int(CurveObject);
    QTest::newRow("trigger added unannounced") << false << false << int(TriggerObject);
    QTest::newRow("curve added unannounced") << false << false << int(CurveObject);
}

void tst_SvSchedulerThread::runStartRebuildsStaleState()
{
    QFETCH(bool, notify);
    QFETCH(bool, playing);
    QFETCH(int, kind);

    PlayRig rig;
    rig.scheduler->setStopTime(0.02f);
    // Pending: the addition is flagged while the last run still counts as
    // playing but is past its last merge.
    rig.scheduler->setPlaying(playing);
    if (kind == TriggerObject) {
        addTrigger(rig.score, 1, 0.2f, 0.0f);
        addTrigger(rig.score, 2, 0.7f, 0.0f);
        if (notify)
            rig.scheduler->triggerAdded();
    } else {
        addRamp(rig.score, 0, pt(0, 0), 1.0f);
        if (notify)
            rig.scheduler->curveAdded();
    }
    rig.scheduler->setPlaying(false);

    QVERIFY(rig.scheduler->startPlaying());
    QVERIFY(waitForEnd(*rig.scheduler));
    QCOMPARE(Probe::nbTriggers(*rig.scheduler), int(rig.score.triggerIDs().size()));
    QCOMPARE(Probe::triggerLocks(*rig.scheduler).size(), rig.score.triggerIDs().size());
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0).size(), rig.score.triggerIDs().size());
    QCOMPARE(Probe::nbCurves(*rig.scheduler), int(rig.score.curveIDs().size()));
    QCOMPARE(Probe::scanElapsed(*rig.scheduler).value(0).size(), rig.score.curveIDs().size());
    QVERIFY(!Probe::newTriggerPending(*rig.scheduler));
    QVERIFY(!Probe::newCurvePending(*rig.scheduler));
}

void tst_SvSchedulerThread::additionsMergedWhilePlaying()
{
    PlayRig rig;
    QVERIFY(rig.scheduler->startPlaying());
    {
        SvEditLock lock(*rig.scheduler);
        addTrigger(rig.score, 1, 0.25f, 0.0f, 0, QStringLiteral("127.0.0.1"),
                   rig.receiver.localPort(), 8);
        addTrigger(rig.score, 2, 0.75f, 0.0f, 0, QStringLiteral("127.0.0.1"),
                   rig.receiver.localPort(), 9);
    }
    rig.scheduler->triggerAdded();
    rig.scheduler->triggerAdded();
    {
        SvEditLock lock(*rig.scheduler);
        addRamp(rig.score, 0, pt(0, 0), 1.0f);
    }
    rig.scheduler->curveAdded();
    QTRY_COMPARE(Probe::nbTriggers(*rig.scheduler), 3);
    QTRY_COMPARE(Probe::nbCurves(*rig.scheduler), 1);
    QCOMPARE(Probe::triggerSides(*rig.scheduler).value(0).size(), 3);
    QCOMPARE(Probe::circlesWalk(*rig.scheduler).value(0).size(), 1);

    // All three triggers report once the merge's lock has passed.
    QSet<int> values;
    QDeadlineTimer deadline(5000);
    while (values.size() < 3 && !deadline.hasExpired()) {
        const QByteArray datagram = receive(rig.receiver, 500);
        if (datagram.size() >= 4)
            values.insert(qFromBigEndian<qint32>(datagram.constData() + datagram.size() - 4));
    }
    rig.scheduler->stopAndWait();
    QCOMPARE(values, (QSet<int>{7, 8, 9}));
}

void tst_SvSchedulerThread::circleSeamFiresOncePerLap_data()
{
    QTest::addColumn<float>("initOffset");
    QTest::addColumn<float>("finalOffset");
    // Offsets along the run of the triggers, and how often each fires.
    QTest::addColumn<QList<float>>("triggers");
    QTest::addColumn<QList<int>>("expected");

    // A circle of circumference 1 run at 1 unit/s in steps of 7 ms, about
    // 3.5 laps: the overshoot past the end differs from lap to lap, up to a
    // step. The run's first step has no duration, so the second crosses
    // what lies at the start.
    QTest::newRow("full circle: at the start, just past it, elsewhere")
        << 0.0f << 1.0f << QList<float>{0.0f, 0.0005f, 0.002f, 0.005f, 0.5f, 0.9f}
        << QList<int>{4, 4, 4, 4, 3, 3};
    // A partial arc wraps across the circle: nothing is shared by its ends.
    QTest::newRow("partial arc")
        << 0.1f << 0.8f << QList<float>{0.1f, 0.1005f, 0.102f, 0.105f, 0.5f, 0.75f}
        << QList<int>{5, 5, 5, 5, 5, 5};
}

// A repeating cursor on a whole circle wraps onto the point it has just
// crossed, moved back by its overshoot: what lies there fires once a lap.
void tst_SvSchedulerThread::circleSeamFiresOncePerLap()
{
    QFETCH(float, initOffset);
    QFETCH(float, finalOffset);
    QFETCH(QList<float>, triggers);
    QFETCH(QList<int>, expected);

    // Each step reads the clock twice: 7 ms a step, 500 steps.
    ClockRig rig({3, 4}, 2 * 500);
    SvScore &score = *rig.host.score();
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    const float radius = 1.0f / (2.0f * std::numbers::pi_v<float>);
    SvTraject *circle = addCircle(score, 0, pt(5, 5), radius);
    SvCursor *cursor = addCursor(score, 0, circle, true, RepeatMode, 0.02f, initOffset,
                                 finalOffset == 1.0f ? circle->length() : finalOffset);
    cursor->setOffset(initOffset);
    for (int k = 0; k < triggers.size(); ++k) {
        const float a = triggers[k] * 2.0f * std::numbers::pi_v<float>;
        addTrigger(score, k, 5.0f + radius * std::cos(a), 5.0f + radius * std::sin(a), 0,
                   QStringLiteral("127.0.0.1"), receiver.localPort(), k);
    }
    rig.scheduler->setOSCoutMode(true);
    rig.scheduler->prepare();

    QVERIFY(rig.scheduler->startPlaying());
    QVERIFY(waitForEnd(*rig.scheduler));
    QList<int> counts(triggers.size(), 0);
    for (const QByteArray &datagram : receiveAll(receiver)) {
        QVERIFY(datagram.size() >= 4);
        const int value = qFromBigEndian<qint32>(datagram.constData() + datagram.size() - 4);
        QVERIFY(value >= 0 && value < counts.size());
        ++counts[value];
    }
    QCOMPARE(counts, expected);
}

// Edits from this thread, each under the edit lock, while the score plays:
// additions, removals, geometry, rebuilt splines, settings and a
// configuration series. The thread sanitizer build runs this too.
void tst_SvSchedulerThread::editsWhilePlaying()
{
    PlayRig rig;
    SvScore &score = rig.score;
    const int port = rig.receiver.localPort();
    SvTraject *circle = addCircle(score, 1, pt(5, 5), 2.0f);
    addCursor(score, 1, circle, true, RepeatMode, 1.0f, 0.0f, circle->length())->setSpeedFactor(3.0f);
    addCursor(score, 2, rig.line, false, FwdBckwdMode, 1.0f, 0.0f, 1.0f)->setSpeedFactor(4.0f);
    for (int c = 0; c < 3; ++c) {
        SvCurve *curve = addRamp(score, c, pt(0.2f * float(c), -0.5f), 1.0f, 5, SplinesDraw,
                                 QStringLiteral("127.0.0.1"), port);
        curve->setAngle(90.0f * float(c));
    }
    rig.scheduler->setCirclesAlgo(true, false);
    rig.scheduler->reinit();
    QVERIFY(rig.scheduler->startPlaying());

    QRandomGenerator random(4);
    QElapsedTimer wall;
    wall.start();
    int round = 0;
    int nextTrigger = 10;
    int nextCurve = 10;
    while (wall.elapsed() < 1500) {
        ++round;
        {
            SvEditLock lock(*rig.scheduler);
            addTrigger(score, nextTrigger++, float(random.bounded(100)) / 100.0f, 0.0f, 0,
                       QStringLiteral("127.0.0.1"), port, round);
        }
        rig.scheduler->triggerAdded();
        {
            SvEditLock lock(*rig.scheduler);
            SvCurve *curve = score.curve(round % 3);
            const float top = float(random.bounded(10)) / 10.0f;
            curve->setPoints({SvPoint{0, 0.0f, 0.0f, 0.0f}, SvPoint{1, 0.5f, top, 0.0f},
                              SvPoint{2, 1.0f, 1.0f, 0.0f}});
            curve->setPosition(pt(0.1f * float(round % 5), -0.5f));
            curve->updateBounds(curve->position(), 1.0f);
            SvTrigger *trigger = score.trigger(score.triggerIDs().last());
            trigger->setPosition(pt(0.3f, 0.1f));
            trigger->updateBounds(trigger->position(), 1.0f);
            circle->setLength(10.0f + float(round % 7));
            for (int32_t id : circle->cursorIDs())
                score.cursor(id)->clampOffsets();
        }
        if (round % 10 == 0) {
            {
                SvEditLock lock(*rig.scheduler);
                addRamp(score, nextCurve++, pt(0.5f, 0.0f), 0.5f, 5, SplinesDraw,
                        QStringLiteral("127.0.0.1"), port);
            }
            rig.scheduler->curveAdded();
        }
        if (round % 25 == 0) {
            {
                SvEditLock lock(*rig.scheduler);
                score.removeObject(score.triggerIDs().first(), TriggerObject);
                SvEnv env = score.env();
                env.triggersOSC = QStringLiteral("/edited/%1").arg(round);
                score.setEnv(env);
            }
            rig.scheduler->reinit();
            rig.scheduler->loadArgsFlags();
            rig.scheduler->sendConfiguration();
        }
        if (round % 40 == 0) {
            {
                SvEditLock lock(*rig.scheduler);
                addCursor(score, 3 + round, rig.line, true, SingleMode, 1.0f, 0.0f, 1.0f);
            }
            rig.scheduler->cursorAdded();
        }
        if (round % 7 == 0) {
            // Changes the step caches hold: a scan period, a layer, an
            // activity, a highlight.
            SvEditLock lock(*rig.scheduler);
            score.curve(round % 3)->setSpatialPeriod(1 + round % 9);
            SvTrigger *trigger = score.trigger(score.triggerIDs().first());
            trigger->setLayer(round % 2);
            trigger->setActive(round % 3 != 0);
            trigger->setHighlighted(round % 2 == 0);
        }
        if (round % 30 == 0) {
            // The view's removal: stopped, taken out, caches dropped,
            // rebuilt, played again.
            rig.scheduler->stopAndWait();
            {
                SvEditLock lock(*rig.scheduler);
                score.removeObject(score.triggerIDs().first(), TriggerObject);
                score.removeObject(score.curveIDs().last(), CurveObject);
            }
            rig.scheduler->dropCaches();
            rig.scheduler->reinit();
            QVERIFY(rig.scheduler->startPlaying());
        }
        QVERIFY(rig.scheduler->isPlaying());
        QVERIFY(rig.scheduler->time() >= 0.0f);
        QVERIFY(rig.cursor->offset() >= 0.0f && rig.cursor->offset() <= 1.0f);
        QThread::msleep(2);
    }
    rig.scheduler->stopAndWait();
    QVERIFY(round > 50);

    QCOMPARE(Probe::nbCursors(*rig.scheduler), int(score.cursorIDs().size()));
    QCOMPARE(Probe::nbTriggers(*rig.scheduler), int(score.triggerIDs().size()));
    QCOMPARE(Probe::nbCurves(*rig.scheduler), int(score.curveIDs().size()));
    for (const QList<bool> &row : Probe::triggerSides(*rig.scheduler))
        QCOMPARE(row.size(), score.triggerIDs().size());
    for (const QList<float> &row : Probe::circlesWalk(*rig.scheduler))
        QCOMPARE(row.size(), score.curveIDs().size());
    QVERIFY(rig.drain() > 0);
}

// Saves and tempo changes while runs start and stop, as the view makes them:
// the file is written without the lock, then name, path and tempo are
// stored under it. A run copies the settings at its start and end; the
// thread sanitizer build runs this too.
void tst_SvSchedulerThread::savesAndTempoWhileRunsStartAndStop()
{
    PlayRig rig;
    // The play and stop messages go to 255.255.255.255.
    rig.scheduler->setSendIFmessages(svLoopbackOnly());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SvScore &score = rig.score;
    auto save = [&](const QString &name) {
        if (!score.writeFile(name))
            return false;
        SvEditLock lock(*rig.scheduler);
        score.setFileName(name);
        return true;
    };

    for (int round = 0; round < 40; ++round) {
        const QString name = dir.filePath(QStringLiteral("take-%1").arg(round % 3));
        QVERIFY(rig.scheduler->startPlaying());
        QVERIFY(save(name));
        {
            SvEditLock lock(*rig.scheduler);
            score.setGlobalTempo(1.0f + 0.25f * float(round % 4));
        }
        rig.scheduler->setTempo(score.globalTempo());
        QThread::msleep(round % 3);
        rig.scheduler->stop();
        QVERIFY(save(name));
        QVERIFY(waitForEnd(*rig.scheduler));
    }
    QCOMPARE(score.env().name, QStringLiteral("take-0"));
    QCOMPARE(score.env().path, dir.path() + QLatin1Char('/'));
    QCOMPARE(score.globalTempo(), 1.75f);
    SvStdoutCapture out;
    SvScore loaded(dir.filePath(QStringLiteral("take-0.xml")));
    out.lines();
    QCOMPARE(loaded.env().name, QStringLiteral("take-0"));
    QCOMPARE(loaded.env().globalTempo, 1.75f);
}

void tst_SvSchedulerThread::destructionStopsTheThread()
{
    PlayRig rig;
    QVERIFY(rig.scheduler->startPlaying());
    QThread::msleep(50);
    rig.scheduler.reset();
    QVERIFY(rig.drain() >= 0);
}

QTEST_GUILESS_MAIN(tst_SvSchedulerThread)
#include "tst_SvSchedulerThread.moc"
