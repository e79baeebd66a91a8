/*
 * Builds the main window's menus, tool bar, speed slider and tabs once, wires them to SvView's
 * slots, and takes them down in a fixed order. The helpers that create the widgets run first in
 * the constructor, because the connections after them use the stored pointers. Methods that act on
 * a score ask currentView for it and must cope with null. At the end the schedulers are stopped
 * while the list of views is still filled; only then are the tab signals cut, the list emptied and
 * the pages deleted.
 */
#include "SvView.h"

#include "SvObject.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScoreViewApi.h"
#include "SvTabBar.h"
#include "SvTabs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

SvView::SvView(SvViewFactory factory, SvPrompts &prompts)
    : m_factory(std::move(factory))
    , m_prompts(prompts)
{
    resize(800, 600);
    move(140, 30);
    setMinimumSize(790, 480);

    // These helpers run while tabs and tabBar are still null, so nothing in them may touch either.
    createMenus();
    createToolBar();
    createSpeedSlider();
    createSaveDialog();

    tabBar = new SvTabBar(0);
    tabs = new SvTabs(this, tabBar);
    tabBar->setView(this);
    // The tab widget has no parent until here; from now on the window owns it, and the tab widget
    // owns its bar and pages.
    setCentralWidget(tabs);

    // Connected before any page exists, so adding the first one already counts as a tab switch.
    // When the last page goes, the index is -1 and widget(-1) is null, so giveKeyboard has to
    // accept a null page.
    connect(tabs, &QTabWidget::currentChanged, this,
            [this](int index) { giveKeyboard(tabs->widget(index)); });
    connect(speedSlider, &QSlider::sliderReleased, this, &SvView::reGiveHand);
    // sliderMoved comes only while the user drags the handle. A setValue from code does not send
    // it, so writing a tempo back to the slider cannot loop through changeTempo.
    connect(speedSlider, &QSlider::sliderMoved, this, &SvView::changeTempo);
    // Covers key presses and page steps, which sliderMoved misses. The int it delivers is a
    // QAbstractSlider::SliderAction, not a slider position, and a drag can send it too, as
    // SliderMove.
    connect(speedSlider, &QSlider::actionTriggered, this, &SvView::changeTempoTrigg);

    // Final messages go out whole and no playback thread outlives its score.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SvView::stopAllSchedulers);
}

SvView::~SvView()
{
    // Must come before the list is cleared, since the schedulers are reached through scoreViews.
    // It may be the second stop after aboutToQuit, so stopping an already stopped scheduler has to
    // be harmless.
    stopAllSchedulers();
    // The views go while this window is still whole: a view being destroyed
    // may still call its host, and no tab switch may run meanwhile.
    tabs->disconnect(this);
    // The list holds plain pointers, so clearing it frees nothing. It makes currentView return
    // null for whatever a dying view calls back into.
    scoreViews.clear();
    scoreCount = 0;
    noScoreOpen = true;
    // Deletes the pages, and with them the views, here rather than in the QMainWindow destructor,
    // when the SvView part would already be gone.
    delete tabs;
    tabs = nullptr;
}

