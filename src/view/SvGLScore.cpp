/*
 * Holds one score in a GL widget and connects it with the scheduler, the tool windows, the menus
 * and OSC input. The view flags live in members copied from the score's env. A command changes the
 * member, passes it to the scheduler if that holds a copy, and calls toggled(), which writes the
 * flags back to the env and refreshes the menu checks. Once the scheduler exists, the env and the
 * cursor timelines are written under an SvEditLock. OSC datagrams come in through a UDP socket and
 * go to the listener in bounded shares, so that a flood cannot hold up painting.
 */
#include "SvGLScore.h"

#include "SvConsole.h"
#include "SvControlCenter.h"
#include "SvCursor.h"
#include "SvEditLock.h"
#include "SvListener.h"
#include "SvNumbers.h"
#include "SvObjectEditor.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTime.h"
#include "SvViewHost.h"
#include "SvViewToolHost.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QStringList>
#include <QSurfaceFormat>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cmath>

namespace {

// Matched as whole strings, so a version has to be added here before its scores open without the
// notice.
const QStringList acceptedVersions = {
    QStringLiteral("0.631b"), QStringLiteral("0.635b"), QStringLiteral("0.636b"),
    QStringLiteral("0.637b"), QStringLiteral("0.638b"), QStringLiteral("0.639b"),
};

} // namespace

