#pragma once

#include "SvTypes.h"
#include "SvViewHost.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class SvCursor;
class SvObject;
class SvPrompts;
class SvScore;
class SvSettingsDialog;
class SvScoreViewApi;
class SvTabBar;
class SvTabs;

// Builds the view of one score: a file when the name contains ".xml",
// otherwise a new score of that name and size. The view is its own page
// widget (deleting the widget deletes the view) and has no parent yet.
// Null where no view can be shown (no display with OpenGL).
using SvViewFactory = std::function<SvScoreViewApi *(SvViewHost *mainWindow, const QString &name,
                                                     int length, int height, bool useGivenBounds)>;

// The main window: menus, tool bar, speed slider and one tab per open score.
// Every command acts on the view at currentIndex and does nothing while
// noScoreOpen is set. GUI thread only.
//
// A closed view is destroyed with its score, its tool windows and its
// playback thread as soon as its tab is gone; the clipboard first takes a
// copy of what paste reads from that score.
class SvView : public QMainWindow, public SvViewHost
{
    Q_OBJECT

public:
    SvView(SvViewFactory factory, SvPrompts &prompts);
    ~SvView() override;

    // SvViewHost
    void updateChecks(const SvViewChecks &checks) override;
    void updatePlayButton() override;
    void updateTimeLabel(SvScoreViewApi *view, float seconds) override;
    bool antialiasing() const override { return antialiasingOn; }
    void setMainWindowTitle(const QString &title) override;
    void setCurrentTabText(const QString &text) override;
    SvPrompts &prompts() override { return m_prompts; }
    bool clipboardRefersTo(const SvObject &object) const override;

    void setFileToOpen(const QString &path) { fileToOpen = path; }
    // False, and nothing opened, when the factory made no view.
    bool addScore(const QString &name, bool isNew);

    // Never shown; nothing calls them.
    void setCPUlight(bool on);
    void setStepLabel(int milliseconds);
    void setInfoLabel(const QString &text);

    // Stops and waits for every open view's scheduler.
    void stopAllSchedulers();

    // Built once by the constructor, rewired between quitting and closing.
    QDialog *saveChangesDialog() const { return saveDialog.get(); }
    // The dialog of the last openSettings.
    QDialog *newScoreSettingsDialog() const { return newScoreDialog.get(); }
    // The four fields are found by these object names.
    static std::unique_ptr<QDialog> buildNewScoreDialog();
    static QString shortcutsText();
    static QDialog *buildShortcutsDialog(QWidget *parent);
    static QDialog *buildAboutDialog(QWidget *parent);

    QList<SvScoreViewApi *> views() const { return scoreViews; }
    SvTabs *tabWidget() const { return tabs; }
    int openCount() const { return scoreCount; }
    int current() const { return currentIndex; }
    bool noScore() const { return noScoreOpen; }
    bool lastSaveAllSucceeded() const { return allSaved; }
    bool lastNewScoreAccepted() const { return newScoreAccepted; }
    QString newName() const { return newScoreName; }
    int newID() const { return newScoreID; }
    int newLength() const { return newScoreLength; }
    int newHeight() const { return newScoreHeight; }
    // The dialog of the last showPreferences while it is open, else null.
    SvSettingsDialog *preferencesDialog() const;
    SvObject *clipboardObject() const { return clipObject; }
    QList<SvCursor *> clipboardCursors() const { return clipCursors; }
    int32_t clipboardCounter() const { return pasteCounter; }

public slots:
    void changeTempo(int inTempo) override;
    void quitDialog();
    void saveAndQuit();
    void newScore();
    void openSettings();
    void closeScore();
    void closeAll();
    void closeAllButActive();
    void closeScoreDialog();
    void saveAndAccept();
    void giveKeyboard(QWidget *page);
    void reGiveHand();
    void switchCirclesAlgo();
    void switchSendIFmessages();
    void switchMoveCursors();
    void switchBroadcastMode();
    void switchVisualMode();
    void switchOSCoutMode();
    void switchOSCinMode();
    void setPlaybackTime();
    void setObjectsIPandPort();
    void setCurvesSpatialPeriod();
    void setCurvesBounds();
    void setCurvesFlatten();
    void setCursorsPlayFinished();
    void hardOffsetsReset();
    void showHideTrajects();
    void showHideCursors();
    void showHideCurves();
    void showHideTriggers();
    void switchAntialiasing();
    void change2D3DView();
    void showHideGrid();
    void showHideScore();
    void showHideCrosses();
    void showHideCurvesCircles();
    void showHideCurvesRect();
    void showHideCursorsArea();
    void showHideScreenInfos();
    void switchSnapToGrid();
    void switchAutoGridStep();
    void resetView();
    void setGridStep();
    // Clipboard (SvViewClipboard.cpp) and score settings (SvViewSettings.cpp).
    void showPreferences();
    void setPreferences();
    void pickBackColor();
    void pickScoreColor();
    void pickGridColor();
    void setGridOpacity(int inOp);
    void setCursorZonesOpacity(int inOp);
    void copy();
    void cut();
    void basicPaste();
    void paste(bool incr, bool dec);
    void duplicate();
    void showObjectEditor();
    void showControl();
    void showAdvanced();
    void sendConfigOSC();
    void playScore();
    void pauseScore();
    void resetScore();
    void resetTempo();
    void setTbTempo();
    void changeTempoTrigg(int inTempo);
    void openFromFile();
    void save();
    void saveAs();
    void saveAll();
    void showCPUinfo();
    void showShortcuts();
    void about();
    void launchWebLink(const QString &link);
    void launchTutorial();
    void font();
    void languageChange();
    void launchPd();
    void launchMaxMSP();
    void launchExternal();
    void tmp();

public:
    // No menu to show or hide the tool bar.
    QMenu *createPopupMenu() override;

protected:
    // Right-clicking the bars shows nothing.
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The title bar does what "&Quit" does.
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void createToolBar();
    void createSpeedSlider();
    void createSaveDialog();
    void wireSaveDialog(bool quit);
    QAction *addCommand(QMenu *menu, const QString &text, void (SvView::*slot)(),
                        const QKeySequence &shortcut = {});
    QAction *addToggle(QMenu *menu, const QString &text, void (SvView::*slot)());
    // The current view, or null while no score is open or the index is stale.
    SvScoreViewApi *currentView() const;
    void focusCurrentView();
    void setTempoText(const QString &text);
    void removeClosedTab(int index);
    // Makes tab index current and runs the tab switch once for it.
    void makeCurrent(int index);
    bool currentIsPlaying() const;
    void showPlayIcon(bool playing);
    // Empties the clipboard once the score its objects came from is gone.
    void forgetDeadClip();
    // Before score goes: the clipboard's objects in it are replaced by copies
    // of what paste reads, and nothing of it is referred to any more.
    void detachClipFrom(const SvScore *score);
    bool isClipCopy(const SvObject *object) const;
    // Frees the copies the clipboard no longer names.
    void dropUnusedCopies();
    void copyTrajectCursors(SvScore *score);
    void pasteCurve(SvScoreViewApi *view, SvPoint position, int32_t customID, const QString &name);
    void pasteTraject(SvScoreViewApi *view, SvPoint position, int32_t customID,
                      const QString &name);

