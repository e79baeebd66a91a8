/*
 * Stands in for the GL score view so that the main window can be driven without a graphics
 * context. Calls from the window arrive through the view interface: transport and tempo reach the
 * real scheduler, saving reaches the real score, display switches change the flags, and many
 * dialog requests leave only a log entry. Results go back through the host, which gets the flags
 * after each switch and the time on each timer tick. The static lists outlive the single views, so
 * tests can still read a view's log after its destruction, and they keep their content until a
 * test clears them.
 */
#pragma once

#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreViewApi.h"
#include "SvViewHost.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// A score view without GL for the shell's tests: a plain widget over a real
// score and a real scheduler, with the flags, transport, timer and saving the
// main window relies on. It logs what the window asks of it.
class SvFakeView : public QWidget, public SvScoreViewApi
{
public:
    // Answers the save-as dialog: a file name, or empty for "cancelled".
    static inline std::function<QString(SvFakeView *)> saveAsAnswer;
    // Every fake view built since the last clear, in order; a destroyed one
    // leaves it.
    static inline QList<SvFakeView *> built;
    // The log of each destroyed view, in order of destruction, ending in
    // "destroyed:running" or "destroyed:finished" for its playback thread.
    static inline QList<QStringList> endLogs;

    // The host is kept as a plain pointer and used from the constructor on, so it has to outlive
    // the view's use of it. The last parameter is ignored.
    SvFakeView(SvViewHost *host, const QString &name, int length, int height, bool useGivenBounds);
    ~SvFakeView() override;

    // A subclass may answer another score here, but the view's own saving, tempo and workspace
    // size keep using m_score directly.
    SvScore *score() const override { return m_score.get(); }
    QWidget *widget() override { return this; }
    SvScheduler *scheduler() const override { return m_scheduler.get(); }
    SvControlCenter *controlCenter() const override { return nullptr; }
    SvObject *selectedObject() const override { return nullptr; }
    SvPoint mousePosition() const override { return {}; }
    bool isPlaying() const override { return m_scheduler->isPlaying(); }
    int zoomPercent() const override { return zoom; }
    float glyphSize() const override { return 1.0f; }
    float gridStep() const override { return 1.0f; }
    int32_t gridStepHundredths() const override { return 100; }
    bool autoGridStep() const override { return flags[SvCheck::AutoGridStep]; }
    // Read from the score's settings at each call, so a changed size shows up without any update
    // of the view.
    int32_t workspaceLength() const override { return m_score->env().length; }
    int32_t workspaceHeight() const override { return m_score->env().height; }
    float gridOpacity() const override { return 0.3f; }
    float cursorZonesOpacity() const override { return 0.2f; }
    void setGridOpacity(float) override {}
    void setCursorZonesOpacity(float) override {}

    void loadStatsAndBounds() override { log << QStringLiteral("loadStatsAndBounds"); }
    void storeViewState() override {}
    // Sends the whole set of flags, not just the changed one. The constructor calls it too, before
    // the view is entered in the built list, so the host can be reached while construction is
    // still under way.
    void updateViewMenus() override { m_host->updateChecks(flags); }
    void loadColors() override {}

    void placeCursors() override {}
    void togglePlayback() override;
    void stopPlayback() override;
    // Leaves the scheduler prepared again but not playing; starting takes a further
    // togglePlayback().
    void resetPlayback() override;
    void hardOffsetsReset() override { log << QStringLiteral("hardOffsetsReset"); }
    // Sets the tempo in both score and scheduler, so that the saved value and the played one
    // agree. Nothing is logged.
    void setTempo(float tempo) override;
    void sendConfiguration() override { log << QStringLiteral("sendConfiguration"); }
    void startRefreshTimer() override;
    void stopRefreshTimer() override { m_timer->stop(); }
    void refreshView() override;

    void fitWorkspace() override { log << QStringLiteral("fitWorkspace"); }
    void resetViewToWidget() override {}
    void setAntialiasing(bool on) override { antialiased = on; }
    // Pulls the setting from the host, whereas setAntialiasing() is handed it; both end in the
    // same field for tests to read.
    void applyAntialiasing() override { antialiased = m_host->antialiasing(); }
    void toggle2D3D() override { flip(SvCheck::Is3D); }

