/*
 * Edits a score while its playback thread runs and checks from the log of row changes whether the
 * thread was still running at each one. PlayingScene builds the view, its recording host and an
 * SvRecordingRows, whose calls and running lists are read side by side: entry i of running belongs
 * to entry i of calls. The single tests call playingStep first, make one edit, then compare the
 * log, the play button count and the scheduler's cursor count. The stress test repeats mixed edits
 * and checks the whole log at the end.
 */
#include "SvEditFixture.h"
#include "SvGlobalDialogs.h"
#include "SvGroupDialogs.h"
#include "SvViewEvents.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Removals, creations and pastes of a playing score with its real playback
// thread: tables change only once the thread has ended. Also run under
// ThreadSanitizer.

using namespace SvViewFixture;
using namespace SvEditFixture;

namespace {

// A circle with two cursors, a line with one, curves and triggers; OSC
// output off, a 2 ms step.
struct PlayingScene {
    SvRecordingHost host;
    std::unique_ptr<SvTestView> view;
    std::unique_ptr<SvRecordingRows> rows;
    // These point at objects of the score, so a pointer must not be used once its object has been
    // removed.
    SvTraject *circle = nullptr;
    SvTraject *line = nullptr;
    SvCurve *curve = nullptr;

    PlayingScene()
    {
        view = newSizedView(host);
        rows = std::make_unique<SvRecordingRows>(view->scheduler());
        const PlayingBase base = addPlayingBase(*view);
        circle = base.circle;
        line = base.line;
        SvScore &s = *view->score();
        // curve is overwritten on each pass and ends as the last of the four ramps.
        for (int i = 0; i < 4; ++i)
            curve = SvFixture::addRamp(s, i, SvFixture::pt(float(i), 3), 4.0f);
        for (int i = 0; i < 20; ++i)
            SvFixture::addTrigger(s, i, float(i % 10), 0.5f);
        for (int32_t id : s.curveIDs())
            s.curve(id)->setGroupID(0);
        for (int32_t id : s.triggerIDs())
            s.trigger(id)->setGroupID(0);
        s.updateNextIDs();
        view->loadStatsAndBounds();
        // Attached once the scene is built, because the tests compare calls from its very first
        // entry.
        view->setObjectRows(rows.get());
        view->resetPlayback();
    }

    // The toggle would stop a score that is already playing, hence the test first.
    void play()
    {
        if (!view->isPlaying())
            view->togglePlayback();
    }

    // Waits up to five seconds for the scheduler's time to move past the value read after
    // starting. That shows the thread has really taken a step, so the edit that follows meets it
    // at work.
    bool playingStep()
    {
        play();
        const float t = view->scheduler()->time();
        return QTest::qWaitFor([&] { return view->scheduler()->time() > t; }, 5000)
               && view->scheduler()->isRunning();
    }

    void markParent(float x, float y, SvTraject *traject)
    {
        select(*view, traject);
        SvViewEvents::mouse(*view, QEvent::MouseButtonDblClick,
                            SvViewEvents::pixelOf(*view, x, y), Qt::LeftButton, Qt::LeftButton);
    }
};

} // namespace

class tst_SvGLScoreEditPlaying : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installQuietShows(); }
    void removalWaitsForTheThread();
    void creationWaitsForTheThread();
    void pasteWaitsForTheThread();
    void stress();
};

void tst_SvGLScoreEditPlaying::removalWaitsForTheThread()
{
    PlayingScene s;
    QVERIFY(s.playingStep());
    // Taken after playback has started, so that only the update caused by the removal is counted.
    const int buttons = s.host.playButtonUpdates;
    s.view->removeObject(s.circle);
    QVERIFY(!s.view->isPlaying());
    // The circle's two cursors go before the circle itself, so no cursor row is left without its
    // trajectory. Of the three cursors, the one on the line remains.
    QCOMPARE(s.rows->calls,
             (QStringList{"remove 2 0", "remove 2 1", "remove 1 0", "titles"}));
    QCOMPARE(s.rows->running, QList<bool>(4, false));
    QCOMPARE(s.host.playButtonUpdates, buttons + 1);
    QCOMPARE(SvSchedulerProbe::nbCursors(*s.view->scheduler()), 1);

    // Stopped already: the button is left alone.
    s.view->removeObject(s.curve);
    QCOMPARE(s.host.playButtonUpdates, buttons + 1);

    // Playing again after the removal.
    QVERIFY(s.playingStep());
    s.view->stopPlaybackAndWait();
    QVERIFY(!s.view->scheduler()->isRunning());
}

