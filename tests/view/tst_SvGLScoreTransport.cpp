/*
 * Runs a view's playback controls against its real scheduler thread and checks cursor offsets,
 * scheduler time and what the host was told. Most cases start from PlayingScore, whose offsets
 * after a reset are 2 and 8, so movement and return are easy to tell apart. A stop is a request
 * that the thread honours later, so tests wait with QTRY_VERIFY after it; a reset has ended the
 * run by the time it returns, and is checked at once. Other cases cover the refresh tick, which
 * asks for a frame when something has changed, and edits or destruction during a run.
 */
#include "SvRecordingSink.h"
#include "SvTrigger.h"
#include "SvViewFixture.h"

#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>

using namespace SvViewFixture;

namespace {

// A view whose score has a forward cursor on a circle and a backward one on
// a line of length 10, both with initial offset 2, ready to play.
struct PlayingScore {
    // Members are destroyed in reverse order, so the view goes first and its host is still there
    // while it shuts down.
    SvRecordingHost host;
    std::unique_ptr<SvTestView> view;
    SvCursor *onCircle = nullptr;
    SvCursor *onLine = nullptr;

    explicit PlayingScore(float stopTime = 0.0f)
    {
        // The stop time and the OSC mode go both into the score's settings and into the scheduler.
        // The cursors must exist before resetPlayback(), which puts them at their initial offsets.
        view = newView(host, 20, 10);
        SvScore &score = *view->score();
        SvEnv env = score.env();
        env.oscOutMode = false;
        env.stopTime = stopTime;
        score.setEnv(env);
        view->scheduler()->setOSCoutMode(false);
        view->scheduler()->setStopTime(stopTime);
        SvTraject *circle = SvFixture::addCircle(score, 0, SvFixture::pt(5, 5), 1.0f);
        SvTraject *line = SvFixture::addLine(score, 1, SvFixture::pt(0, 0), SvFixture::pt(10, 0));
        // The final offset is the circle's own length, so the cursor may use the whole
        // circumference.
        onCircle = SvFixture::addCursor(score, 0, circle, true, RepeatMode, 0.5f, 2.0f,
                                        circle->length());
        onLine = SvFixture::addCursor(score, 1, line, false, RepeatMode, 0.5f, 2.0f, 10.0f);
        view->loadStatsAndBounds();
        view->resetPlayback();
    }
};

// The midpoint of the bounding box. Widening to double before the sum keeps float rounding out of
// the result, which is compared to within 1e-5.
QPointF centreOf(const SvObject *object)
{
    const SvBounds b = object->boundingBox();
    return QPointF((double(b.topLeft.x) + b.bottomRight.x) / 2.0,
                   (double(b.topLeft.y) + b.bottomRight.y) / 2.0);
}

} // namespace

class tst_SvGLScoreTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playWithoutCursorsRunsTheStopPath();
    void playWhileNotReadyDoesNothing();
    void resetPutsCursorsAtInitialOffsets();
    void placeCursors_data();
    void placeCursors();
    void hardOffsetsResetKeepsPlaying();
    void stopOnlyRequests();
    void refreshWithVisualModeOff();
    void refreshOnlyOnChange();
    void refreshTimerPeriod_data();
    void refreshTimerPeriod();
    void switchCirclesAlgoResetsFirst();
    void setTempo_data();
    void setTempo();
    void playAndResetManyTimes();
    void playAgainAfterTheStopTime();
    void editsWhilePlaying();
    void destroyedWhilePlaying();
};

void tst_SvGLScoreTransport::initTestCase()
{
    SvFixture::noProxy();
}

void tst_SvGLScoreTransport::playWithoutCursorsRunsTheStopPath()
{
    SvRecordingHost host;
    auto view = newView(host);
    view->togglePlayback();
    QVERIFY(!view->isPlaying());
    QVERIFY(!view->scheduler()->isRunning());
    // The stop path updates the play button once although nothing was running.
    QCOMPARE(host.playButtonUpdates, 1);
}

