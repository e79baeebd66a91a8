#pragma once

#include "SvScoreHost.h"
#include "SvTimeState.h"
#include "SvTypes.h"

#include <QString>

#include <cstdint>

class QWidget;
class SvControlCenter;
class SvObject;
class SvScheduler;

// The score view as the main window, the clipboard and the score settings
// dialog see it: one open score with its scheduler, its flags and its
// commands. SvGLScore implements it; shell tests use fakes. GUI thread only.
class SvScoreViewApi : public SvScoreHost
{
public:
    ~SvScoreViewApi() override;

    // The tab page.
    virtual QWidget *widget() = 0;

    // Never null for a constructed view, the same for the view's whole life.
    virtual SvScheduler *scheduler() const = 0;
    virtual SvControlCenter *controlCenter() const = 0;

    virtual SvObject *selectedObject() const = 0;
    // The last mouse position over the view, in score coordinates.
    virtual SvPoint mousePosition() const = 0;
    virtual bool isPlaying() const = 0;
    // floor(zoom * 100 / 0.2); 85 for a new view.
    virtual int zoomPercent() const = 0;

    virtual float glyphSize() const = 0;
    virtual float gridStep() const = 0;
    virtual int32_t gridStepHundredths() const = 0;
    virtual bool autoGridStep() const = 0;
    virtual int32_t workspaceLength() const = 0;
    virtual int32_t workspaceHeight() const = 0;
    virtual float gridOpacity() const = 0;
    virtual float cursorZonesOpacity() const = 0;
    virtual void setGridOpacity(float opacity) = 0;
    virtual void setCursorZonesOpacity(float opacity) = 0;

    virtual void loadStatsAndBounds() = 0;
    virtual void storeViewState() = 0;
    virtual void updateViewMenus() = 0;
    virtual void loadColors() = 0;

    // Transport.
    virtual void placeCursors() = 0;
    virtual void togglePlayback() = 0;
    virtual void stopPlayback() = 0;
    virtual void resetPlayback() = 0;
    // Stops playback, waits until the playback thread has ended, places the
    // cursors: what a structural change goes after. Never under the edit lock.
    virtual void stopPlaybackAndWait();
    virtual void hardOffsetsReset() = 0;
    virtual void setTempo(float tempo) = 0;
    virtual void sendConfiguration() = 0;
    virtual void startRefreshTimer() = 0;
    virtual void stopRefreshTimer() = 0;
    virtual void refreshView() = 0;

    // Camera and GL state.
    virtual void fitWorkspace() = 0;
    virtual void resetViewToWidget() = 0;
    virtual void setAntialiasing(bool on) = 0;
    virtual void applyAntialiasing() = 0;
    virtual void toggle2D3D() = 0;

    // OSC input socket of this view.
    virtual void setOSCinListening(bool on) = 0;

    // Saving: false when nothing was written (cancelled or failed).
    virtual bool save() = 0;
    virtual bool saveAs() = 0;

    // Display and mode toggles: each flips one flag, applies it, stores the
    // view state and updates the main window's marks.
    virtual void switchSnapToGrid() = 0;
    virtual void showHideScreenInfos() = 0;
    virtual void showHideCrosses() = 0;
    virtual void showHideCurvesRect() = 0;
    virtual void showHideCurvesCircles() = 0;
    virtual void showHideScore() = 0;
    virtual void showHideGrid() = 0;
    virtual void showHideCursorsArea() = 0;
    virtual void showHideTriggers() = 0;
    virtual void showHideCurves() = 0;
    virtual void showHideCursors() = 0;
    virtual void showHideTrajects() = 0;
    virtual void switchVisualMode() = 0;
    virtual void switchOSCoutMode() = 0;
    virtual void switchBroadcastMode() = 0;
    virtual void switchMoveCursors() = 0;
    virtual void switchSendIFmessages() = 0;
    virtual void switchOSCinMode() = 0;
    virtual void switchAutoGridStep() = 0;
    virtual void switchCirclesAlgo() = 0;

    // Objects: creation for the clipboard and the editor, deletion.
    virtual void removeObject(SvObject *object) = 0;
    virtual void addTrigger(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                            int32_t layer, const QString &name, SvColor color,
                            const QString &host, int32_t port, int32_t value) = 0;
    virtual void addTraject(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                            int32_t layer, const QString &name, SvColor color, int shape,
                            int orientation, float radius) = 0;
    virtual void assignTimeline(const SvTimeState *states, int count, bool speed) = 0;

    // Tool windows.
    virtual void openControl() = 0;
    virtual void openEditor() = 0;
    // The 3D tool window: nothing yet.
    virtual void open3DCenter() {}

    // Command dialogs the main window's menus open.
    virtual void changePlaybackTime() = 0;
    virtual void changeGlobalIPandPort() = 0;
    virtual void changeGlobalSpatialPeriod() = 0;
    virtual void changeGlobalCurvesBounds() = 0;
    virtual void changeGlobalCurvesFlatten() = 0;
    virtual void changeGlobalCursorFinished() = 0;
    virtual void changeGridStep() = 0;
    virtual void changeDisplay() = 0;
};