// The menu owns the new action. An empty shortcut leaves it without a key, and the checked flag
// that triggered carries is dropped because the slots take no argument.
QAction *SvView::addCommand(QMenu *menu, const QString &text, void (SvView::*slot)(),
                            const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(text);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// A click flips the check mark before triggered is sent, so the slot finds the new state in
// isChecked. A setChecked from code does not send triggered and so never runs the slot.
QAction *SvView::addToggle(QMenu *menu, const QString &text, void (SvView::*slot)())
{
    QAction *action = addCommand(menu, text, slot);
    action->setCheckable(true);
    return action;
}

void SvView::createMenus()
{
    // Each menu gets the window as parent because QMenuBar::addMenu does not take ownership.
    QMenu *file = new QMenu(tr("&File"), this);
    // The key strings pass through tr as well, so a translation can change a shortcut and not just
    // the label.
    addCommand(file, tr("&Preferences"), &SvView::showPreferences, QKeySequence(tr("Ctrl+P")));
    file->addSeparator();
    addCommand(file, tr("&Open Score"), &SvView::openFromFile, QKeySequence(tr("Ctrl+O")));
    addCommand(file, tr("&New Score"), &SvView::newScore, QKeySequence(tr("Ctrl+N")));
    addCommand(file, tr("&Close Current Score"), &SvView::closeScore,
               QKeySequence(tr("Ctrl+W")));
    addCommand(file, tr("&Close All But Active"), &SvView::closeAllButActive);
    addCommand(file, tr("&Close All Scores"), &SvView::closeAll);
    file->addSeparator();
    addCommand(file, tr("&Save"), &SvView::save, QKeySequence(tr("Ctrl+S")));
    addCommand(file, tr("&Save As"), &SvView::saveAs, QKeySequence(tr("Ctrl+Shift+S")));
    addCommand(file, tr("&Save All Scores"), &SvView::saveAll);
    file->addSeparator();
    addCommand(file, tr("&Quit"), &SvView::quitDialog, QKeySequence(tr("Ctrl+Q")));

    QMenu *edit = new QMenu(tr("&Edit"), this);
    addCommand(edit, tr("&Copy"), &SvView::copy, QKeySequence(tr("Ctrl+C")));
    addCommand(edit, tr("&Cut"), &SvView::cut, QKeySequence(tr("Ctrl+X")));
    addCommand(edit, tr("&Paste"), &SvView::basicPaste, QKeySequence(tr("Ctrl+V")));
    addCommand(edit, tr("&Duplicate"), &SvView::duplicate, QKeySequence(tr("Ctrl+D")));
    edit->addSeparator();
    addCommand(edit, tr("&Change Font"), &SvView::font);

    QMenu *modules = new QMenu(tr("&Modules"), this);
    addCommand(modules, tr("&Object Editor"), &SvView::showObjectEditor,
               QKeySequence(tr("Ctrl+E")));
    addCommand(modules, tr("&Control Center"), &SvView::showControl, QKeySequence(tr("Ctrl+Z")));

    QMenu *osc = new QMenu(tr("&OSC"), this);
    broadcastAction = addToggle(osc, tr("&Broadcast mode"), &SvView::switchBroadcastMode);
    osc->addSeparator();
    visualModeAction = addToggle(osc, tr("&Process Graphics"), &SvView::switchVisualMode);
    oscOutAction = addToggle(osc, tr("&Process OSC Out"), &SvView::switchOSCoutMode);
    oscInAction = addToggle(osc, tr("&Process OSC In"), &SvView::switchOSCinMode);
    osc->addSeparator();
    sendIFmessagesAction = addToggle(osc, tr("&Send Initial and Final OSC Messages"),
                                     &SvView::switchSendIFmessages);
    osc->addSeparator();
    addCommand(osc, tr("&Set Triggers/Curves Host IP and Port ..."),
               &SvView::setObjectsIPandPort);

    QMenu *time = new QMenu(tr("&Time"), this);
    circlesAlgoAction = addToggle(time, tr("&Use Circles Algorithm"), &SvView::switchCirclesAlgo);
    time->addSeparator();
    moveCursorsAction = addToggle(time, tr("&Move Cursors"), &SvView::switchMoveCursors);
    time->addSeparator();
    addCommand(time, tr("&Change Curves Bounds ..."), &SvView::setCurvesBounds);
    addCommand(time, tr("&Flatten Curves ..."), &SvView::setCurvesFlatten);
    addCommand(time, tr("&Set Curves Scan Period ..."), &SvView::setCurvesSpatialPeriod);
    addCommand(time, tr("&Set Cursors Playback if Finished ..."),
               &SvView::setCursorsPlayFinished);
    time->addSeparator();
    addCommand(time, tr("&Set Playback ..."), &SvView::setPlaybackTime);
    addCommand(time, tr("&Hard Offsets Reset"), &SvView::hardOffsetsReset);
    time->addSeparator();
    addCommand(time, tr("&Reset Speed Factor"), &SvView::resetTempo, QKeySequence(tr("Ctrl+T")));

    QMenu *display = new QMenu(tr("&Display"), this);
    addCommand(display, tr("&Reset View"), &SvView::resetView, QKeySequence(tr("Ctrl+R")));
    display->addSeparator();
    workspaceAction = addToggle(display, tr("&Show Workspace"), &SvView::showHideScore);
    screenInfosAction = addToggle(display, tr("&Show On Screen Infos"),
                                  &SvView::showHideScreenInfos);
    crossesAction = addToggle(display, tr("&Show Center Crosses"), &SvView::showHideCrosses);
    curvesCirclesAction = addToggle(display, tr("&Show Curves Circles"),
                                    &SvView::showHideCurvesCircles);
    curvesRectAction = addToggle(display, tr("&Show Curves Rectangles"),
                                 &SvView::showHideCurvesRect);
    cursorsAreaAction = addToggle(display, tr("&Show Cursors Impact Zones"),
                                  &SvView::showHideCursorsArea);
    display->addSeparator();
    gridAction = addToggle(display, tr("&Show Grid"), &SvView::showHideGrid);
    autoGridStepAction = addToggle(display, tr("&Auto Grid Step"), &SvView::switchAutoGridStep);
    addCommand(display, tr("&Set Grid Step ..."), &SvView::setGridStep);
    snapToGridAction = addToggle(display, tr("&Snap To Grid"), &SvView::switchSnapToGrid);
    display->addSeparator();
    view3DAction = addToggle(display, tr("&3D View"), &SvView::change2D3DView);
    display->addSeparator();
    antialiasingAction = addToggle(display, tr("&Antialiasing"), &SvView::switchAntialiasing);

    QMenu *help = new QMenu(tr("&Help"), this);
    addCommand(help, tr("&Keyboard Shortcuts"), &SvView::showShortcuts);
    // The entry is visible but greyed out, so the menu cannot start launchTutorial.
    addCommand(help, tr("&Tutorial"), &SvView::launchTutorial)->setEnabled(false);
    addCommand(help, tr("&About"), &SvView::about);

    // Sets only the marks; neither slot runs. The antialiasing mark has to agree with
    // antialiasingOn, which also starts as true.
    circlesAlgoAction->setChecked(true);
    antialiasingAction->setChecked(true);

    QMenuBar *bar = menuBar();
    bar->addMenu(file);
    bar->addMenu(edit);
    bar->addMenu(modules);
    bar->addMenu(osc);
    bar->addMenu(time);
    bar->addMenu(display);
    bar->addSeparator();
    bar->addMenu(help);
}

namespace {

// Returns a group without a parent; the caller must hand it to the tool bar, which then owns it.
// All groups share the height of 55 so that they line up.
QGroupBox *toolGroup(int width)
{
    auto *group = new QGroupBox;
    group->setFixedSize(width, 55);
    return group;
}

QToolButton *iconButton(const QIcon &icon)
{
    auto *button = new QToolButton;
    button->setIcon(icon);
    button->setIconSize(QSize(30, 30));
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Fills the tool bar with five fixed-size groups. The icons are loaded first because the buttons
// copy them as they are built, and the object names let the widgets be found with findChild.
void SvView::createToolBar()
{
    cpuOnIcon = QIcon(QStringLiteral(":/pixmaps/cpuOn.png"));
    cpuOffIcon = QIcon(QStringLiteral(":/pixmaps/cpuOff.png"));
    playIcon = QIcon(QStringLiteral(":/pixmaps/play.png"));
    pauseIcon = QIcon(QStringLiteral(":/pixmaps/pause.png"));
    stopIcon = QIcon(QStringLiteral(":/pixmaps/stop.png"));
    resetIcon = QIcon(QStringLiteral(":/pixmaps/reset.png"));
    configIcon = QIcon(QStringLiteral(":/pixmaps/config.png"));

    QGroupBox *transport = toolGroup(130);
    transport->setObjectName(QStringLiteral("transport"));
    auto *transportLayout = new QHBoxLayout(transport);
    // With 2 pixels above and below, at most 55 - 2 - 2 = 51 pixels of height remain for the 30
    // pixel icons.
    transportLayout->setContentsMargins(4, 2, 4, 2);
    QToolButton *resetButton = iconButton(resetIcon);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    QToolButton *stopButton = iconButton(stopIcon);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    playButton = iconButton(playIcon);
    playButton->setObjectName(QStringLiteral("playButton"));
    transportLayout->addWidget(resetButton);
    transportLayout->addWidget(stopButton);
    transportLayout->addWidget(playButton);

    QGroupBox *timeGroup = toolGroup(145);
    timeGroup->setObjectName(QStringLiteral("time"));
    auto *timeLayout = new QHBoxLayout(timeGroup);
    timeLayout->setContentsMargins(4, 2, 4, 2);
    timeLabel = new QLabel;
    timeLabel->setObjectName(QStringLiteral("timeLabel"));
    timeLayout->addWidget(timeLabel);

    QGroupBox *speed = toolGroup(135);
    speed->setObjectName(QStringLiteral("speed"));
    auto *speedLayout = new QHBoxLayout(speed);
    speedLayout->setContentsMargins(4, 2, 4, 2);
    speedLabel = new QLabel(tr("Speed :"));
    speedEdit = new QLineEdit;
    speedEdit->setObjectName(QStringLiteral("speedEdit"));
    speedEdit->setMinimumHeight(20);
    speedLayout->addWidget(speedLabel);
    speedLayout->addWidget(speedEdit);

    QGroupBox *kinds = toolGroup(190);
    kinds->setObjectName(QStringLiteral("kinds"));
    auto *kindsLayout = new QGridLayout(kinds);
    kindsLayout->setContentsMargins(4, 2, 4, 2);
    // Two rows share the 51 pixels left inside the group, about 25 each, so no space is spent
    // between them.
    kindsLayout->setVerticalSpacing(0);
    showTrajectsCheck = new QCheckBox;
    showTrajectsCheck->setObjectName(QStringLiteral("showTrajectsCheck"));
    showCursorsCheck = new QCheckBox;
    showCursorsCheck->setObjectName(QStringLiteral("showCursorsCheck"));
    showCurvesCheck = new QCheckBox;
    showCurvesCheck->setObjectName(QStringLiteral("showCurvesCheck"));
    showTriggersCheck = new QCheckBox;
    showTriggersCheck->setObjectName(QStringLiteral("showTriggersCheck"));
    // The captions are separate labels, not the text of the check boxes, so a click on a caption
    // does not change its box.
    kindsLayout->addWidget(new QLabel(tr("Trajects")), 0, 0);
    kindsLayout->addWidget(showTrajectsCheck, 0, 1);
    kindsLayout->addWidget(new QLabel(tr("Curves")), 0, 2);
    kindsLayout->addWidget(showCurvesCheck, 0, 3);
    kindsLayout->addWidget(new QLabel(tr("Cursors")), 1, 0);
    kindsLayout->addWidget(showCursorsCheck, 1, 1);
    kindsLayout->addWidget(new QLabel(tr("Triggers")), 1, 2);
    kindsLayout->addWidget(showTriggersCheck, 1, 3);

    QGroupBox *configGroup = toolGroup(55);
    configGroup->setObjectName(QStringLiteral("config"));
    auto *configLayout = new QHBoxLayout(configGroup);
    configLayout->setContentsMargins(2, 2, 2, 2);
    QToolButton *configButton = iconButton(configIcon);
    configButton->setObjectName(QStringLiteral("configButton"));
    configLayout->addWidget(configButton);

    // Built but placed nowhere: never shown. Parented so they are freed.
    cpuButton = new QToolButton(this);
    cpuButton->setIcon(cpuOffIcon);
    cpuButton->hide();
    stepLabel = new QLabel(tr("0 ms"), this);
    stepLabel->hide();
    infoLabel = new QLabel(this);
    infoLabel->hide();

    showTrajectsCheck->setChecked(true);
    showCursorsCheck->setChecked(true);
    showCurvesCheck->setChecked(true);
    showTriggersCheck->setChecked(true);
    // Agrees with the off icon given to cpuButton above.
    cpuLightOn = false;

    connect(resetButton, &QToolButton::clicked, this, &SvView::resetScore);
    // The stop button runs pauseScore; SvView has no separate stop slot.
    connect(stopButton, &QToolButton::clicked, this, &SvView::pauseScore);
    connect(playButton, &QToolButton::clicked, this, &SvView::playScore);
    // editingFinished comes on Return and can also come when the field loses focus, so setTbTempo
    // may run without Return being pressed.
    connect(speedEdit, &QLineEdit::editingFinished, this, &SvView::setTbTempo);
    // released comes from the user and not from setChecked, so setting the boxes from code does
    // not run these slots. It is also sent when the pointer is dragged off a pressed box, which
    // leaves the mark as it was, so the slots must read isChecked and not assume a flip.
    connect(showTrajectsCheck, &QCheckBox::released, this, &SvView::showHideTrajects);
    connect(showCursorsCheck, &QCheckBox::released, this, &SvView::showHideCursors);
    connect(showCurvesCheck, &QCheckBox::released, this, &SvView::showHideCurves);
    connect(showTriggersCheck, &QCheckBox::released, this, &SvView::showHideTriggers);
    connect(configButton, &QToolButton::clicked, this, &SvView::sendConfigOSC);
    connect(cpuButton, &QToolButton::clicked, this, &SvView::showCPUinfo);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setMovable(false);
    // addWidget makes the bar the owner of each group. The fixed widths add up to 130 + 145 + 135
    // + 190 + 55 = 655, which leaves 135 pixels of the window's minimum width of 790 for spacing;
    // a wider group uses that up.
    bar->addWidget(transport);
    bar->addWidget(timeGroup);
    bar->addWidget(speed);
    bar->addWidget(kinds);
    bar->addWidget(configGroup);
    addToolBar(Qt::TopToolBarArea, bar);
}

void SvView::createSpeedSlider()
{
    speedSlider = new QSlider(Qt::Horizontal);
    speedSlider->setObjectName(QStringLiteral("speedSlider"));
    // The range must be set before the value: a new slider runs from 0 to 99 and would cut 100
    // down to 99.
    speedSlider->setRange(-1000, 1000);
    speedSlider->setValue(100);
    speedSlider->setTickInterval(10);
    speedSlider->setTickPosition(QSlider::NoTicks);
    speedSlider->setPalette(QPalette(QColor(155, 55, 0, 255)));
    // Stretch 1 lets the slider fill the status bar. Widgets added this way are covered while a
    // showMessage text is displayed.
    statusBar()->addWidget(speedSlider, 1);
}

// The empty body keeps QMainWindow's own handler, which would ask createPopupMenu for a menu, from
// running.
void SvView::contextMenuEvent(QContextMenuEvent *)
{
}

QMenu *SvView::createPopupMenu()
{
    return nullptr;
}

void SvView::languageChange()
{
}

void SvView::closeEvent(QCloseEvent *event)
{
    // The title bar does what "&Quit" does, so no score is lost unasked.
    if (noScoreOpen) {
        event->accept();
        // With no score open there is nothing to ask about, so the program is told to end with
        // code 0.
        m_prompts.exitApplication(0);
        return;
    }
    // Refused first, so this event never closes the window by itself; quitDialog decides what
    // follows.
    event->ignore();
    quitDialog();
}

// Checks the index against the list on each call: with two views open, an index of 2 or -1 gives
// null, not a read outside the list. The caller does not own the result and should not keep it,
// since closing the tab destroys the view.
SvScoreViewApi *SvView::currentView() const
{
    if (noScoreOpen || currentIndex < 0 || currentIndex >= scoreViews.size())
        return nullptr;
    return scoreViews.at(currentIndex);
}

// Gives the keyboard back to the score after another widget had it; without an open score the
// focus stays where it is.
void SvView::focusCurrentView()
{
    if (SvScoreViewApi *view = currentView())
        view->widget()->setFocus(Qt::OtherFocusReason);
}

void SvView::setMainWindowTitle(const QString &title)
{
    setWindowTitle(title);
}

// Renames the tab in front as the tab widget sees it, not the one at the currentIndex member, so a
// view calling this from a background tab would rename the wrong one. The test covers calls before
// the tabs are built and after the destructor has deleted them.
void SvView::setCurrentTabText(const QString &text)
{
    if (tabs)
        tabs->setTabText(tabs->currentIndex(), text);
}

// Stops the views one after another and blocks the GUI thread for the sum of the waits. Nothing
// called from the loop may add or remove a view, since that would invalidate the iteration over
// scoreViews.
void SvView::stopAllSchedulers()
{
    for (SvScoreViewApi *view : std::as_const(scoreViews))
        view->scheduler()->stopAndWait();
}