    SvViewFactory m_factory;
    SvPrompts &m_prompts;

    SvTabs *tabs = nullptr;
    SvTabBar *tabBar = nullptr;
    QAction *circlesAlgoAction = nullptr;
    QAction *moveCursorsAction = nullptr;
    QAction *sendIFmessagesAction = nullptr;
    QAction *oscOutAction = nullptr;
    QAction *oscInAction = nullptr;
    QAction *visualModeAction = nullptr;
    QAction *broadcastAction = nullptr;
    QAction *crossesAction = nullptr;
    QAction *curvesRectAction = nullptr;
    QAction *snapToGridAction = nullptr;
    QAction *autoGridStepAction = nullptr;
    QAction *curvesCirclesAction = nullptr;
    QAction *cursorsAreaAction = nullptr;
    QAction *screenInfosAction = nullptr;
    QAction *workspaceAction = nullptr;
    QAction *gridAction = nullptr;
    QAction *view3DAction = nullptr;
    QAction *antialiasingAction = nullptr;
    // Parallel to the tab pages: same count (scoreCount), same order.
    QList<SvScoreViewApi *> scoreViews;
    QSlider *speedSlider = nullptr;
    std::unique_ptr<QDialog> newScoreDialog;
    int timeMinutes = 0;
    int timeSeconds = 0;
    int timeMillis = 0;
    QLabel *timeLabel = nullptr;
    QLabel *speedLabel = nullptr;
    QLabel *stepLabel = nullptr;
    QLabel *infoLabel = nullptr;
    QToolButton *cpuButton = nullptr;
    QCheckBox *showTrajectsCheck = nullptr;
    QCheckBox *showCursorsCheck = nullptr;
    QCheckBox *showCurvesCheck = nullptr;
    QCheckBox *showTriggersCheck = nullptr;
    QLineEdit *speedEdit = nullptr;
    QToolButton *playButton = nullptr;
    QIcon cpuOnIcon;
    QIcon cpuOffIcon;
    QIcon playIcon;
    QIcon pauseIcon;
    QIcon stopIcon;
    QIcon resetIcon;
    QIcon configIcon;
    bool cpuLightOn = false;
    // Which icon the play button shows, so the refresh tick changes it only
    // when the state differs.
    bool pauseShown = false;
    int scoreCount = 0;
    int currentIndex = 0;
    int newScoreCounter = 0;
    QString fileToOpen;
    bool noScoreOpen = true;
    bool allSaved = true;
    bool quitMode = true;
    bool antialiasingOn = true;
    QString newScoreName;
    int newScoreID = 0;
    int newScoreLength = 10;
    int newScoreHeight = 10;
    // Parentless, so owned here.
    std::unique_ptr<QDialog> saveDialog;
    QLabel *saveDialogLabel = nullptr;
    QPushButton *dontSaveButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *saveCancelButton = nullptr;
    QMetaObject::Connection dontSaveConnection;
    QMetaObject::Connection saveConnection;
    bool newScoreAccepted = true;
    bool closeAccepted = false;
    bool saveRequested = false;

    // Internal clipboard, shared by all tabs. It points into clipScore (the
    // cursors into cursorsScore); those scores keep a removed object alive
    // while the clipboard refers to it (clipboardRefersTo) and free it with
    // themselves. Once the view of such a score is closed it points into
    // clipCopies instead, which belong to no score.
    SvObject *clipObject = nullptr;
    SvObject *previousClipObject = nullptr;
    QList<SvCursor *> clipCursors;
    float duplicateOffset = 0.0f;
    int32_t pasteCounter = 1;
    QPointer<SvScore> clipScore;
    QPointer<SvScore> cursorsScore;
    std::vector<std::unique_ptr<SvObject>> clipCopies;

    // Score settings: the open dialog (deleted on close) and the colours
    // picked in it.
    QPointer<SvSettingsDialog> settingsDialog;
    SvColor pickedBackgroundColor;
    SvColor pickedScoreColor;
    SvColor pickedGridColor;
    bool backgroundColorPicked = false;
    bool scoreColorPicked = false;
    bool gridColorPicked = false;
};