void tst_SvGLScoreEditPlaying::creationWaitsForTheThread()
{
#if defined(__SANITIZE_THREAD__)
    // The double click shows the object editor, and the first window shown
    // starts Qt's pooled GUI threads, whose reports lie wholly inside Qt.
    QSKIP("shows a window: not under ThreadSanitizer");
#endif
    PlayingScene s;
    // The parent is marked before playback starts, and the new cursor is added to it while the
    // score plays.
    s.markParent(5, 0, s.line);
    QVERIFY(s.view->cursorParentMarked());
    QVERIFY(s.playingStep());
    const int buttons = s.host.playButtonUpdates;
    s.view->addCursorFromEditor(SvFixture::pt(0, 0), 9, 0, 0, 0, QStringLiteral("new"),
                                SvFixture::white, true, RepeatMode, 1.0f, 0.5f, 0.0f, 10.0f);
    QCOMPARE(s.rows->calls, QStringList{"add 2 9"});
    QCOMPARE(s.rows->running, QList<bool>{false});
    QCOMPARE(s.host.playButtonUpdates, buttons + 1);
    QVERIFY(s.playingStep());
    QCOMPARE(SvSchedulerProbe::nbCursors(*s.view->scheduler()), 4);
}

void tst_SvGLScoreEditPlaying::pasteWaitsForTheThread()
{
    PlayingScene s;
    SvViewEvents::hover(*s.view, 12.0f, 6.0f);
    QVERIFY(s.playingStep());
    const int buttons = s.host.playButtonUpdates;
    auto action = actionFor(s.circle);
    s.view->pasteTraject(action.get());
    // Ids continue after those in use: trajectories 0 and 1 give 2, cursors 0 to 2 give 3 and 4,
    // which makes five cursors in all.
    QCOMPARE(s.rows->calls, (QStringList{"add 1 2", "add 2 3", "add 2 4"}));
    // The trajectory may go in while playing, under the lock; its cursors not.
    QCOMPARE(s.rows->running.mid(1), (QList<bool>{false, false}));
    QCOMPARE(s.host.playButtonUpdates, buttons + 1);
    QCOMPARE(SvSchedulerProbe::nbCursors(*s.view->scheduler()), 5);
}

void tst_SvGLScoreEditPlaying::stress()
{
    // The three dialogs stay open and are applied again on each pass. Since edits may stop
    // playback, play() is called again between them.
    PlayingScene s;
    SvViewEvents::hover(*s.view, 8.0f, 4.0f);
    s.view->translateGroup();
    auto *move = newest<SvTranslateGroupDialog>(*s.view);
    move->axisEdit[0]->setText(QStringLiteral("0.01"));
    s.view->changeGlobalCurvesBounds();
    auto *bounds = newest<SvCurvesBoundsDialog>(*s.view);
    bounds->boxes.rescale->setChecked(true);
    bounds->boxes.moveObject->setChecked(true);
    s.view->changeGlobalIPandPort();
    auto *ip = newest<SvIPPortDialog>(*s.view);
    ip->hostEdit->setText(QStringLiteral("127.0.0.1"));

    for (int i = 0; i < 150; ++i) {
        s.play();
        move->applyButton()->click();
        // The minimum runs from 0 to 6 and the maximum from 10 down to 6, so they never cross but
        // can meet: i = 34 gives 6 for both.
        bounds->minEdit->setText(QString::number(i % 7));
        bounds->maxEdit->setText(QString::number(10 - i % 5));
        bounds->applyButton()->click();
        ip->portEdit->setText(QString::number(9000 + i));
        ip->applyButton()->click();
        auto curveAction = actionFor(s.view->score()->curve(s.view->score()->curveIDs().first()));
        s.view->pasteCurve(curveAction.get());
        s.play();
        const QList<int32_t> triggers = s.view->score()->triggerIDs();
        // One trigger goes per pass, so the 20 are used up after 20 passes and the list is empty
        // from then on.
        if (!triggers.isEmpty())
            s.view->removeObject(s.view->score()->trigger(triggers.first()));
        s.play();
        if (i % 15 == 0) {
            auto trajectAction = actionFor(s.circle);
            s.view->pasteTraject(trajectAction.get());
        }
        // Six removals against 150 pastes, so the curve list does not run empty and first() and
        // last() have something to return.
        if (i % 25 == 24) {
            const QList<int32_t> curves = s.view->score()->curveIDs();
            s.view->removeObject(s.view->score()->curve(curves.last()));
        }
        if (i % 10 == 0)
            QTest::qWait(3);
    }
    // Only removals and added cursors must find the thread stopped; other additions are allowed
    // while it runs.
    for (int i = 0; i < s.rows->calls.size(); ++i) {
        if (s.rows->calls[i].startsWith(QLatin1String("remove"))
            || s.rows->calls[i].startsWith(QLatin1String("add 2")))
            QVERIFY2(!s.rows->running[i], qPrintable(s.rows->calls[i]));
    }
    QVERIFY(s.playingStep());
    s.view->stopPlaybackAndWait();
    QCOMPARE(s.view->nbTriggers(), 0);
    // Passes 0, 15, up to 135 paste the circle, ten times with two cursors each, on top of the
    // first three: 23.
    QCOMPARE(s.view->nbCursors(), 3 + 2 * 10);
}

QTEST_MAIN(tst_SvGLScoreEditPlaying)
#include "tst_SvGLScoreEditPlaying.moc"