    void setOSCinListening(bool on) override;

    // Returns whether a file was written. A score that has no file yet goes through saveAs(), so
    // the log then shows "save" followed by "saveAs".
    bool save() override;
    bool saveAs() override;

    void switchSnapToGrid() override { flip(SvCheck::SnapGrid); }
    void showHideScreenInfos() override { flip(SvCheck::DisplayOn); }
    void showHideCrosses() override { flip(SvCheck::CrossesDraw); }
    void showHideCurvesRect() override { flip(SvCheck::RectDraw); }
    void showHideCurvesCircles() override { flip(SvCheck::CirclesDraw); }
    void showHideScore() override { flip(SvCheck::ScoreDraw); }
    void showHideGrid() override { flip(SvCheck::ShowGrid); }
    void showHideCursorsArea() override { flip(SvCheck::ShowCursorsArea); }
    void showHideTriggers() override { flip(SvCheck::ShowTriggers); }
    void showHideCurves() override { flip(SvCheck::ShowCurves); }
    void showHideCursors() override { flip(SvCheck::ShowCursors); }
    void showHideTrajects() override { flip(SvCheck::ShowTrajects); }
    void switchVisualMode() override { flip(SvCheck::VisualMode); }
    void switchOSCoutMode() override { flip(SvCheck::OscOutMode); }
    void switchBroadcastMode() override { flip(SvCheck::BroadcastMode); }
    void switchMoveCursors() override { flip(SvCheck::MoveCursors); }
    void switchSendIFmessages() override { flip(SvCheck::SendIFmessages); }
    // Flips the flag first and then passes its new value to setOSCinListening(), so the log shows
    // the flip entry before "oscOn" or "oscOff".
    void switchOSCinMode() override;
    void switchAutoGridStep() override { flip(SvCheck::AutoGridStep); }
    // Resets playback before changing the flags and leaves no flip entry; the log shows
    // "resetPlayback" instead.
    void switchCirclesAlgo() override;

    // Editing calls do nothing here; a test that needs the score to change overrides them in a
    // subclass.
    void removeObject(SvObject *) override {}
    void addTrigger(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &, SvColor,
                    const QString &, int32_t, int32_t) override {}
    void addTraject(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &, SvColor, int,
                    int, float) override {}
    void assignTimeline(const SvTimeState *, int, bool) override {}
    void openControl() override { log << QStringLiteral("openControl"); }
    void openEditor() override { log << QStringLiteral("openEditor"); }
    void changePlaybackTime() override { log << QStringLiteral("changePlaybackTime"); }
    void changeGlobalIPandPort() override { log << QStringLiteral("changeGlobalIPandPort"); }
    void changeGlobalSpatialPeriod() override { log << QStringLiteral("changeGlobalSpatialPeriod"); }
    void changeGlobalCurvesBounds() override { log << QStringLiteral("changeGlobalCurvesBounds"); }
    void changeGlobalCurvesFlatten() override { log << QStringLiteral("changeGlobalCurvesFlatten"); }
    void changeGlobalCursorFinished() override { log << QStringLiteral("changeGlobalCursorFinished"); }
    void changeGridStep() override { log << QStringLiteral("changeGridStep"); }
    void changeDisplay() override {}

    bool timerRunning() const { return m_timer->isActive(); }
    // The file the last successful save wrote, or the one it came from.
    QString fileName;
    // True until the score has a file, either the one it was loaded from or the first one written
    // by saveAs().
    bool neverSaved = true;
    bool oscListening = false;
    bool antialiased = false;
    // Shown in the window title at construction, as "85 %", and returned by zoomPercent().
    int zoom = 85;
    SvViewChecks flags{};
    QStringList log;

private:
    // Inverts one flag, logs "flip" with the index number and sends all flags to the host. The
    // score's own settings stay as they were.
    void flip(SvCheck::Index index);

    SvViewHost *m_host;
    std::unique_ptr<SvScore> m_score;
    // Declared after the score, so it would be destroyed first in any case; the destructor still
    // stops and releases it explicitly while the score exists.
    std::unique_ptr<SvScheduler> m_scheduler;
    // A child of this widget, which deletes it, so there is no release in the destructor.
    QTimer *m_timer;
};
