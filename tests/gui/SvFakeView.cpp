/*
 * Builds a view over a real score and scheduler and carries out the transport, tempo, OSC, saving
 * and flag requests made of it. The constructor loads or creates the score, copies its settings
 * into the flags and the scheduler, then reports to the host. Later calls add a log entry where a
 * test may want to see them, act on the score or scheduler and pass visible changes back to the
 * host. Playback has to end before the scheduler and the score go away, which the destructor sees
 * to.
 */
#include "SvFakeView.h"

SvFakeView::SvFakeView(SvViewHost *host, const QString &name, int length, int height,
                       bool useGivenBounds)
    : m_host(host)
    , m_timer(new QTimer(this))
{
    Q_UNUSED(useGivenBounds);
    // A name with ".xml" anywhere in it is read as an existing file, so save() writes straight
    // back to it. Other names give a new score of the given size that still needs saveAs(). The
    // match is case sensitive.
    if (name.contains(QLatin1String(".xml"))) {
        m_score = std::make_unique<SvScore>(name);
        fileName = name;
        neverSaved = false;
    } else {
        m_score = std::make_unique<SvScore>(name, 0, length, height);
    }
    const SvEnv env = m_score->env();
    using namespace SvCheck;
    flags[CirclesAlgo] = env.circlesAlgo;
    flags[MoveCursors] = env.moveCursors;
    flags[BroadcastMode] = env.broadcastMode;
    flags[VisualMode] = env.visualMode;
    flags[SendIFmessages] = env.sendIFmessages;
    flags[OscOutMode] = env.oscOutMode;
    flags[OscInMode] = env.oscInMode;
    flags[SnapGrid] = env.snapGrid;
    flags[ShowGrid] = env.showGrid;
    flags[AutoGridStep] = env.autoGridStep;
    flags[ShowTrajects] = env.showTrajects;
    flags[ShowCursors] = env.showCursors;
    flags[ShowCurves] = env.showCurves;
    flags[ShowTriggers] = env.showTriggers;
    flags[CrossesDraw] = env.crossesDraw;
    flags[CirclesDraw] = env.circlesDraw;
    flags[RectDraw] = env.rectDraw;
    flags[ShowCursorsArea] = env.showCursorsArea;
    flags[DisplayOn] = env.displayOn;
    flags[ScoreDraw] = env.scoreDraw;
    // The one flag not taken from the score's settings: a view starts in 2D.
    flags[Is3D] = false;

    m_scheduler = std::make_unique<SvScheduler>(this);
    m_scheduler->setOSCoutMode(env.oscOutMode);
    m_scheduler->setSendIFmessages(env.sendIFmessages);
    m_scheduler->setBroadcastMode(env.broadcastMode);
    m_scheduler->setTempo(env.globalTempo);
    m_scheduler->setStartTime(env.startTime);
    m_scheduler->setStopTime(env.stopTime);
    m_scheduler->prepare();
    updateViewMenus();
    connect(m_timer, &QTimer::timeout, this, [this] { refreshView(); });
    m_host->setMainWindowTitle(QStringLiteral("Sorvan Viewer - %1 %").arg(zoom));
    if (env.oscInMode)
        setOSCinListening(true);
    built.append(this);
}

SvFakeView::~SvFakeView()
{
    built.removeAll(this);
    // The running state is read before stopAndWait() below, so the last entry tells whether the
    // thread had already finished when destruction began.
    log << (m_scheduler->isRunning() ? QStringLiteral("destroyed:running")
                                     : QStringLiteral("destroyed:finished"));
    endLogs.append(log);
    m_scheduler->stopAndWait();
    m_scheduler.reset();
}

void SvFakeView::togglePlayback()
{
    log << QStringLiteral("togglePlayback");
    if (!m_scheduler->isReady())
        return;
    // A score without cursors is never started: the request turns into a stop, and the log then
    // holds both "togglePlayback" and "stopPlayback".
    if (m_scheduler->isPlaying() || m_score->env().nbCursors <= 0)
        stopPlayback();
    else
        m_scheduler->startPlaying();
    m_host->updatePlayButton();
}

void SvFakeView::stopPlayback()
{
    log << QStringLiteral("stopPlayback");
    if (m_scheduler->isPlaying())
        m_scheduler->stop();
}

void SvFakeView::resetPlayback()
{
    log << QStringLiteral("resetPlayback");
    // Readiness is withdrawn first, so togglePlayback() returns early while the scheduler is being
    // stopped.
    m_scheduler->setReady(false);
    m_scheduler->stopAndWait();
    m_scheduler->prepare();
}

void SvFakeView::setTempo(float tempo)
{
    m_score->setGlobalTempo(tempo);
    m_scheduler->setTempo(tempo);
}

void SvFakeView::startRefreshTimer()
{
    const int step = m_score->env().displayStep;
    // A zero or negative display step falls back to 33 ms; a step of 20 gives a tick every 20 ms.
    m_timer->start(step > 0 ? step : 33);
}

void SvFakeView::refreshView()
{
    m_host->updateTimeLabel(this, m_scheduler->time());
}

void SvFakeView::setOSCinListening(bool on)
{
    log << (on ? QStringLiteral("oscOn") : QStringLiteral("oscOff"));
    oscListening = on;
}

bool SvFakeView::save()
{
    log << QStringLiteral("save");
    if (neverSaved)
        return saveAs();
    return m_score->writeFile(fileName);
}

bool SvFakeView::saveAs()
{
    log << QStringLiteral("saveAs");
    const QString name = saveAsAnswer ? saveAsAnswer(this) : QString();
    bool written = false;
    // An empty or one-character name counts as cancelled. The file name and neverSaved change only
    // after a successful write.
    if (name.size() > 1 && m_score->writeFile(name)) {
        fileName = name;
        neverSaved = false;
        written = true;
    }
    const SvEnv env = m_score->env();
    // The tab text is set again even when nothing was written, for example "[100x50] s".
    m_host->setCurrentTabText(QStringLiteral("[%1x%2] ").arg(env.length).arg(env.height)
                              + env.name);
    return written;
}

void SvFakeView::switchOSCinMode()
{
    flip(SvCheck::OscInMode);
    setOSCinListening(flags[SvCheck::OscInMode]);
}

void SvFakeView::switchCirclesAlgo()
{
    resetPlayback();
    flags[SvCheck::CirclesAlgo] = !flags[SvCheck::CirclesAlgo];
    // Circle drawing follows the algorithm flag, whatever it was before.
    flags[SvCheck::CirclesDraw] = flags[SvCheck::CirclesAlgo];
    updateViewMenus();
}

void SvFakeView::flip(SvCheck::Index index)
{
    flags[index] = !flags[index];
    log << QStringLiteral("flip%1").arg(int(index));
    updateViewMenus();
}
