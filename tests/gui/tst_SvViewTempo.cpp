/*
 * Follows one number, the tempo, between the speed field, the slider and the current score, and
 * checks how each rounds or limits it. The slider and changeTempo() work in hundredths, so 250
 * stands for 2.5, while the score holds a float. The data tables fix the awkward values, where
 * float precision, limits or unreadable text decide the result. The remaining tests cover who may
 * write the time label and when the play button changes its picture relative to the scheduler's
 * thread.
 */
#include "SvNumbers.h"
#include "SvShellFixture.h"

#include <QApplication>
#include <QTest>

#include <limits>

// Tempo through the speed field, the slider, its page steps and Ctrl+T; the
// time label and the play icon.
class tst_SvViewTempo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void speedField_data();
    void speedField();
    void pageSteps_data();
    void pageSteps();
    void sliderDrag();
    void resetTempo();
    void tabSwitchShowsTheScoresTempo_data();
    void tabSwitchShowsTheScoresTempo();
    void noScoreChangesNothing();
    void timeLabel_data();
    void timeLabel();
    void timeLabelOnlyForTheCurrentView();
    void playIcon();
};

void tst_SvViewTempo::initTestCase()
{
    Q_INIT_RESOURCE(pixmaps);
}

void tst_SvViewTempo::speedField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("tempo");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("slider");

    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    // Input is taken down to the next lower hundredth: 199.9 becomes 199, and -1.5 becomes -2, not
    // -1.
    QTest::newRow("1.999") << "1.999" << 1.99f << "1.99" << 199;
    QTest::newRow("-0.015") << "-0.015" << -0.02f << "-0.02" << -2;
    QTest::newRow("0.005") << "0.005" << 0.0f << "0" << 0;
    // As a float 0.7 is 0.699999988, which times 100 in double is 69.9999988 and drops to 69. A
    // product kept in float would round to 70, so the precision matters. The other "lies below"
    // rows work alike, while 1.1 is stored slightly above its value and stays 110.
    QTest::newRow("0.7 lies below") << "0.7" << 0.69f << "0.69" << 69;
    QTest::newRow("0.29 lies below") << "0.29" << 0.28f << "0.28" << 28;
    QTest::newRow("1.15 lies below") << "1.15" << 1.14f << "1.14" << 114;
    QTest::newRow("2.5") << "2.5" << 2.5f << "2.5" << 250;
    QTest::newRow("1.1") << "1.1" << 1.1f << "1.1" << 110;
    // Only the slider stops at its maximum; the score and the field keep the full 15.
    QTest::newRow("15 beyond the slider") << "15" << 15.0f << "15" << 1000;
    QTest::newRow("3.33 lies below") << "3.33" << 3.32f << "3.32" << 332;
    QTest::newRow("abc") << "abc" << 0.0f << "0" << 0;
    QTest::newRow("empty") << "" << 0.0f << "0" << 0;
    // The hundredths have to fit an int, so the value is held at 2147483647, which is a tempo of
    // 21474836.47 and shows as 2.14748e+07 with six digits.
    QTest::newRow("1e30 clamps") << "1e30" << float(big / 100.0) << "2.14748e+07" << 1000;
    QTest::newRow("-1e30 clamps") << "-1e30" << float(small / 100.0) << "-2.14748e+07" << -1000;
    // Values that are not finite give 0 instead of the limit. 1e39 belongs here too, because it
    // exceeds the largest float, about 3.4e38.
    QTest::newRow("nan") << "nan" << 0.0f << "0" << 0;
    QTest::newRow("inf") << "inf" << 0.0f << "0" << 0;
    QTest::newRow("beyond float") << "1e39" << 0.0f << "0" << 0;
}

void tst_SvViewTempo::speedField()
{
    QFETCH(QString, text);
    QFETCH(float, tempo);
    QFETCH(QString, shown);
    QFETCH(int, slider);

    SvShellFixture f;
    f.newScore();
    f.speedEdit()->setText(text);
    // setText() does not emit editingFinished, so the signal that Enter or a lost focus would send
    // is emitted by hand.
    emit f.speedEdit()->editingFinished();
    QCOMPARE(f.currentView()->score()->globalTempo(), tempo);
    QCOMPARE(f.speedEdit()->text(), shown);
    QCOMPARE(f.slider()->value(), slider);
}