// Builds the view in dependency order: score, flags, scheduler, tool windows, camera, listener,
// and OSC input last. Each step uses what the earlier ones made, so moving one needs a look at
// what it reads. With useGivenBounds the workspace takes length and height from the caller,
// otherwise from the env.
SvGLScore::SvGLScore(QWidget *parent, SvViewHost *mainWindow, const QString &fileName, int length,
                     int height, bool useGivenBounds)
    : QOpenGLWidget(parent)
    , m_mainWindow(mainWindow)
{
    // The drawing uses the fixed-function pipeline.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    // Has to come before the widget is first shown, since the context is created from this format.
    setFormat(format);
    setMouseTracking(true);
    // Keys reach the view by click and by tab; it never grabs the keyboard,
    // since an X11 grab holds the whole display.
    setFocusPolicy(Qt::StrongFocus);

    // The text may stand anywhere in the name, not just at its end. Other names take the
    // constructor with explicit length and height and leave m_neverSaved as it was.
    if (fileName.contains(QLatin1String(".xml"))) {
        m_score = std::make_unique<SvScore>(fileName);
        // A file that exists but could not be read must never be overwritten
        // by the empty score that stands in for it; one that does not exist
        // yet is created by the first save.
        m_neverSaved = !m_score->isFileRead() && QFileInfo::exists(fileName);
    } else {
        m_score = std::make_unique<SvScore>(fileName, 0, length, height);
    }
    m_score->setHolder(this);

    // A working copy: the path set below counts for the score only after setEnv().
    SvEnv env = m_score->env();
    const SvLoadError &failure = m_score->loadError();
    if (failure.isError()) {
        // A file that could not be read has no version to judge: say why.
        SvConsole::line(QStringLiteral("Score file ") + fileName
                        + (failure.hasPosition() ? QStringLiteral(", ") : QStringLiteral(": "))
                        + failure.describe());
        prompts().warning(this, QStringLiteral("Warning !"),
                          QStringLiteral("The score file %1 could not be read:\n%2")
                              .arg(fileName, failure.describe()));
    } else if (acceptedVersions.contains(env.version)) {
        SvConsole::line(QStringLiteral("Opening Score - XML Version(v%1) OK").arg(env.version));
    } else {
        prompts().about(this, QStringLiteral("Warning !"),
                        QStringLiteral("The XML score seems to be from an older\nversion of Sorvan "
                                       "(before 0.631b).\nPlease check the XML and re-open the "
                                       "score.\n"));
    }

    // Keeps the trailing slash: "a/b/s.xml" gives "a/b/". Without a slash lastIndexOf() returns
    // -1, so the length is 0 and the path empty.
    env.path = fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    m_score->setEnv(env);
    // For a file that exists but was not read, the saved names stay unset, so nothing here points
    // a later save at it.
    if (!m_neverSaved) {
        m_savedFile = fileName;
        m_savedPath = env.path;
        m_savedName = env.name;
    }

    m_nbCurves = env.nbCurves;
    m_nbTrajects = env.nbTrajects;
    m_nbTriggers = env.nbTriggers;
    m_nbCursors = env.nbCursors;
    const int32_t workspaceLength = useGivenBounds ? length : env.length;
    const int32_t workspaceHeight = useGivenBounds ? height : env.height;

    loadColors();

    m_visualMode = env.visualMode;
    m_oscInMode = env.oscInMode;
    m_oscOutMode = env.oscOutMode;
    m_showTrajects = env.showTrajects;
    m_showCursors = env.showCursors;
    m_showCurves = env.showCurves;
    m_showTriggers = env.showTriggers;
    m_showGrid = env.showGrid;
    m_crossesDraw = env.crossesDraw;
    m_scoreDraw = env.scoreDraw;
    m_displayOn = env.displayOn;
    m_circlesDraw = env.circlesDraw;
    m_rectDraw = env.rectDraw;
    m_snapGrid = env.snapGrid;
    m_autoGridStep = env.autoGridStep;
    m_showCursorsArea = env.showCursorsArea;
    m_circlesAlgo = env.circlesAlgo;
    m_sendIFmessages = env.sendIFmessages;
    // Starts switched on whatever the env holds, unlike the flags around it; the next
    // storeViewState() writes this value to the env.
    m_moveCursors = true;
    m_broadcastMode = env.broadcastMode;
    m_gridOpacity = 0.3f;
    m_cursorZonesOpacity = 0.2f;
    m_antialiasingAtInit = true;
    m_gridStep = env.gridStep;
    m_gridStepHundredths = hundredthsOf(m_gridStep);

    m_scheduler = std::make_unique<SvScheduler>(&m_schedulerHost);
    // The scheduler keeps its own copies of these settings, and they are handed over before
    // prepare() is called.
    m_scheduler->setMoveCursors(m_moveCursors);
    m_scheduler->setAutoStep(true);
    m_scheduler->setBroadcastMode(m_broadcastMode);
    m_scheduler->setOSCoutMode(m_oscOutMode);
    m_scheduler->setSendIFmessages(m_sendIFmessages);
    m_scheduler->setStartTime(env.startTime);
    m_scheduler->setStopTime(env.stopTime);
    m_scheduler->setCirclesAlgo(m_circlesAlgo, false);
    m_scheduler->loadArgsFlags();
    m_scheduler->prepare();

    updateViewMenus();

    // The tool windows take a reference to this host, so it is made before them and has to outlive
    // them.
    m_toolHost = std::make_unique<SvViewToolHost>(*this);
    m_objectEditor = new SvObjectEditor(*m_toolHost, this);
    m_controlCenter = new SvControlCenter(*m_toolHost, this);
    m_speedEditor = new SvTime(*m_toolHost, SvTime::Speed, this);
    m_widthEditor = new SvTime(*m_toolHost, SvTime::Width, this);

    // Assigning replaces the whole camera, so the hooks and the viewport size are set afterwards;
    // set earlier, they would be lost.
    m_camera = SvCamera(workspaceLength, workspaceHeight);
    m_camera.setHooks({
        [this](float factor) { cameraZoomed(factor); },
        [this](float dx, float dy) { cameraPanned(dx, dy); },
        [this] { cameraViewReset(); },
    });
    m_camera.setViewportSize(frameSize().width(), frameSize().height());
    // The mask keeps the low 31 bits, so the seed is never negative as an int32_t.
    m_randomSeed = int32_t(QDateTime::currentSecsSinceEpoch() & 0x7fffffff);

    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &SvGLScore::refreshView);

    setTitle();

    // Needed before the input opens: processUDPMessage() uses the listener without a null check.
    m_listener = std::make_unique<SvListener>(*this);

    if (m_oscInMode)
        setOSCinListening(true);

    m_camera.updateGlyphSize();
    placeCursors();
}

