/*
 * Handles tempo, playback, the clock and the small status labels for the current view. Tempo is a
 * float in the view, text in the edit and hundredths on the slider, and the slots here keep these
 * in step. The play button is drawn from the scheduler's state, with pauseShown recording which
 * icon is up so that clock ticks can correct it.
 */
#include "SvView.h"

#include "SvNumbers.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreViewApi.h"
#include "SvTabs.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <cmath>

// inTempo is in hundredths: 150 sets a tempo of 1.5.
void SvView::changeTempo(int inTempo)
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    const double tempo = inTempo / 100.0;
    view->setTempo(float(tempo));
    view->widget()->setFocus(Qt::OtherFocusReason);
    speedEdit->setText(SvNumbers::formatDouble(tempo));
    // Qt holds the knob to the slider's range, while the view and the edit keep the tempo as
    // given.
    speedSlider->setValue(inTempo);
}

// Rounds down to hundredths: a typed 1.239 becomes 123, and changeTempo writes 1.23 back to the
// edit.
void SvView::setTbTempo()
{
    const float value = SvNumbers::toFloat(speedEdit->text());
    changeTempo(SvNumbers::hundredths(value, SvNumbers::Rounding::Floor));
}

// Here inTempo is a QAbstractSlider action code, not a tempo. A page step moves the score's own
// tempo by 0.1, from 1.0 to 1.1 for example; other actions only return the focus.
void SvView::changeTempoTrigg(int inTempo)
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    if (inTempo == QAbstractSlider::SliderPageStepAdd
        || inTempo == QAbstractSlider::SliderPageStepSub) {
        const double step = inTempo == QAbstractSlider::SliderPageStepAdd ? 0.1 : -0.1;
        const float tempo = float(double(view->score()->globalTempo()) + step);
        view->setTempo(tempo);
        speedEdit->setText(SvNumbers::formatFloat(tempo));
    }
    view->widget()->setFocus(Qt::OtherFocusReason);
}

void SvView::reGiveHand()
{
    if (noScoreOpen)
        return;
    // Taken from the tab bar first, so that the focus goes by the tab now shown.
    currentIndex = tabs->currentIndex();
    focusCurrentView();
}

void SvView::resetTempo()
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    view->setTempo(1.0f);
    view->widget()->setFocus(Qt::OtherFocusReason);
    speedEdit->setText(QStringLiteral("1"));
    speedSlider->setValue(100);
}

// Leaves the icon alone; updateTimeLabel changes it on a tick that finds the playing state
// different from pauseShown.
void SvView::playScore()
{
    if (SvScoreViewApi *view = currentView())
        view->togglePlayback();
}

void SvView::pauseScore()
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    view->stopPlayback();
    // Right even before the thread has ended, because currentIsPlaying already counts a stop
    // request as stopped.
    updatePlayButton();
}

void SvView::resetScore()
{
    SvScoreViewApi *view = currentView();
    if (!view)
        return;
    view->resetPlayback();
    updatePlayButton();
}

void SvView::sendConfigOSC()
{
    if (SvScoreViewApi *view = currentView())
        view->sendConfiguration();
}

void SvView::hardOffsetsReset()
{
    if (SvScoreViewApi *view = currentView())
        view->hardOffsetsReset();
}

bool SvView::currentIsPlaying() const
{
    // A stop request counts as stopped at once, though the thread leaves its
    // loop only at its next step.
    const SvScoreViewApi *view = currentView();
    if (!view)
        return false;
    const SvScheduler *scheduler = view->scheduler();
    return scheduler->isPlaying() && !scheduler->isStopRequested();
}

// Icon and pauseShown must change together, since updateTimeLabel compares the flag and not the
// icon.
void SvView::showPlayIcon(bool playing)
{
    playButton->setIcon(playing ? pauseIcon : playIcon);
    pauseShown = playing;
}

void SvView::updatePlayButton()
{
    if (noScoreOpen)
        return;
    showPlayIcon(currentIsPlaying());
}

void SvView::updateTimeLabel(SvScoreViewApi *view, float seconds)
{
    // Ticks from views in other tabs are dropped, or they would overwrite the current view's time.
    if (!view || view != currentView())
        return;
    // The tick also mends an icon left stale by a run that ended by itself.
    const bool playing = currentIsPlaying();
    if (playing != pauseShown)
        showPlayIcon(playing);

    // 75.25 seconds gives 1 minute, 15 seconds and 250 milliseconds, shown as 001:15:250.
    const double t = seconds;
    const double minutes = std::floor(t / 60.0);
    const double secs = std::floor(t - minutes * 60.0);
    const double millis = std::floor((t - minutes * 60.0 - secs) * 1000.0);
    timeMinutes = SvNumbers::clampToInt(minutes);
    timeSeconds = SvNumbers::clampToInt(secs);
    timeMillis = SvNumbers::clampToInt(millis);
    const QString text = QStringLiteral(" Time : %1:%2:%3 ")
                             .arg(timeMinutes, 3, 10, QLatin1Char('0'))
                             .arg(timeSeconds, 2, 10, QLatin1Char('0'))
                             .arg(timeMillis, 3, 10, QLatin1Char('0'));
    if (timeLabel->text() != text)
        timeLabel->setText(text);
}

void SvView::setCPUlight(bool on)
{
    // Skips repeated calls, so cpuLightOn must match the icon on show.
    if (on == cpuLightOn)
        return;
    cpuButton->setIcon(on ? cpuOnIcon : cpuOffIcon);
    cpuLightOn = on;
}

void SvView::setStepLabel(int milliseconds)
{
    stepLabel->setText(tr("%1 ms").arg(milliseconds));
}

void SvView::setInfoLabel(const QString &text)
{
    infoLabel->setText(text);
}