void tst_SvViewTempo::pageSteps_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("slider");

    QTest::newRow("one up") << 1 << "1.1" << 110;
    QTest::newRow("one down") << -1 << "0.9" << 90;
    // The score's tempo gathers float error with each step of 0.1, so nine steps down from 1 leave
    // 0.0999999 and ten a tiny negative rest. The slider moves by whole page steps of 10 and lands
    // on exactly 10 and 0.
    QTest::newRow("ninth down") << -9 << "0.0999999" << 10;
    QTest::newRow("tenth down") << -10 << "-7.30157e-08" << 0;
}

void tst_SvViewTempo::pageSteps()
{
    QFETCH(int, steps);
    QFETCH(QString, shown);
    QFETCH(int, slider);

    SvShellFixture f;
    f.newScore();
    const auto action = steps > 0 ? QAbstractSlider::SliderPageStepAdd
                                  : QAbstractSlider::SliderPageStepSub;
    for (int i = 0; i < std::abs(steps); ++i)
        f.slider()->triggerAction(action);
    QCOMPARE(f.speedEdit()->text(), shown);
    QCOMPARE(f.slider()->value(), slider);
    QCOMPARE(SvNumbers::formatFloat(f.currentView()->score()->globalTempo()), shown);
    QCOMPARE(f.currentView()->scheduler()->isPlaying(), false);
}

void tst_SvViewTempo::sliderDrag()
{
    SvShellFixture f;
    f.newScore();
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.slider()->setFocus();
    f.slider()->setSliderDown(true);
    // QAbstractSlider emits sliderMoved only while the slider is down, so the order of these two
    // calls is what makes this a drag.
    f.slider()->setSliderPosition(250);
    QCOMPARE(f.currentView()->score()->globalTempo(), 2.5f);
    QCOMPARE(f.speedEdit()->text(), QStringLiteral("2.5"));
    QCOMPARE(f.slider()->value(), 250);
    f.slider()->setSliderDown(false);
    QCOMPARE(QApplication::focusWidget(), f.currentView()->widget());

    // Single steps move the slider only.
    f.slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(f.slider()->value(), 251);
    QCOMPARE(f.currentView()->score()->globalTempo(), 2.5f);
}