// Takes down the users of an object before the object itself. The widget's own child cleanup would
// come too late for the tool windows, as it runs after the members are gone.
SvGLScore::~SvGLScore()
{
    // The tool windows reach the score through the host: they go first.
    delete m_objectEditor;
    delete m_controlCenter;
    delete m_speedEditor;
    delete m_widthEditor;
    // The timer and the socket call slots of this view, so both are silenced before the scheduler
    // and the listener they lead to are freed.
    m_refreshTimer->stop();
    setOSCinListening(false);
    // Waits for the scheduler to finish before freeing it, and the score goes last of all.
    m_scheduler->stopAndWait();
    m_scheduler.reset();
    m_listener.reset();
    m_score.reset();
}

SvScore *SvGLScore::score() const
{
    return m_score.get();
}

SvScheduler *SvGLScore::scheduler() const
{
    return m_scheduler.get();
}

SvObjectRows *SvGLScore::objectRows() const
{
    // A row source set in m_objectRows takes precedence over the control center.
    if (m_objectRows)
        return m_objectRows;
    return m_controlCenter;
}

SvPrompts &SvGLScore::prompts() const
{
    return m_mainWindow->prompts();
}

bool SvGLScore::isPlaying() const
{
    return m_scheduler->isPlaying();
}

int32_t SvGLScore::hundredthsOf(float step)
{
    // Written as a negated comparison so that NaN gets 1 as well, along with 0, negatives and 0.01
    // itself.
    if (!(step > 0.01f))
        return 1;
    // Rounding down must not yield 0, so the result is at least one hundredth.
    return std::max(1, SvNumbers::hundredths(step, SvNumbers::Rounding::Floor));
}

QString SvGLScore::titleText() const
{
    return QStringLiteral("Sorvan Viewer - %1 %2").arg(zoomPercent()).arg(QLatin1Char('%'));
}

void SvGLScore::setTitle()
{
    m_mainWindow->setMainWindowTitle(titleText());
}

// Gives the context cursor new speed or width states, chosen by the flag. Does nothing without a
// context cursor or when that cursor is no longer among the score's.
void SvGLScore::assignTimeline(const SvTimeState *states, int count, bool speed)
{
    if (!m_ix.contextCursor)
        return;
    // A cursor that left the score may still be pointed to; it is alive but
    // no longer shown or played.
    bool inScore = false;
    // Compares pointers over the listed IDs, so the context cursor is not read until it is known
    // to be in the score.
    for (int32_t id : m_score->cursorIDs()) {
        if (m_score->cursor(id) == m_ix.contextCursor) {
            inScore = true;
            break;
        }
    }
    if (!inScore)
        return;
    // Held until the method returns, so the scheduler is kept out while the states are replaced.
    SvEditLock lock(*m_scheduler);
    if (speed)
        m_ix.contextCursor->setSpeedStates(states, count);
    else
        m_ix.contextCursor->setWidthStates(states, count);
}

void SvGLScore::openControl()
{
    m_controlCenter->setVisible(true);
    m_controlCenter->setFocus();
}

void SvGLScore::openEditor()
{
    // Filled with the mouse position and the selection before it is shown, so it doesn't appear
    // with the previous contents.
    m_objectEditor->prepareNewObject(m_ix.mousePoint.x, m_ix.mousePoint.y, m_ix.selected);
    m_objectEditor->show();
    m_objectEditor->setFocus();
}

void SvGLScore::editSpeed()
{
    releaseKeyboard();
    m_speedEditor->show();
}

void SvGLScore::editWidth()
{
    releaseKeyboard();
    m_widthEditor->show();
}

void SvGLScore::open3DCenter()
{
}

// View state and flags.

void SvGLScore::loadColors()
{
    const SvEnv env = m_score->env();
    m_backgroundColor = env.backgroundColor;
    m_scoreColor = env.scoreColor;
    m_gridColor = env.gridColor;
}

// Brings the object counts and the camera's workspace back in line with the env after the score
// has changed.
void SvGLScore::loadStatsAndBounds()
{
    const SvEnv env = m_score->env();
    m_nbCurves = env.nbCurves;
    m_nbTrajects = env.nbTrajects;
    m_nbTriggers = env.nbTriggers;
    m_nbCursors = env.nbCursors;
    m_camera.setWorkspace(env.length, env.height);
}

