#pragma once

#include "SvCamera.h"
#include "SvObjectHolder.h"
#include "SvOscCurveEdits.h"
#include "SvOscTarget.h"
#include "SvScoreViewApi.h"
#include "SvTypes.h"
#include "SvViewInteraction.h"

#include "SvCurveVertices.h"
#include "SvVertexBatch.h"
#include "SvKeptShapes.h"

#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QOpenGLWidget>
#include <QPointF>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class SvCurve;
class QTimer;
class QUdpSocket;
class SvCommandDialog;
class SvControlCenter;
class SvCursor;
class SvDrawSink;
class SvListener;
class SvObjectEditor;
class SvObjectRows;
class SvScheduler;
class SvPrompts;
class SvScore;
class SvTime;
class SvTraject;
class SvViewHost;
class SvViewToolHost;

// The OpenGL view of one open score: it owns the score, its scheduler, its
// OSC input and its tool windows, keeps its flags in step with the score's
// settings and the scheduler, plays, stops and resets, and draws the score
// through its camera.
//
// Threads: every member runs on the GUI thread. The playback thread reaches
// the score only through score(), under the edit lock; whatever here changes
// what playback reads takes SvEditLock first and calls the scheduler's
// self-locking operations only after releasing it.
//
// Ownership: the tool windows, the refresh timer and the input socket are
// children. Score, scheduler and listener live as long as the view; the
// destructor stops playback before it frees them.
//
// Removed objects: the view is its score's holder. It answers for its
// selection, hover, editing and menu state and its shown single-object
// dialogs, and asks its main window about the clipboard; the score frees the
// others at the end of each removal and before each run.
//
// GL: GL calls happen only in initializeGL, resizeGL and paintGL. Setters
// record what they want (projection, smoothing) and paintGL applies it.
class SvGLScore : public QOpenGLWidget,
                  public SvScoreViewApi,
                  public SvOscTarget,
                  public SvObjectHolder
{
    Q_OBJECT

public:
    // fileName: a name containing ".xml" opens that file; anything else names
    // a new empty score of length x height. useGivenBounds: the view's
    // workspace is length x height rather than the settings'. mainWindow must
    // outlive the view.
    SvGLScore(QWidget *parent, SvViewHost *mainWindow, const QString &fileName, int length,
              int height, bool useGivenBounds);
    ~SvGLScore() override;

    // SvScoreHost.
    SvScore *score() const override;

    // SvScoreViewApi.
    QWidget *widget() override { return this; }
    SvScheduler *scheduler() const override;
    SvControlCenter *controlCenter() const override { return m_controlCenter; }
    // Every row operation goes through these rows: the control center unless
    // a test set others (null restores it).
    SvObjectRows *objectRows() const;
    void setObjectRows(SvObjectRows *rows) { m_objectRows = rows; }
    SvObject *selectedObject() const override { return m_ix.selected; }
    SvPoint mousePosition() const override { return m_ix.mousePoint; }
    bool isPlaying() const override;
    int zoomPercent() const override { return m_camera.zoomPercent(); }
    float glyphSize() const override { return m_camera.glyphSize(); }
    float gridStep() const override { return m_gridStep; }
    int32_t gridStepHundredths() const override { return m_gridStepHundredths; }
    bool autoGridStep() const override { return m_autoGridStep; }
    int32_t workspaceLength() const override { return m_camera.length(); }
    int32_t workspaceHeight() const override { return m_camera.height(); }
    float gridOpacity() const override { return m_gridOpacity; }
    float cursorZonesOpacity() const override { return m_cursorZonesOpacity; }

    void loadStatsAndBounds() override;
    void storeViewState() override;
    void updateViewMenus() override;
    void loadColors() override;

    void placeCursors() override;
    void togglePlayback() override;
    void stopPlayback() override;
    void resetPlayback() override;
    void resetCursorOffsets();
    void hardOffsetsReset() override;
    // A tempo that is not finite is ignored.
    void setTempo(float tempo) override;
    void sendConfiguration() override;
    void startRefreshTimer() override;
    void stopRefreshTimer() override;

    void fitWorkspace() override;
    void resetViewToWidget() override;
    void setAntialiasing(bool on) override;
    void applyAntialiasing() override;
    void toggle2D3D() override;

    void setOSCinListening(bool on) override;

    void switchSnapToGrid() override;
    void showHideScreenInfos() override;
    void showHideCrosses() override;
    void showHideCurvesRect() override;
    void showHideCurvesCircles() override;
    void showHideScore() override;
    void showHideGrid() override;
    void showHideCursorsArea() override;
    void showHideTriggers() override;
    void showHideCurves() override;
    void showHideCursors() override;
    void showHideTrajects() override;
    void switchVisualMode() override;
    void switchOSCoutMode() override;
    void switchBroadcastMode() override;
    void switchMoveCursors() override;
    void switchSendIFmessages() override;
    void switchOSCinMode() override;
    void switchCirclesAlgo() override;

    // OSC command setters: value == 1 means on.
    void oscShow(int type, int value);
    void oscOSCout(int value);
    void oscBroadcast(int value);

    // OSC command handlers (SvGLScoreOscProperties.cpp, SvGLScoreOscObjects.cpp;
    // the three creators are with working in the view). Strings are read as
    // Latin-1.
    void oscInfo() override;
    void oscTempo(float factor) override;
    void oscMoveCursors(int32_t value) override;
    void oscCursorNew(int32_t trajectID, int32_t customID, int32_t groupID, float speedFactor,
                      float width, int32_t forward, int32_t mode, int32_t red, int32_t green,
                      int32_t blue) override;
    void oscCurveBegin(float x, float y, float z, int32_t customID, int32_t groupID, int32_t red,
                       int32_t green, int32_t blue) override;
    void oscCurveAddPoint(float x, float y) override;
    void oscCurveEnd() override;
    void oscCurvePointNew(int32_t curveID, float x, float y) override;
    void oscCurvePointChange(int32_t curveID, int32_t index, float x, float y) override;
    void oscCurvePointDelete(int32_t curveID, int32_t index) override;
    void oscDelete(int32_t kind, int32_t ID) override;
    void oscCurveMin(int32_t curveID, float value) override;
    void oscCurveMax(int32_t curveID, float value) override;
    void oscCurveAngle(int32_t curveID, float degrees) override;
    void oscCurveScale(int32_t curveID, float scale) override;
    void oscCurveStyle(int32_t curveID, int32_t style) override;
    void oscTrajectRadius(int32_t trajectID, float radius) override;
    void oscTrajectLength(int32_t trajectID, float length) override;
    void oscLinePoint(int32_t trajectID, int32_t end, float x, float y, float z) override;
    void oscCursorOffset(int32_t cursorID, float percent) override;
    void oscCursorSpeed(int32_t cursorID, float factor) override;
    void oscCursorWidth(int32_t cursorID, float width) override;
    void oscCursorForward(int32_t cursorID, int32_t value) override;
    void oscCursorMode(int32_t cursorID, int32_t mode) override;
    void oscTriggerValue(int32_t triggerID, int32_t value) override;
    void oscPos(int32_t kind, int32_t ID, float x, float y, float z) override;
    void oscColor(int32_t kind, int32_t ID, int32_t red, int32_t green, int32_t blue) override;
    void oscLayer(int32_t kind, int32_t ID, int32_t layer) override;
    void oscName(int32_t kind, int32_t ID, const char *name) override;
    void oscCID(int32_t kind, int32_t ID, int32_t customID) override;
    void oscGID(int32_t kind, int32_t ID, int32_t groupID) override;
    void oscAct(int32_t kind, int32_t ID, int32_t value) override;
    void oscHost(int32_t kind, int32_t ID, const char *host) override;
    void oscPort(int32_t kind, int32_t ID, int32_t port) override;
    const SvOscCurveCollection &oscCurveCollection() const { return m_oscCurve; }
    // The port the input is bound to, 0 while it is closed or unbound.
    quint16 oscInPort() const;
    // One processUDPMessage call handles at least one datagram and at most
    // this many or this many milliseconds (more, up to 100, while other work
    // took longer since the last call; 0 stays 0), then returns; readyRead
    // comes again for the rest. By default the time binds: 10 ms, and a count
    // (1,000,000) that a call never reaches in that time.
    void setOscInBudget(int datagrams, int milliseconds);
    // Frames the refresh tick has asked for (update calls).
    int64_t framesAsked() const { return m_framesAsked; }

private:
    void oscRefreshRow(int32_t kind, int32_t ID);
    void oscAddRow(int32_t kind, int32_t ID);
    void oscStoreCurvePoints(int32_t curveID, SvCurve *curve, const QVector<SvPoint> &points,
                             float oldMin, float realMin, float oldMax, float realMax);
    SvOscCurveCollection m_oscCurve;
    int m_oscInBudgetDatagrams = 1000000;
    int m_oscInBudgetMs = 10;
    // Since the last input call ended.
    QElapsedTimer m_oscInIdle;

public:
    // End of OSC command handlers.

    // Objects.
    void removeObject(SvObject *object) override;
    // SvObjectHolder (SvGLScoreHolders.cpp).
    bool refersTo(const SvObject &object) const override;
    // Frees the removed objects nothing refers to any more. Waits for the
    // playback thread first when there is something to free; never under
    // the edit lock.
    void freeRemovedObjects();
    void addTrigger(SvPoint position, int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                    const QString &name, SvColor color, const QString &host, int32_t port,
                    int32_t value) override;
    void addTraject(SvPoint position, int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                    const QString &name, SvColor color, int shape, int orientation,
                    float radius) override;
    void addRandomCurve(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                        int32_t layer, const QString &name, SvColor color, SvColor color2,
                        int32_t nbPoints, float randomMin, float randomMax, int32_t duration,
                        float realMin, float realMax, float scale, int32_t spatialPeriod,
                        const QString &host, int32_t port);
    void beginDrawnCurve(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                         int32_t layer, const QString &name, SvColor color, SvColor color2,
                         float realMin, float realMax, float scale, int32_t spatialPeriod,
                         const QString &host, int32_t port);
    void addCursorFromEditor(SvPoint position, int32_t ID, int32_t customID, int32_t groupID,
                             int32_t layer, const QString &name, SvColor color, bool forward,
                             int32_t mode, float speedFactor, float width, float initOffset,
                             float finalOffset);
    // The context menu's cursor copies the states; nothing happens while
    // there is none or it has left the score.
    void assignTimeline(const SvTimeState *states, int count, bool speed) override;
    void clearCursorParent() { m_ix.addCursorOnTraject = false; }
    void setNewCurveDrawType(int type) { m_newCurveDrawType = type; }

    // Camera operations with their side effects on the view.
    const SvCamera &camera() const { return m_camera; }
    void setupProjection();
    void zoomBy(float factor);
    void panBy(float dx, float dy, bool alsoOffsets);
    void rotateViewX(float degrees);
    void rotateViewY(float degrees);
    float screenToScoreX(float px) const { return m_camera.screenToScoreX(px); }
    float screenToScoreY(float py) const { return m_camera.screenToScoreY(py); }
    float snapToGrid(float value) const;
    void applyObjectGeometry();
    void resetViewState(bool reapplyGeometry);
    void zoomToRect(SvPoint a, SvPoint b);
    void zoomKeepCenter(float factor);
    void resetViewFor2D3D();

    // GL state paintGL applies at the top of each frame.
    bool antialiasingWanted() const { return m_antialiasingWanted; }
    bool projectionDirty() const { return m_projectionDirty; }
    void clearProjectionDirty() { m_projectionDirty = false; }

    // Flags and counts, for the shell, the dialogs and tests.
    bool visualMode() const { return m_visualMode; }
    bool oscInMode() const { return m_oscInMode; }
    bool oscOutMode() const { return m_oscOutMode; }
    bool showTrajects() const { return m_showTrajects; }
    bool showCursors() const { return m_showCursors; }
    bool showCurves() const { return m_showCurves; }
    bool showTriggers() const { return m_showTriggers; }
    bool showGrid() const { return m_showGrid; }
    bool crossesDraw() const { return m_crossesDraw; }
    bool scoreDraw() const { return m_scoreDraw; }
    bool displayOn() const { return m_displayOn; }
    bool circlesDraw() const { return m_circlesDraw; }
    bool rectDraw() const { return m_rectDraw; }
    bool snapGrid() const { return m_snapGrid; }
    bool showCursorsArea() const { return m_showCursorsArea; }
    bool circlesAlgo() const { return m_circlesAlgo; }
    bool sendIFmessages() const { return m_sendIFmessages; }
    bool moveCursors() const { return m_moveCursors; }
    bool broadcastMode() const { return m_broadcastMode; }
    bool is3D() const { return m_camera.is3D(); }
    bool neverSaved() const { return m_neverSaved; }
    bool oscInOpen() const { return m_oscInOpen; }
    bool oscInBound() const;
    SvListener *listener() const { return m_listener.get(); }
    SvObjectEditor *objectEditor() const { return m_objectEditor; }
    SvTime *speedEditor() const { return m_speedEditor; }
    SvTime *widthEditor() const { return m_widthEditor; }
    QTimer *refreshTimer() const { return m_refreshTimer; }
    int32_t nbCurves() const { return m_nbCurves; }
    int32_t nbTrajects() const { return m_nbTrajects; }
    int32_t nbCursors() const { return m_nbCursors; }
    int32_t nbTriggers() const { return m_nbTriggers; }
    int32_t newCurveDrawType() const { return m_newCurveDrawType; }
    SvColor backgroundColor() const { return m_backgroundColor; }
    SvColor scoreColor() const { return m_scoreColor; }
    SvColor gridColor() const { return m_gridColor; }
    // The cursor the context menu was opened on (null: none).
    SvCursor *contextCursor() const { return m_ix.contextCursor; }
    void setContextCursor(SvCursor *cursor) { m_ix.contextCursor = cursor; }

    // Mouse, keys and menu state, for the drawing and tests.
    const SvViewInteraction &interaction() const { return m_ix; }
    // The double click opened the object editor on this trajectory.
    bool cursorParentMarked() const { return m_ix.addCursorOnTraject; }
    SvTraject *cursorParent() const { return m_ix.cursorParent; }

    // Hover pick at a widget position (SvGLScoreMouse.cpp).
    void pickObjectsAt(int x, int y);
    // Line end and curve point picks at a widget position, insert and delete
    // (SvGLScoreEditing.cpp). Each acts only on the object its mode edits.
    void pickLineEnd(SvTraject *line, int x, int y);
    void pickCurvePoint(SvCurve *curve, int x, int y);
    void insertCurvePoint();
    void deleteCurvePoint();

    // The context menu for the current selection (SvGLScoreMenu.cpp).
    std::unique_ptr<QMenu> buildContextMenu();
    void buildSelectHighlightedMenus(QMenu *menu);
    void buildSelectAllMenus(QMenu *menu);
    void buildPasteMenus(QMenu *menu);

    // SvOscTarget: creation commands.
    void oscNewTrigger(float x, float y, float z, int32_t customID, int32_t groupID, int32_t value,
                       int32_t red, int32_t green, int32_t blue) override;
    void oscNewCircle(float x, float y, float z, float radius, int32_t customID, int32_t groupID,
                      int32_t red, int32_t green, int32_t blue) override;
    void oscNewLine(float x1, float y1, float z1, float x2, float y2, float z2, int32_t customID,
                    int32_t groupID, int32_t red, int32_t green, int32_t blue) override;

    SvViewHost *mainWindow() const { return m_mainWindow; }
    SvPrompts &prompts() const;

    // Records the frame; tests call it with a recording sink on a view
    // never shown.
    void drawFrame(SvDrawSink &sink);

    // "Sorvan Viewer - 85 %" for the starting zoom.
    QString titleText() const;
    // floor(step * 100) when step > 0.01, else 1, within [1, INT32_MAX].
    static int32_t hundredthsOf(float step);

public slots:
    virtual void processUDPMessage();
    void refreshView() override;
    bool save() override;
    bool saveAs() override;
    virtual void removeSelected();
    virtual void editSpeed();
    virtual void editWidth();
    void openControl() override;
    virtual void open3DCenter();
    void openEditor() override;
    void setGridOpacity(float opacity) override;
    void setCursorZonesOpacity(float opacity) override;
    void changeGridStep() override;
    virtual void setDynamicGridStep(int value);
    virtual void setGridStep();
    void switchAutoGridStep() override;
    void changePlaybackTime() override;
    virtual void setPlaybackTime();
    void changeGlobalIPandPort() override;
    virtual void setGlobalIPandPort();
    void changeGlobalSpatialPeriod() override;
    virtual void setGlobalSpatialPeriod();
    void changeGlobalCurvesBounds() override;
    virtual void setGlobalCurvesBounds();
    void changeGlobalCurvesFlatten() override;
    virtual void setGlobalCurvesFlatten();
    void changeGlobalCursorFinished() override;
    virtual void setGlobalCursorFinished();
    virtual void selectTraject(QAction *action);
    virtual void selectCursor(QAction *action);
    virtual void selectCurve(QAction *action);
    virtual void selectTrigger(QAction *action);
    virtual void pasteTraject(QAction *action);
    virtual void pasteTrigger(QAction *action);
    virtual void pasteCurve(QAction *action);
    void changeDisplay() override;
    virtual void setChangedDisplay();
    virtual void switchActivity();
    virtual void changeObjectPos();
    virtual void setChangeObjectPos();
    virtual void changeObjectLayer();
    virtual void setChangedObjectLayer();
    virtual void changeObjectColor();
    virtual void pickObjectColor();
    virtual void changeFlattenCurve();
    virtual void changeCurveMinMax();
    virtual void setChangedMinMax();
    virtual void changeCurveSpatialPeriod();
    virtual void setChangedSpatialPeriod();
    virtual void changeCurveScale();
    virtual void setChangedScale();
    virtual void changeCurveAngle();
    virtual void setChangedAngle();
    virtual void changeTrajectRadius();
    virtual void setChangedRadius();
    virtual void changeTrajectLength();
    virtual void setChangedLength();
    virtual void changeOffsets();
    virtual void setChangedOffsets();
    virtual void changeCurrentOffset();
    virtual void setChangedCurrentOffset();
    virtual void setInitOffset();
    virtual void setFinalOffset();
    virtual void switchPlayFinished();
    virtual void changeGroupActivity();
    virtual void setGroupActivity();
    virtual void translateGroup();
    virtual void setTranslatedGroup();
    virtual void changeGroupColor();
    virtual void setChangedGroupColor();
    virtual void deleteGroup();
    virtual void setDeletedGroup();

    // Editing commands
public:
    // Stops playback and waits until the playback thread has ended, then
    // places the cursors: whatever changes a table goes after it. Never
    // while holding the edit lock.
    void stopPlaybackAndWait();
    // Folds the scale into the values and bounds (scale 1 after), refreshes
    // the curve's row.
    void flattenCurve(class SvCurve *curve);
    // Points of a random curve from the view's seed, which then grows by one.
    QVector<SvPoint> randomCurvePoints(int32_t n, float min, float max, int32_t duration);

private:
    void applyGroupActivity(class SvGroupActivityDialog &dialog);
    void applyTranslatedGroup(class SvTranslateGroupDialog &dialog);
    void pickColorFor(class SvGroupColorDialog &dialog);
    void applyGroupColor(SvGroupColorDialog &dialog);
    void applyDeletedGroup(class SvDeleteGroupDialog &dialog);
    void applyCurvesBounds(class SvCurvesBoundsDialog &dialog);
    void applyCurvesFlatten(class SvCurvesFlattenDialog &dialog);
    void applyCursorFinished(class SvCursorFinishedDialog &dialog);
    void applySpatialPeriod(class SvSpatialPeriodDialog &dialog);
    void applyIPandPort(class SvIPPortDialog &dialog);
    void applyObjectPos(class SvObjectPosDialog &dialog);
    void applyObjectLayer(class SvLayerDialog &dialog);
    void applyCurrentOffset(class SvCurrentOffsetDialog &dialog);
    void applyOffsets(class SvOffsetsDialog &dialog);
    void applyCurveBounds(class SvCurveBoundsDialog &dialog);
    void applyCurveScanPeriod(class SvScanPeriodDialog &dialog);
    void applyCurveScale(class SvCurveScaleDialog &dialog);
    void applyCurveAngle(class SvCurveAngleDialog &dialog);
    void applyRadius(class SvRadiusDialog &dialog);
    void applyLength(class SvLengthDialog &dialog);
    void applyPlaybackTime(class SvPlaybackTimeDialog &dialog);
    void applyDisplay(class SvDisplayDialog &dialog);
    void applyGridStep(class SvGridStepDialog &dialog);
    // Clamps the cursors of traject after its length changed.
    void clampCursorsOf(const SvTraject *traject);
    // The ID a creator uses: the one asked for unless its table holds it.
    int32_t freeCurveID(int32_t ID);
    int32_t freeCursorID(int32_t ID);
    // stopPlaybackAndWait, and the play button refreshed when that stopped
    // a playing score.
    void stopForStructuralChange();
    // A single-object dialog's target is still this very object of the
    // score (it may have left the tables): Apply may use it.
    bool targetAlive(const SvCommandDialog &dialog) const;
    // The removal's console line.
    void printRemoval(const SvObject &object);
    // A removal once playback has stopped: false, and nothing
    // changes, when the score does not hold this very object.
    bool takeOut(SvObject &object);
    // Drops the selection and hover references to a removed object.
    void forgetRemoved(const SvObject *object);
    // Removals one after another with one stop and one rebuild.
    void removeGroupObjects(const QList<SvObject *> &objects);

    // The newest dialog of each command; all are the view's children and
    // live as long as it.
    SvGroupActivityDialog *m_groupActivityDialog = nullptr;
    SvTranslateGroupDialog *m_translateGroupDialog = nullptr;
    SvGroupColorDialog *m_groupColorDialog = nullptr;
    SvDeleteGroupDialog *m_deleteGroupDialog = nullptr;
    SvCurvesBoundsDialog *m_curvesBoundsDialog = nullptr;
    SvCurvesFlattenDialog *m_curvesFlattenDialog = nullptr;
    SvCursorFinishedDialog *m_cursorFinishedDialog = nullptr;
    SvSpatialPeriodDialog *m_spatialPeriodDialog = nullptr;
    SvIPPortDialog *m_ipPortDialog = nullptr;
    SvObjectPosDialog *m_objectPosDialog = nullptr;
    SvLayerDialog *m_layerDialog = nullptr;
    SvCurrentOffsetDialog *m_currentOffsetDialog = nullptr;
    SvOffsetsDialog *m_offsetsDialog = nullptr;
    SvCurveBoundsDialog *m_curveBoundsDialog = nullptr;
    SvScanPeriodDialog *m_scanPeriodDialog = nullptr;
    SvCurveScaleDialog *m_curveScaleDialog = nullptr;
    SvCurveAngleDialog *m_curveAngleDialog = nullptr;
    SvRadiusDialog *m_radiusDialog = nullptr;
    SvLengthDialog *m_lengthDialog = nullptr;
    SvPlaybackTimeDialog *m_playbackTimeDialog = nullptr;
    SvDisplayDialog *m_displayDialog = nullptr;
    SvGridStepDialog *m_gridStepDialog = nullptr;
    // The targets of the newest single-object dialogs (each dialog keeps
    // its own).
    SvObject *m_posObject = nullptr;
    SvObject *m_layerObject = nullptr;
    SvCursor *m_offsetCursor = nullptr;
    SvCurve *m_boundsCurve = nullptr;
    SvCurve *m_scanPeriodCurve = nullptr;
    SvCurve *m_scaleCurve = nullptr;
    SvCurve *m_angleCurve = nullptr;
    SvTraject *m_radiusTraject = nullptr;
    SvTraject *m_lengthTraject = nullptr;
    // End of editing commands.

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    void toggled();
    void setTitle();
    // reportFailure: a failed bind prints one line naming the port.
    bool bindOSCin(bool reportFailure);
    void cameraZoomed(float factor);
    void cameraPanned(float dx, float dy);
    void cameraViewReset();

    // Mouse (SvGLScoreMouse.cpp).
    SvPoint scorePoint(QPointF widgetPos, bool snapped) const;
    void dragStep(QPointF widgetPos);
    void moveSelection();
    void panDrag(QPointF widgetPos);
    void replaceTrajectCursors(SvTraject *traject);
    void releaseSteps(QMouseEvent *event);
    // Keys (SvGLScoreKeys.cpp).
    void toggleEditMode();
    void endHeldKeys();
    // Menu (SvGLScoreMenu.cpp).
    void openContextMenu();
    SvObject *objectOfAction(const QAction *action, int kind) const;
    // Editing modes (SvGLScoreEditing.cpp).
    float pickTolerance() const;
    bool holds(const SvObject *object) const;
    // Clears the picks, forgets the edited object and clears its flag.
    void leaveEditModes();
    void enterCurveEdit(SvCurve *curve);
    // False, and the mode ended, when the score no longer holds the object.
    bool checkEditedCurve();
    bool checkEditedLine();
    bool checkNewLine();
    bool checkDrawnCurve();
    void endCurveDrawing();
    void dragLineEnd();
    void dragCurvePoint();
    void commitCurvePoint();
    void drawingClick();
    void placeNewLineEnd(SvPoint p, bool release);
    void updateLineAngle();
    // Control-center rows; called with the edit lock released.
    void addObjectRow(int kind, int32_t ID);
    void refreshObjectRow(int kind, int32_t ID);
    // Saving (SvGLScoreSave.cpp).
    bool writeScore(const QString &fileName);
    void setSavedTabText();

    // Drawing (SvGLScoreDraw.cpp)
    // Every routine draws through the sink of the frame; none calls GL itself.
    friend class tst_SvGLScoreDraw;
    friend class tst_SvGLScoreDrawOracle;
    friend class tst_SvGLScoreGL;
    friend class tst_SvGLScoreRemovedObjects;
    friend class tst_SvGLScorePixels;
    SvColor objectColor(const SvObject &object) const;
    // length / (zoomX * divisor), a length of 0 or less counting as 1.
    float sizeForZoom(double divisor) const;
    void drawGrid(SvDrawSink &sink);
    // True when the box (score coordinates at height z) lies wholly outside
    // the frame's view volume.
    bool offScreen(float x0, float y0, float x1, float y1, float z) const;
    bool trajectOffScreen(const SvTraject &t) const;
    bool curveOffScreen(const SvCurve &curve, const SvCurveVertices::Strip *strip, bool editing) const;
    void drawTexts(SvDrawSink &sink, bool pointPreview);
    void drawInfoTexts(SvDrawSink &sink, const QFont &font);
    void drawSelectedTexts(SvDrawSink &sink, const QFont &title, const QFont &font);
    void drawTriggers(SvDrawSink &sink);
    void drawTrajects(SvDrawSink &sink);
    void drawCurves(SvDrawSink &sink);
    void drawCursors(SvDrawSink &sink, int trajectID, int shape);
    void drawRectOutline(SvDrawSink &sink, SvPoint p1, SvPoint p2);
    void drawCurveRect(SvDrawSink &sink, SvPoint p1, SvPoint p2);
    void drawCenterCross(SvDrawSink &sink, SvPoint c, float half);
    void drawSegment(SvDrawSink &sink, SvPoint a, SvPoint b, SvColor color);
    void drawTriggerGlyph(SvDrawSink &sink, float x, float y, float z, SvColor color);
    void drawCursorGlyph(SvDrawSink &sink, float x, float y, float z, float width, SvColor color,
                         bool mirrored);
    // The outline is kept with owner, the object drawn.
    void drawCircle(SvDrawSink &sink, const SvObject *owner, float radius, float x, float y, float z,
                    int mode, SvColor color);
    void drawZoneSegment(SvDrawSink &sink, SvPoint a, SvPoint b, float thickness);
    // What draw(sink) draws in colour, through the shape kept for object
    // under key unless shapes are not kept.
    template<typename Draw>
    void drawKept(SvDrawSink &sink, const SvObject *object, const SvKeptShapes::Key &key, SvColor color,
                  Draw &&draw);
    // The last mouse position in widget pixels, taken at the start of every
    // frame; the texts beside the mouse are placed from it.
    int32_t m_textAnchorX = 0;
    int32_t m_textAnchorY = 0;
    // Projection times camera of the frame being drawn.
    QMatrix4x4 m_frameMatrix;
    SvCurveVertices m_curveVertices;
    // Circle outlines and cursor glyphs kept between frames; tests switch
    // it off to compare with the shapes drawn afresh.
    SvKeptShapes m_keptShapes;
    SvCircleTable m_circleTable;
    bool m_keepShapes = true;
    // Grid lines closer than a pixel are merged; tests switch it off to
    // compare with the lines drawn one by one.
    bool m_mergeGrid = true;
    // Frames drawn primitive by primitive instead of in batches: the
    // reference the batched frames are checked against.
    bool m_immediateDrawing = false;
    // The GL sink's arrays, kept so that frames do not allocate them anew.
    SvVertexBatch m_frameBatch;
    // What the last frame showed: the score's revision and a digest of the
    // view's own state (camera, mouse, modes, flags, colours).
    uint64_t viewStateDigest() const;
    uint64_t m_drawnRevision = 0;
    uint64_t m_drawnViewState = 0;
    bool m_frameDrawn = false;
    bool m_playedLastTick = false;
    bool m_oscSinceFrame = false;
    int64_t m_framesAsked = 0;
    // End of drawing.

    // Mouse, keys, menu and editing modes: one record, read by tests through
    // interaction().
    SvViewInteraction m_ix;

    // OSC input: the socket exists exactly while m_oscInOpen; it may be
    // unbound (port taken), then "on" retries the bind.
    QUdpSocket *m_oscInSocket = nullptr;
    std::unique_ptr<SvListener> m_listener;
    bool m_oscInOpen = false;

    // At least 1.
    int32_t m_gridStepHundredths = 1;
    // The scheduler's way to the score. An object of its own: the view's
    // destruction rewrites the view's vtable pointer before its destructor
    // body has stopped playback, while a step may still ask for the score.
    class SchedulerHost : public SvScoreHost
    {
    public:
        explicit SchedulerHost(const SvGLScore &view)
            : m_view(view)
        {
        }
        SvScore *score() const override { return m_view.m_score.get(); }

    private:
        const SvGLScore &m_view;
    };
    SchedulerHost m_schedulerHost{*this};
    std::unique_ptr<SvScheduler> m_scheduler;
    SvViewHost *const m_mainWindow;

    // Zoom, ratios, pan, rotation, 2D/3D, glyph size, circle resolution,
    // viewHeight, viewport and reference sizes, and the workspace length and
    // height of the view.
    SvCamera m_camera;

    float m_minPointSpacing = 0.001f;
    bool m_neverSaved = true;
    // The file the last load or save used, and the settings' path and name it
    // gave: while they are unchanged, save() writes back to that very file.
    QString m_savedFile;
    QString m_savedPath;
    QString m_savedName;

    // Working copies of the settings' flags: read once at construction,
    // written back by storeViewState after every change.
    bool m_visualMode = true;
    bool m_oscInMode = false;
    bool m_oscOutMode = true;
    bool m_showTrajects = true;
    bool m_showCursors = true;
    bool m_showCurves = true;
    bool m_showTriggers = true;
    bool m_showGrid = true;
    bool m_crossesDraw = false;
    bool m_scoreDraw = true;
    bool m_displayOn = false;
    bool m_circlesDraw = false;
    bool m_rectDraw = true;
    bool m_snapGrid = false;
    bool m_autoGridStep = false;
    float m_gridStep = 0.0f;
    bool m_showCursorsArea = false;
    bool m_antialiasingAtInit = true;
    // Twins of the scheduler's flags; both always equal.
    bool m_circlesAlgo = false;
    bool m_sendIFmessages = false;
    bool m_moveCursors = true;
    bool m_broadcastMode = false;

    SvObjectEditor *m_objectEditor = nullptr;
    SvControlCenter *m_controlCenter = nullptr;
    SvObjectRows *m_objectRows = nullptr;
    SvTime *m_widthEditor = nullptr;
    SvTime *m_speedEditor = nullptr;
    std::unique_ptr<SvViewToolHost> m_toolHost;

    SvColor m_pickedColor{0, QColor()};
    bool m_colorPicked = false;
    SvColor m_selectionColor{0, QColor(255, 255, 255, 255)};
    SvColor m_curveRectColor{0, QColor(255, 127, 0, 255)};
    SvColor m_backgroundColor;
    SvColor m_scoreColor;
    SvColor m_gridColor;
    SvColor m_inactiveColor{0, QColor(90, 90, 90, 150)};
    float m_gridOpacity = 0.3f;
    float m_cursorZonesOpacity = 0.2f;

    std::unique_ptr<SvScore> m_score;

    // Copies of the settings' counts; play needs m_nbCursors > 0.
    int32_t m_nbCurves = 0;
    int32_t m_nbTrajects = 0;
    int32_t m_nbCursors = 0;
    int32_t m_nbTriggers = 0;
    int32_t m_randomSeed = 0;
    int32_t m_newCurveDrawType = LinesDraw;
    QTimer *m_refreshTimer = nullptr;


    // Wanted GL state, applied by paintGL.
    bool m_antialiasingWanted = true;
    // setAntialiasing ran before the first initializeGL: keep its choice.
    bool m_antialiasingSet = false;
    bool m_projectionDirty = true;
    // The first resize gives the real size: a fit made before it is redone.
    bool m_resizedOnce = false;
    bool m_refitAtFirstResize = false;
};