void tst_SvViewTempo::resetTempo()
{
    SvShellFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QTest::keyClick(f.window.get(), Qt::Key_T, Qt::ControlModifier);
    // With no score the key must leave the field empty instead of writing a 1 into it.
    QVERIFY(f.speedEdit()->text().isEmpty());
    QCOMPARE(f.slider()->value(), 100);

    f.newScore();
    f.window->changeTempo(250);
    QCOMPARE(f.slider()->value(), 250);
    QTest::keyClick(f.window.get(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.currentView()->score()->globalTempo(), 1.0f);
    QCOMPARE(f.currentView()->scheduler()->isPlaying(), false);
    QCOMPARE(f.speedEdit()->text(), QStringLiteral("1"));
    QCOMPARE(f.slider()->value(), 100);
}

void tst_SvViewTempo::tabSwitchShowsTheScoresTempo_data()
{
    QTest::addColumn<float>("tempo");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("slider");

    QTest::newRow("1") << 1.0f << "1" << 100;
    QTest::newRow("1.5") << 1.5f << "1.5" << 150;
    QTest::newRow("-0.25") << -0.25f << "-0.25" << -25;
    // A tempo set directly is not cut to hundredths: the field shows 0.29 while the slider gets 28
    // from 28.9999992. Typing the same text gives 0.28 in speedField().
    QTest::newRow("0.29 truncates") << 0.29f << "0.29" << 28;
}

void tst_SvViewTempo::tabSwitchShowsTheScoresTempo()
{
    QFETCH(float, tempo);
    QFETCH(QString, shown);
    QFETCH(int, slider);

    SvShellFixture f;
    f.newScore();
    f.newScore();
    // View 0 is in the background here, since the second score is current. The field and slider
    // must pick up its tempo on the tab switch, and the last check makes sure that showing it does
    // not write 0.28 back.
    f.view(0)->setTempo(tempo);
    f.window->tabWidget()->setCurrentIndex(0);
    QCOMPARE(f.window->current(), 0);
    QCOMPARE(f.speedEdit()->text(), shown);
    QCOMPARE(f.slider()->value(), slider);
    QCOMPARE(f.view(0)->score()->globalTempo(), tempo);
}

void tst_SvViewTempo::noScoreChangesNothing()
{
    SvShellFixture f;
    f.speedEdit()->setText(QStringLiteral("2"));
    emit f.speedEdit()->editingFinished();
    f.window->changeTempo(300);
    f.slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    f.window->resetTempo();
    f.window->playScore();
    f.window->pauseScore();
    f.window->resetScore();
    f.window->sendConfigOSC();
    f.window->hardOffsetsReset();
    f.window->reGiveHand();
    f.window->updatePlayButton();
    QCOMPARE(f.speedEdit()->text(), QStringLiteral("2"));
    // The step from 100 to 110 is the slider's own page step. Neither changeTempo(300) nor
    // resetTempo() may move it without a score.
    QCOMPARE(f.slider()->value(), 110);
    QVERIFY(f.timeLabel()->text().isEmpty());
}

void tst_SvViewTempo::timeLabel_data()
{
    QTest::addColumn<float>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0.0f << " Time : 000:00:000 ";
    // Minutes, seconds and milliseconds: 65.25 s is 1 min, 5 s and 250 ms. Fractions are cut, so
    // 0.7 as a float gives 699, and minutes grow past three digits at 60000 s.
    QTest::newRow("65.25") << 65.25f << " Time : 001:05:250 ";
    QTest::newRow("0.7 below") << 0.7f << " Time : 000:00:699 ";
    QTest::newRow("3599.5") << 3599.5f << " Time : 059:59:500 ";
    QTest::newRow("60000") << 60000.0f << " Time : 1000:00:000 ";
    // The minutes stop at the largest int, and the smaller parts are then zero.
    QTest::newRow("largest float") << std::numeric_limits<float>::max()
                                   << " Time : 2147483647:00:000 ";
}

void tst_SvViewTempo::timeLabel()
{
    QFETCH(float, seconds);
    QFETCH(QString, text);

    SvShellFixture f;
    f.newScore();
    f.window->updateTimeLabel(f.currentView(), seconds);
    QCOMPARE(f.timeLabel()->text(), text);
}

void tst_SvViewTempo::timeLabelOnlyForTheCurrentView()
{
    SvShellFixture f;
    f.newScore();
    f.newScore();
    f.window->updateTimeLabel(f.view(1), 1.0f);
    const QString shown = f.timeLabel()->text();
    f.window->updateTimeLabel(f.view(0), 7.0f);
    f.window->updateTimeLabel(nullptr, 7.0f);
    QCOMPARE(f.timeLabel()->text(), shown);

    // The refresh tick reaches the label through the timer of the current view.
    QVERIFY(f.view(1)->timerRunning());
    QVERIFY(!f.view(0)->timerRunning());
    // Emptied first, so text appearing again can only come from a tick and not from the earlier
    // direct call.
    f.timeLabel()->clear();
    QTRY_COMPARE(f.timeLabel()->text(), QStringLiteral(" Time : 000:00:000 "));

    // After the last close the index is stale: the tick is ignored.
    SvScoreViewApi *last = f.view(1);
    // Two scores are open, so closing them takes two answers.
    f.prompts.press(QStringLiteral("Don't Save"));
    f.prompts.press(QStringLiteral("Don't Save"));
    f.window->closeAll();
    QVERIFY(f.window->noScore());
    f.window->updateTimeLabel(last, 9.0f);
    QCOMPARE(f.timeLabel()->text(), QStringLiteral(" Time : 000:00:000 "));
}

void tst_SvViewTempo::playIcon()
{
    SvShellFixture f;
    f.window->addScore(QFINDTESTDATA("data/playing.xml"), false);
    SvFakeView *view = f.currentView();
    const QString pause = QStringLiteral(":/pixmaps/pause.png");
    const QString play = QStringLiteral(":/pixmaps/play.png");

    f.window->playScore();
    QVERIFY(view->scheduler()->isPlaying());
    QVERIFY(sameImage(f.playButton()->icon(), pause));

    // Stop shows play at once, before the thread has left its loop.
    f.window->pauseScore();
    QVERIFY(sameImage(f.playButton()->icon(), play));
    // pauseScore() does not wait for the thread, so the test does before playing again.
    view->scheduler()->stopAndWait();

    f.window->playScore();
    QVERIFY(sameImage(f.playButton()->icon(), pause));
    // A run that ends by itself: the next tick mends the icon.
    view->scheduler()->stopAndWait();
    f.window->updateTimeLabel(view, view->scheduler()->time());
    QVERIFY(sameImage(f.playButton()->icon(), play));

    f.window->playScore();
    QVERIFY(sameImage(f.playButton()->icon(), pause));
    f.window->resetScore();
    QVERIFY(sameImage(f.playButton()->icon(), play));
    // Unlike pauseScore(), resetScore() must have the thread stopped by the time it returns.
    QVERIFY(!view->scheduler()->isRunning());
}

QTEST_MAIN(tst_SvViewTempo)
#include "tst_SvViewTempo.moc"