void tst_SvGLScoreTransport::playWhileNotReadyDoesNothing()
{
    PlayingScore s;
    s.view->scheduler()->setReady(false);
    s.view->togglePlayback();
    QVERIFY(!s.view->isPlaying());
    // An unready scheduler makes the toggle return before it touches the button, unlike the case
    // without cursors, where one update is counted.
    QCOMPARE(s.host.playButtonUpdates, 0);
}

void tst_SvGLScoreTransport::resetPutsCursorsAtInitialOffsets()
{
    PlayingScore s;
    QCOMPARE(s.onCircle->offset(), 2.0f);
    // A backward cursor measures its initial offset from the far end: 10 - 2 = 8.
    QCOMPARE(s.onLine->offset(), 8.0f);
    // Offsets and time are moved away from their start values first, so that the reset has
    // something to undo.
    s.onCircle->setOffset(5.0f);
    s.onLine->setOffset(1.0f);
    s.view->scheduler()->setTime(3.0f);
    s.view->resetPlayback();
    QCOMPARE(s.onCircle->offset(), 2.0f);
    QCOMPARE(s.onLine->offset(), 8.0f);
    QCOMPARE(s.view->scheduler()->time(), 0.0f);
    QVERIFY(s.view->scheduler()->isReady());
}

void tst_SvGLScoreTransport::placeCursors_data()
{
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("offset");
    QTest::addColumn<QPointF>("centre");
    // Offsets are distances along the path. On radius 1, a distance of pi/2 is a quarter turn,
    // which from the centre (5, 5) leads to (5, 6); offset 0 lies at (6, 5).
    const float quarter = float(M_PI / 2.0);
    QTest::newRow("quarter of a unit circle") << 1.0f << quarter << QPointF(5.0, 6.0);
    QTest::newRow("start of a unit circle") << 1.0f << 0.0f << QPointF(6.0, 5.0);
    // With radius 0 there is no angle to derive from the offset, so the cursor must fall on the
    // centre with finite coordinates.
    QTest::newRow("circle of length 0") << 0.0f << 1.0f << QPointF(5.0, 5.0);
}

void tst_SvGLScoreTransport::placeCursors()
{
    QFETCH(float, radius);
    QFETCH(float, offset);
    QFETCH(QPointF, centre);
    SvRecordingHost host;
    auto view = newView(host);
    SvScore &score = *view->score();
    SvTraject *circle = SvFixture::addCircle(score, 0, SvFixture::pt(5, 5), radius);
    SvCursor *cursor = SvFixture::addCursor(score, 0, circle, true, RepeatMode, 0.5f, 0.0f, 0.0f);
    cursor->setOffset(offset);
    view->placeCursors();
    const QPointF placed = centreOf(cursor);
    QVERIFY(std::isfinite(placed.x()) && std::isfinite(placed.y()));
    QVERIFY2(std::fabs(placed.x() - centre.x()) < 1e-5 && std::fabs(placed.y() - centre.y()) < 1e-5,
             qPrintable(QStringLiteral("%1 %2").arg(placed.x()).arg(placed.y())));
    const SvBounds b = cursor->boundingBox();
    // The box extends one glyph size to either side of the position.
    QCOMPARE(b.bottomRight.x - b.topLeft.x, 2.0f * view->glyphSize());
}

void tst_SvGLScoreTransport::hardOffsetsResetKeepsPlaying()
{
    PlayingScore s;
    s.onCircle->setOffset(3.0f);
    // The current offset stays at 3, while the initial offset becomes 0 and the final offset the
    // full length of the trajectory, 10 for the line.
    s.view->hardOffsetsReset();
    QCOMPARE(s.onCircle->offset(), 3.0f);
    QCOMPARE(s.onCircle->initOffset(), 0.0f);
    QCOMPARE(s.onLine->finalOffset(), 10.0f);

    s.view->togglePlayback();
    QVERIFY(s.view->isPlaying());
    s.view->hardOffsetsReset();
    QVERIFY(s.view->isPlaying());
    // Not even a stop request may be pending, since a pending one would end the run a moment
    // later.
    QVERIFY(!s.view->scheduler()->isStopRequested());
    s.view->resetPlayback();
    QVERIFY(!s.view->isPlaying());
}