// Copies the view's flags into the env, the reverse of what the constructor does. A new persistent
// flag needs a line in both, or it is lost on saving or on opening.
void SvGLScore::storeViewState()
{
    // Starts from the current env, so fields that the view doesn't mirror keep their values.
    SvEnv env = m_score->env();
    env.visualMode = m_visualMode;
    env.oscOutMode = m_oscOutMode;
    env.oscInMode = m_oscInMode;
    env.showTrajects = m_showTrajects;
    env.showCursors = m_showCursors;
    env.showCurves = m_showCurves;
    env.showTriggers = m_showTriggers;
    env.showGrid = m_showGrid;
    env.crossesDraw = m_crossesDraw;
    env.scoreDraw = m_scoreDraw;
    env.displayOn = m_displayOn;
    env.circlesDraw = m_circlesDraw;
    env.rectDraw = m_rectDraw;
    env.snapGrid = m_snapGrid;
    env.autoGridStep = m_autoGridStep;
    env.gridStep = m_gridStep;
    env.showCursorsArea = m_showCursorsArea;
    env.circlesAlgo = m_circlesAlgo;
    env.sendIFmessages = m_sendIFmessages;
    env.moveCursors = m_moveCursors;
    env.broadcastMode = m_broadcastMode;
    // The view holds no copy of the playback window; the scheduler's values are the current ones.
    env.startTime = m_scheduler->startTime();
    env.stopTime = m_scheduler->stopTime();
    // Taken just for the write, after the scheduler has been queried.
    SvEditLock lock(*m_scheduler);
    m_score->setEnv(env);
}

// Sends the state of every check as one set, so the menus follow this view also after a change
// that came by OSC.
void SvGLScore::updateViewMenus()
{
    SvViewChecks checks{};
    checks[SvCheck::CirclesAlgo] = m_circlesAlgo;
    checks[SvCheck::MoveCursors] = m_moveCursors;
    checks[SvCheck::BroadcastMode] = m_broadcastMode;
    checks[SvCheck::VisualMode] = m_visualMode;
    checks[SvCheck::SendIFmessages] = m_sendIFmessages;
    checks[SvCheck::OscOutMode] = m_oscOutMode;
    checks[SvCheck::OscInMode] = m_oscInMode;
    checks[SvCheck::SnapGrid] = m_snapGrid;
    checks[SvCheck::ShowGrid] = m_showGrid;
    checks[SvCheck::AutoGridStep] = m_autoGridStep;
    checks[SvCheck::ShowTrajects] = m_showTrajects;
    checks[SvCheck::ShowCursors] = m_showCursors;
    checks[SvCheck::ShowCurves] = m_showCurves;
    checks[SvCheck::ShowTriggers] = m_showTriggers;
    checks[SvCheck::CrossesDraw] = m_crossesDraw;
    checks[SvCheck::CirclesDraw] = m_circlesDraw;
    checks[SvCheck::RectDraw] = m_rectDraw;
    checks[SvCheck::ShowCursorsArea] = m_showCursorsArea;
    checks[SvCheck::DisplayOn] = m_displayOn;
    checks[SvCheck::ScoreDraw] = m_scoreDraw;
    checks[SvCheck::Is3D] = m_camera.is3D();
    m_mainWindow->updateChecks(checks);
}

// The shared last step of the flag commands. Call it after the members have changed, since both
// calls read them.
void SvGLScore::toggled()
{
    storeViewState();
    updateViewMenus();
}

void SvGLScore::switchVisualMode()
{
    m_visualMode = !m_visualMode;
    toggled();
}

void SvGLScore::switchOSCinMode()
{
    m_oscInMode = !m_oscInMode;
    // The flag records what was asked for: it stays on even if the port could not be bound, and a
    // later call with true tries again.
    setOSCinListening(m_oscInMode);
    toggled();
}

void SvGLScore::switchOSCoutMode()
{
    m_oscOutMode = !m_oscOutMode;
    // Without this the scheduler would go on with its old copy, as toggled() doesn't reach it.
    m_scheduler->setOSCoutMode(m_oscOutMode);
    toggled();
}

