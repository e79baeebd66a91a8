// oscchurn [--control] [CYCLES]
//
// A shown, playing view takes OSC create/delete churn on its input over
// loopback: CYCLES (20,000 by default) cycles of "create a 200-point curve,
// delete it, play", then as many of "create a trigger, delete it, play".
// Every delete stops playback, so play restarts it each cycle. Reports the
// resident set size before and after each series, the heap in use (what the
// program holds, without the free memory the allocator keeps: it tells
// retention from allocator slack) and the cycles per second. --control
// shows the view's control center during the churn and reports what its
// tables still hold after each series.
// Run under xvfb-run; it enters a private network namespace by itself.

#include "SvBenchFloodView.h"
#include "SvBenchMemory.h"
#include "SvControlCenter.h"
#include "SvQuietViewHost.h"
#include "SvLoopbackNamespace.h"

#include "SvCursor.h"
#include "SvGLScore.h"
#include "SvListener.h"
#include "SvOscTestSupport.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"

#include "SvProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace SvOscTest;

namespace {

const SvColor white{0, QColor(255, 255, 255, 255)};
constexpr int curvePoints = 200;
constexpr int warmUpCycles = 200;


class Sender
{
public:
    explicit Sender(quint16 port)
        : m_fd(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(port);
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { ::close(m_fd); }

    void send(const QByteArray &datagram)
    {
        while (::sendto(m_fd, datagram.constData(), size_t(datagram.size()), 0,
                        reinterpret_cast<const sockaddr *>(&m_to), sizeof m_to)
               < 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

private:
    int m_fd;
    sockaddr_in m_to{};
};

// Lets the view read its input until done() holds; false after 5 s.
bool pumpUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}


struct Series {
    long before = 0;
    long after = 0;
    long heapBefore = 0;
    long heapAfter = 0;
    double seconds = 0.0;
    int cycles = 0;
    bool complete = true;
};

// One cycle: create (the view's count of its kind grows by one), delete that
// object, play (the view plays again).
Series churn(SvGLScore &view, Sender &sender, int cycles, bool curves)
{
    std::vector<QByteArray> create;
    if (curves) {
        create.push_back(message("/sorvan/ctrl/curve/add/begin", ",fffiiiii",
                                 {1.0f, 1.0f, 0.0f, 7, 0, 200, 100, 50}));
        for (int p = 0; p < curvePoints; ++p)
            create.push_back(message("/sorvan/ctrl/curve/add/pt", ",ff",
                                     {float(p) * 0.05f, float(p % 10) * 0.1f}));
        create.push_back(message("/sorvan/ctrl/curve/add/end", ","));
    } else {
        create.push_back(message("/sorvan/ctrl/trigger/new", ",fffiiiiii",
                                 {2.0f, 1.0f, 0.0f, 7, 0, 1, 200, 100, 50}));
    }
    const QByteArray play = message("/sorvan/ctrl/play", ",");
    const char *deleteAddress = curves ? "/sorvan/ctrl/curve/delete" : "/sorvan/ctrl/trigger/delete";
    auto count = [&] { return curves ? view.nbCurves() : view.nbTriggers(); };
    const int base = count();

    Series s;
    QElapsedTimer timer;
    for (int c = 0; c < warmUpCycles + cycles; ++c) {
        if (c == warmUpCycles) {
            s.before = residentKiB();
            s.heapBefore = heapInUseKiB();
            timer.start();
        }
        const int32_t id = curves ? view.score()->nextCurveID() : view.score()->nextTriggerID();
        for (const QByteArray &d : create)
            sender.send(d);
        if (!pumpUntil([&] { return count() == base + 1; })) {
            s.complete = false;
            break;
        }
        sender.send(message(deleteAddress, ",i", {id}));
        sender.send(play);
        if (!pumpUntil([&] { return count() == base && view.isPlaying(); })) {
            s.complete = false;
            break;
        }
        ++s.cycles;
    }
    s.seconds = double(timer.elapsed()) / 1000.0;
    s.after = residentKiB();
    s.heapAfter = heapInUseKiB();
    s.cycles -= warmUpCycles;
    return s;
}

void print(const char *name, const Series &s)
{
    std::printf("%-8s %6d cycles%s  RSS %8.1f MB -> %8.1f MB  growth %+7.2f MB  %7.0f cycles/s\n",
                name, s.cycles, s.complete ? "" : " (INCOMPLETE)", double(s.before) / 1024.0,
                double(s.after) / 1024.0, double(s.after - s.before) / 1024.0,
                s.seconds > 0 ? double(s.cycles) / s.seconds : 0.0);
    std::printf("%-8s heap in use %7.1f MB -> %8.1f MB  growth %+7.2f MB  (%+.1f bytes a cycle)\n",
                "", double(s.heapBefore) / 1024.0, double(s.heapAfter) / 1024.0,
                double(s.heapAfter - s.heapBefore) / 1024.0,
                s.cycles > 0 ? double(s.heapAfter - s.heapBefore) * 1024.0 / s.cycles : 0.0);
}

// What the control center still holds: rows and the widgets under each
// table's viewport (cell widgets end up there).
void printControlCenter(const SvControlCenter &center)
{
    std::printf("control center:");
    for (int kind = CurveObject; kind <= TriggerObject; ++kind) {
        const QTableWidget *t = center.table(kind);
        std::printf("  kind %d: %d rows, %d viewport children", kind, t->rowCount(),
                    int(t->viewport()->children().size()));
    }
    std::printf(", %d objects under it\n",
                int(center.findChildren<QObject *>().size()));
}

} // namespace

int main(int argc, char **argv)
{
    svRunInLoopbackNamespace(argc, argv);
    // As the program starts.
    SvProcess::holdAllocatorThresholds();
    QApplication app(argc, argv);
    int cycles = 20000;
    bool withControl = false;
    for (int k = 1; k < argc; ++k) {
        if (QByteArray(argv[k]) == "--control")
            withControl = true;
        else
            cycles = std::atoi(argv[k]);
    }
    SvQuietViewHost host;
    SvGLScore view(nullptr, &host, QStringLiteral("churn"), 100, 50, true);
    // One cursor, so play is accepted, on a long line.
    SvScore &score = *view.score();
    const SvPoint start{0, 0.0f, 10.0f, 0.0f};
    SvTraject *line = score.addTraject(start, 0, 0, 0, 0, QStringLiteral("t"), white, LineShape);
    line->setLine(start, SvPoint{0, 90.0f, 10.0f, 0.0f});
    line->updateBounds(start, 1.0f);
    score.addCursor(start, 0, 0, line, 0, 0, QStringLiteral("k"), white, true, SingleMode, 1.0f,
                    0.0f, 90.0f);
    score.updateNextIDs();
    showFloodedView(view);
    if (withControl)
        view.openControl();
    Sender sender(view.oscInPort());

    print("curves", churn(view, sender, cycles, true));
    if (withControl)
        printControlCenter(*view.controlCenter());
    print("triggers", churn(view, sender, cycles, false));
    if (withControl)
        printControlCenter(*view.controlCenter());
    view.resetPlayback();
    view.setOSCinListening(false);
    return 0;
}