void tst_SvGLScoreTransport::stopOnlyRequests()
{
    PlayingScore s;
    s.view->togglePlayback();
    QCOMPARE(s.host.playButtonUpdates, 1);
    // Time above zero shows that the thread has taken a step. Without this wait the stop could
    // come first and the offset would still be exactly 2.
    QTRY_VERIFY(s.view->scheduler()->time() > 0.0f);
    s.view->stopPlayback();
    QVERIFY(s.view->scheduler()->isStopRequested());
    QTRY_VERIFY(!s.view->isPlaying());
    // Waiting for the thread to end means that the time and offsets read next can no longer
    // change.
    s.view->scheduler()->wait();
    // A pause: the time and the offsets stay where the run left them.
    QVERIFY(s.view->scheduler()->time() > 0.0f);
    QVERIFY(s.onCircle->offset() > 2.0f);
    const float kept = s.onCircle->offset();
    s.view->togglePlayback();
    QVERIFY(s.view->isPlaying());
    s.view->resetPlayback();
    QVERIFY(kept > 2.0f);
}

void tst_SvGLScoreTransport::refreshWithVisualModeOff()
{
    PlayingScore s;
    // With visual mode off, the tick still has to report the time to the host and bring the glyph
    // size in line with the new zoom.
    s.view->switchVisualMode();
    s.view->zoomBy(0.5f);
    s.view->scheduler()->setTime(1.25f);
    s.view->refreshView();
    QCOMPARE(s.host.times, QList<float>{1.25f});
    QCOMPARE(s.host.timeViews.last(), static_cast<SvScoreViewApi *>(s.view.get()));
    QCOMPARE(s.view->glyphSize(), s.view->camera().glyphSizeForZoom());
}

// The tick asks for a frame only when the last one may be out of date.
void tst_SvGLScoreTransport::refreshOnlyOnChange()
{
    PlayingScore s;
    SvTestView &v = *s.view;
    SvRecordingSink sink;
    // One timer tick: the frame counter before and after tells whether refreshView() asked for a
    // frame. If so, the frame is drawn into the sink in place of a real repaint, so that the next
    // tick starts from an up-to-date picture.
    auto tick = [&] {
        const int64_t before = v.framesAsked();
        v.refreshView();
        const bool asked = v.framesAsked() != before;
        if (asked)
            v.drawFrame(sink);
        return asked;
    };
    // The first tick asks because nothing has been drawn yet; with nothing changed, the next two
    // must stay quiet.
    QVERIFY(tick());
    QVERIFY(!tick());
    QVERIFY(!tick());

    // A direct model call, a camera move, a flag, the mouse.
    s.onLine->setOffset(3.0f);
    // The offset was set on the cursor itself, not through the view, so the tick has to notice the
    // change without being told.
    QVERIFY(tick());
    QVERIFY(!tick());
    v.zoomBy(0.5f);
    QVERIFY(tick());
    QVERIFY(!tick());
    v.showHideGrid();
    QVERIFY(tick());
    QVERIFY(!tick());
    SvTrigger *t = v.score()->addTrigger(SvFixture::pt(2, 2), 0, 0, 0, 0, QStringLiteral("t"),
                                         SvColor{0, QColor(1, 2, 3)}, QStringLiteral("127.0.0.1"), 7000, 1);
    QVERIFY(tick());
    t->setHighlighted(true);
    QVERIFY(tick());
    QVERIFY(!tick());

    // Playing: every tick, and one more after the run ends.
    v.togglePlayback();
    QVERIFY(v.isPlaying());
    QVERIFY(tick());
    QVERIFY(tick());
    v.stopPlayback();
    QTRY_VERIFY(!v.scheduler()->isRunning());
    // The thread has ended, but the last drawn frame may predate its final step, so one more frame
    // is due.
    QVERIFY(tick());
    // The run's last positions may still be drawn by a second one.
    tick();
    QVERIFY(!tick());

    // A run that ends before any tick sees it playing still gets its frame.
    v.togglePlayback();
    // No tick falls between start and stop, so a check of isPlaying() in the tick would miss this
    // run altogether.
    v.stopPlayback();
    QTRY_VERIFY(!v.scheduler()->isRunning());
    QVERIFY(tick());
}

