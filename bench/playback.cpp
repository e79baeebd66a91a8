// playback SCORE.xml SECONDS
//
// Plays a score file as its score view would, without a window: automatic
// step, cursors moving, OSC output and the other flags as the file's
// settings say, from the file's start time. Stops after SECONDS of wall time,
// or earlier at the score's stop time, waits for the playback thread and
// exits 0. The engine's console lines go to standard output. Its datagrams go
// where the score says, 255.255.255.255 included, so it runs only inside a
// network namespace that has nothing but loopback: started anywhere else it
// runs itself again inside a private one.

#include "SvLoopbackNamespace.h"

#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

class FileHost : public SvScoreHost
{
public:
    explicit FileHost(const QString &fileName)
        : m_score(std::make_unique<SvScore>(fileName))
    {
    }

    SvScore *score() const override { return m_score.get(); }

private:
    std::unique_ptr<SvScore> m_score;
};

} // namespace

int main(int argc, char **argv)
{
    svRunInLoopbackNamespace(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const double seconds = args.size() == 3 ? args.at(2).toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(seconds) || seconds < 0.0) {
        std::fprintf(stderr, "usage: playback SCORE.xml SECONDS\n");
        return 2;
    }

    FileHost host(args.at(1));
    const SvEnv env = host.score()->env();

    // As the score view sets up its scheduler.
    SvScheduler scheduler(&host);
    scheduler.setMoveCursors(true);
    scheduler.setAutoStep(true);
    scheduler.setBroadcastMode(env.broadcastMode);
    scheduler.setOSCoutMode(env.oscOutMode);
    scheduler.setSendIFmessages(env.sendIFmessages);
    scheduler.setStartTime(env.startTime);
    scheduler.setStopTime(env.stopTime);
    scheduler.setCirclesAlgo(env.circlesAlgo, false);
    scheduler.loadArgsFlags();
    scheduler.prepare();

    // Play refuses a score without cursors, as the view's play does.
    if (env.nbCursors <= 0 || !scheduler.startPlaying())
        return 0;

    const QDeadlineTimer deadline(qint64(seconds * 1000.0));
    while (scheduler.isPlaying() && !deadline.hasExpired())
        QThread::msleep(1);
    scheduler.stopAndWait();
    return 0;
}