void SvGLScore::switchSendIFmessages()
{
    m_sendIFmessages = !m_sendIFmessages;
    m_scheduler->setSendIFmessages(m_sendIFmessages);
    toggled();
}

void SvGLScore::switchMoveCursors()
{
    m_moveCursors = !m_moveCursors;
    m_scheduler->setMoveCursors(m_moveCursors);
    toggled();
}

void SvGLScore::switchBroadcastMode()
{
    m_broadcastMode = !m_broadcastMode;
    m_scheduler->setBroadcastMode(m_broadcastMode);
    toggled();
}

// This and the similar commands below touch drawing flags that the scheduler has no copy of, so
// toggled() is all they need.
void SvGLScore::showHideTrajects()
{
    m_showTrajects = !m_showTrajects;
    toggled();
}

void SvGLScore::showHideCursors()
{
    m_showCursors = !m_showCursors;
    toggled();
}

void SvGLScore::showHideCurves()
{
    m_showCurves = !m_showCurves;
    toggled();
}

void SvGLScore::showHideTriggers()
{
    m_showTriggers = !m_showTriggers;
    toggled();
}

void SvGLScore::showHideGrid()
{
    m_showGrid = !m_showGrid;
    toggled();
}

void SvGLScore::showHideCrosses()
{
    m_crossesDraw = !m_crossesDraw;
    toggled();
}

void SvGLScore::showHideScore()
{
    m_scoreDraw = !m_scoreDraw;
    toggled();
}

void SvGLScore::showHideScreenInfos()
{
    m_displayOn = !m_displayOn;
    toggled();
}

void SvGLScore::showHideCurvesCircles()
{
    m_circlesDraw = !m_circlesDraw;
    toggled();
}

void SvGLScore::showHideCurvesRect()
{
    m_rectDraw = !m_rectDraw;
    toggled();
}

void SvGLScore::showHideCursorsArea()
{
    m_showCursorsArea = !m_showCursorsArea;
    toggled();
}

void SvGLScore::switchSnapToGrid()
{
    m_snapGrid = !m_snapGrid;
    toggled();
}

void SvGLScore::switchAutoGridStep()
{
    m_autoGridStep = !m_autoGridStep;
    // Switching on sets the step to a tenth of the workspace length, 20 for a length of 200;
    // switching off keeps the step as it is.
    if (m_autoGridStep) {
        m_gridStep = float(m_camera.length()) / 10.0f;
        // The two fields hold the same step in different units and have to change together.
        m_gridStepHundredths = hundredthsOf(m_gridStep);
    }
    toggled();
}

void SvGLScore::oscShow(int type, int value)
{
    // Just 1 means on; 0 and every other number mean off.
    const bool on = value == 1;
    switch (type) {
    case CurveObject:
        m_showCurves = on;
        break;
    case TrajectObject:
        m_showTrajects = on;
        break;
    case CursorObject:
        m_showCursors = on;
        break;
    case TriggerObject:
        m_showTriggers = on;
        break;
    default:
        // An unknown type changes no flag, though toggled() still runs.
        break;
    }
    toggled();
}

// Sets the mode outright where switchOSCoutMode() flips it, so a message received twice has the
// same effect as once.
void SvGLScore::oscOSCout(int value)
{
    m_oscOutMode = value == 1;
    m_scheduler->setOSCoutMode(m_oscOutMode);
    toggled();
}

void SvGLScore::oscBroadcast(int value)
{
    m_broadcastMode = value == 1;
    m_scheduler->setBroadcastMode(m_broadcastMode);
    toggled();
}

// OSC input.

bool SvGLScore::oscInBound() const
{
    // An open input may have a socket that isn't bound, so the pointer alone doesn't tell.
    return m_oscInSocket && m_oscInSocket->state() == QAbstractSocket::BoundState;
}

namespace {
// 4 MiB.
constexpr int oscInReceiveBufferSize = 4 << 20;
// The longest an input call may take while matching the time others took.
constexpr int64_t oscInLongestShareMs = 100;
}