void tst_SvGLScoreTransport::refreshTimerPeriod_data()
{
    QTest::addColumn<int>("displayStep");
    QTest::addColumn<int>("interval");
    QTest::newRow("default") << 33 << 33;
    QTest::newRow("10 ms") << 10 << 10;
    QTest::newRow("0 means 33") << 0 << 33;
    QTest::newRow("negative means 33") << -5 << 33;
}

void tst_SvGLScoreTransport::refreshTimerPeriod()
{
    QFETCH(int, displayStep);
    QFETCH(int, interval);
    SvRecordingHost host;
    auto view = newView(host);
    SvEnv env = view->score()->env();
    env.displayStep = displayStep;
    // The period is set before the timer starts, as startRefreshTimer() is what applies it.
    view->score()->setEnv(env);
    view->startRefreshTimer();
    QVERIFY(view->refreshTimer()->isActive());
    QCOMPARE(view->refreshTimer()->interval(), interval);
    // An entry in the host's times shows that the timer really fires and reaches refreshView().
    QTRY_VERIFY(!host.times.isEmpty());
    view->stopRefreshTimer();
    QVERIFY(!view->refreshTimer()->isActive());
}

void tst_SvGLScoreTransport::switchCirclesAlgoResetsFirst()
{
    PlayingScore s;
    s.view->togglePlayback();
    // The cursor has to leave 2 first, or finding it at 2 afterwards would not prove a reset.
    QTRY_VERIFY(s.onCircle->offset() != 2.0f);
    s.view->switchCirclesAlgo();
    QVERIFY(!s.view->isPlaying());
    QVERIFY(!s.view->scheduler()->isRunning());
    QCOMPARE(s.onCircle->offset(), 2.0f);
    QCOMPARE(s.onLine->offset(), 8.0f);
    QVERIFY(s.view->circlesAlgo());
    // One switch changes the drawing and the algorithm together, and the scheduler, the host's
    // check marks and the score's settings must all agree with it.
    QCOMPARE(s.view->circlesDraw(), s.view->circlesAlgo());
    QVERIFY(SvSchedulerProbe::circlesAlgo(*s.view->scheduler()));
    QVERIFY(s.host.checks.last()[SvCheck::CirclesDraw]);
    QVERIFY(s.host.checks.last()[SvCheck::CirclesAlgo]);
    QVERIFY(s.view->score()->env().circlesAlgo);
    s.view->switchCirclesAlgo();
    QVERIFY(!s.view->circlesDraw());
}

void tst_SvGLScoreTransport::setTempo_data()
{
    QTest::addColumn<float>("tempo");
    QTest::addColumn<float>("kept");
    QTest::newRow("2") << 2.0f << 2.0f;
    QTest::newRow("negative runs backwards") << -1.5f << -1.5f;
    // A value that is not finite leaves the previous tempo, 1, in place; a negative one is
    // accepted.
    QTest::newRow("NaN is ignored") << std::numeric_limits<float>::quiet_NaN() << 1.0f;
    QTest::newRow("infinity is ignored") << std::numeric_limits<float>::infinity() << 1.0f;
}