bool SvGLScore::bindOSCin(bool reportFailure)
{
    // Takes the low 16 bits of the env's port: 12000 stays 12000, and 70000 becomes 4464.
    const quint16 port = quint16(m_score->env().inPort & 0xffff);
    if (m_oscInSocket->bind(QHostAddress::AnyIPv4, port)) {
        // The default 208 KiB holds about 256 small datagrams: a curve sent
        // point by point while one frame is drawn would lose points. The
        // kernel caps the size at net.core.rmem_max.
        m_oscInSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                                       oscInReceiveBufferSize);
        return true;
    }
    if (reportFailure)
        SvConsole::line(QStringLiteral("OSC UDP Listener could not be bound to port %1").arg(port));
    return false;
}

// Opens or closes the OSC input; asking for the state it is already in is harmless. m_oscInOpen
// says that a socket exists, while oscInBound() says whether it has its port, and the two differ
// when another view holds it.
void SvGLScore::setOSCinListening(bool on)
{
    if (on) {
        if (m_oscInOpen) {
            // Another view may have held the port when this one opened.
            if (!oscInBound())
                bindOSCin(true);
            return;
        }
        SvConsole::line(QStringLiteral("Create and Connect OSC UDP Listener Slot (port=%1) ")
                            .arg(m_score->env().inPort));
        m_oscInSocket = new QUdpSocket(this);
        // Silent: another score's view may still hold the port; the tab
        // switch retries, and a failed retry says so.
        bindOSCin(false);
        connect(m_oscInSocket, &QUdpSocket::readyRead, this, &SvGLScore::processUDPMessage);
        m_oscInOpen = true;
        return;
    }
    if (!m_oscInOpen)
        return;
    SvConsole::line(QStringLiteral("Disconnect and Delete OSC UDP Listener"));
    // Cut off first, so that closing the socket can't call back into this view.
    disconnect(m_oscInSocket, nullptr, this, nullptr);
    // Closed now so the port is free at once; deleted once its events are done.
    m_oscInSocket->close();
    m_oscInSocket->deleteLater();
    // This may run inside processUDPMessage(), through a command that switches the input off. The
    // null pointer is what ends the loop there.
    m_oscInSocket = nullptr;
    m_oscInOpen = false;
}

quint16 SvGLScore::oscInPort() const
{
    // 0 stands for an input that is closed or has no port.
    return oscInBound() ? m_oscInSocket->localPort() : 0;
}

void SvGLScore::setOscInBudget(int datagrams, int milliseconds)
{
    // At least one datagram per call, otherwise the limit would not describe any progress.
    m_oscInBudgetDatagrams = std::max(1, datagrams);
    // 0 is a valid budget and means one datagram per call, since the elapsed time has then reached
    // it after the first.
    m_oscInBudgetMs = std::max(0, milliseconds);
}

void SvGLScore::processUDPMessage()
{
    // A bounded share per call: Qt emits readyRead again while datagrams
    // remain, so a flood drains in order with painting and input served in
    // between. While frames or other work take longer than the budget, a
    // call may take as long as they took since the last call ended: the
    // input keeps half of the thread and does not fall behind.
    const int64_t others = m_oscInIdle.isValid() ? m_oscInIdle.elapsed() : 0;
    // With a budget of 10 ms, 3 ms of other work gives 10, 40 ms gives 40, and 500 ms gives 100,
    // the cap. A budget of 0 is never stretched.
    const int64_t budget =
        m_oscInBudgetMs == 0 ? 0 : std::max<int64_t>(m_oscInBudgetMs, std::min(others, oscInLongestShareMs));
    QElapsedTimer elapsed;
    elapsed.start();
    int handled = 0;
    // A command may switch the input off meanwhile.
    while (m_oscInSocket && m_oscInSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_oscInSocket->receiveDatagram();
        if (!datagram.isValid())
            break;
        // Kept in a local so that the bytes stay alive while the listener reads them.
        const QByteArray data = datagram.data();
        m_listener->receiveDatagram(data.constData(), std::size_t(data.size()));
        m_oscSinceFrame = true;
        // Checked after each datagram, so every call makes progress.
        if (++handled >= m_oscInBudgetDatagrams || elapsed.elapsed() >= budget)
            break;
    }
    // Started at the end, so the next call measures just the time spent outside this method.
    m_oscInIdle.start();
}