void tst_SvGLScoreTransport::setTempo()
{
    QFETCH(float, tempo);
    QFETCH(float, kept);
    SvRecordingHost host;
    auto view = newView(host);
    view->setTempo(tempo);
    QCOMPARE(view->score()->globalTempo(), kept);
    // The score and the scheduler must end up with the same tempo, so both are read.
    QCOMPARE(SvSchedulerProbe::tempo(*view->scheduler()), kept);
}

void tst_SvGLScoreTransport::playAndResetManyTimes()
{
    PlayingScore s;
    for (int i = 0; i < 60; ++i) {
        s.view->togglePlayback();
        QVERIFY(s.view->isPlaying());
        // Some rounds reset before the first step, some after a few.
        if (i % 3 != 0)
            QTest::qWait(i % 7);
        s.view->resetPlayback();
        // Plain checks without waiting: the run must be over when resetPlayback() returns.
        QVERIFY(!s.view->isPlaying());
        QCOMPARE(s.onCircle->offset(), 2.0f);
        QCOMPARE(s.onLine->offset(), 8.0f);
        QCOMPARE(s.view->scheduler()->time(), 0.0f);
    }
}

void tst_SvGLScoreTransport::playAgainAfterTheStopTime()
{
    PlayingScore s(0.05f);
    s.view->togglePlayback();
    QVERIFY(s.view->isPlaying());
    QTRY_VERIFY(!s.view->isPlaying());
    // Right after the run left its loop.
    s.view->resetPlayback();
    // The reset has set the time back to 0. Without it the second run would begin at a time
    // already past its end.
    s.view->togglePlayback();
    QVERIFY(s.view->isPlaying());
    QTRY_VERIFY(!s.view->isPlaying());
    // The time advances in steps, so it may pass the stop time a little before the run ends.
    QVERIFY(s.view->scheduler()->time() >= 0.05f);
}

void tst_SvGLScoreTransport::editsWhilePlaying()
{
    PlayingScore s;
    s.view->setContextCursor(s.onLine);
    const std::vector<SvTimeState> states(2);
    s.view->togglePlayback();
    QVERIFY(s.view->isPlaying());
    // The loop runs an even number of times, so each mode toggled once per round ends where it
    // began. The tempo cycles from 1.0 to 1.4 and the zoom alternates between growing and
    // shrinking.
    for (int i = 0; i < 200; ++i) {
        s.view->setTempo(1.0f + float(i % 5) / 10.0f);
        s.view->switchOSCoutMode();
        s.view->switchMoveCursors();
        s.view->showHideGrid();
        s.view->placeCursors();
        s.view->zoomKeepCenter(i % 2 ? 0.95f : 1.05f);
        s.view->refreshView();
        s.view->assignTimeline(states.data(), int(states.size()), i % 2 == 0);
        if (i % 50 == 0)
            s.view->hardOffsetsReset();
        // A short wait every twentieth round lets the thread step between the edits.
        if (i % 20 == 0)
            QTest::qWait(1);
    }
    QVERIFY(s.view->isPlaying());
    s.view->resetPlayback();
    QVERIFY(!s.view->isPlaying());
    // hardOffsetsReset() has made the initial offset 0, so the backward cursor now restarts at 10
    // - 0 = 10 and not at 8.
    QCOMPARE(s.onLine->offset(), 10.0f);
}

void tst_SvGLScoreTransport::destroyedWhilePlaying()
{
    PlayingScore s;
    s.view->togglePlayback();
    // Waiting for a step makes sure the thread is at work when the view is destroyed.
    QTRY_VERIFY(s.view->scheduler()->time() > 0.0f);
    // Nothing is checked afterwards: the test passes if destruction ends the thread and returns,
    // without a crash or a hang.
    s.view.reset();
}

QTEST_MAIN(tst_SvGLScoreTransport)
#include "tst_SvGLScoreTransport.moc"
