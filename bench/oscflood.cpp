// oscflood [SECONDS] [RATE] [--budget MS] [--score big] [--commands new] [--runs LIST] [--zoomkeys]
//
// A shown view plays a 1,000-object score (250 of each kind) while a sender
// thread floods its OSC input on loopback with property commands (RATE
// datagrams per second, 50,000 by default; 0 sends as fast as it can) for
// SECONDS (10 by default). Three runs: idle, flooded with the per-call
// budget, flooded without it. Reports datagrams sent, handled and lost, the
// receive buffer obtained, the delay of an event posted every 10 ms, and
// refresh ticks per second, and trigger timing as bench/playback_drift
// measures it: a cursor of its own, on a layer of its own, crosses a trigger
// every 250 ms, and a loopback receiver timestamps each message against its
// due time. --budget sets the per-call time budget of the flooded run
// (default: the view's own); --score big plays the 10,000-object benchmark
// score instead (the event delay is then the GUI timer lateness of that
// view); --commands new floods with trigger/new instead of property
// commands and reports how long the backlog took to drain; --runs picks
// among idle,budget,unlimited; --zoomkeys also posts a zoom key (+ and -
// in turn) to the view every 300 ms and reports how long each took to show:
// from the post to the first frame swapped with the new zoom. Run under
// xvfb-run; it enters a private network namespace by itself.

#include "SvBenchFloodView.h"
#include "SvBenchScore.h"
#include "SvQuietViewHost.h"
#include "SvLoopbackNamespace.h"

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvGLScore.h"
#include "SvListener.h"
#include "SvOscTestSupport.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvViewHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <osc/OscReceivedElements.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <cstdio>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace SvOscTest;
using Clock = std::chrono::steady_clock;

namespace {

const SvColor white{0, QColor(255, 255, 255, 255)};
constexpr int perKind = 250;
constexpr int timingID = 1000;
constexpr int timingLayer = 7;
constexpr int timingTriggers = 40;
constexpr double timingInterval = 0.25;
constexpr int timingPort = 47124;

void fill(SvScore &score)
{
    for (int i = 0; i < perKind; ++i) {
        const float x = float(i % 25) * 4.0f;
        const float y = float(i / 25) * 5.0f;
        QVector<SvPoint> points;
        for (int p = 0; p < 20; ++p)
            points.append(SvPoint{p, float(p) * 0.2f, float(p % 5), 0.0f});
        score.addCurve(SvPoint{0, x, y, 0}, i, i, 0, 0, QStringLiteral("c"), white, white, points,
                       20, 0.0f, 5.0f, 1.0f, 0.0f, 20, QStringLiteral("127.0.0.1"), 9)
            ->setDrawType(i % 2 ? SplinesDraw : LinesDraw);
        SvTraject *t = score.addTraject(SvPoint{0, x, y, 0}, i, i, 0, 0, QStringLiteral("t"), white,
                                        i % 2 ? CircleShape : LineShape);
        if (i % 2)
            t->setCircle(SvCircle{1.0f, SvPoint{0, x, y, 0}});
        else
            t->setLine(SvPoint{0, x, y, 0}, SvPoint{0, x + 3, y, 0});
        t->updateBounds(t->position(), 1.0f);
        score.addCursor(t->position(), i, i, t, 0, 0, QStringLiteral("k"), white, true, 1, 0.5f,
                        0.0f, t->length());
        score.addTrigger(SvPoint{0, x + 1, y, 0}, i, i, 0, 0, QStringLiteral("g"), white,
                         QStringLiteral("127.0.0.1"), 9, 1);
    }
    // The timing line: one unit per second, a trigger every 250 ms.
    const SvPoint start{0, 0.0f, -10.0f, 0.0f};
    SvTraject *line = score.addTraject(start, timingID, 0, 0, timingLayer, QStringLiteral("timing"),
                                       white, LineShape);
    line->setLine(start, SvPoint{0, 12.0f, -10.0f, 0.0f});
    line->updateBounds(start, 1.0f);
    SvCursor *cursor = score.addCursor(start, timingID, 0, line, 0, timingLayer,
                                       QStringLiteral("timing"), white, true, SingleMode, 2.0f,
                                       0.0f, 12.0f);
    cursor->setSpeedFactor(1.0f);
    for (int k = 0; k < timingTriggers; ++k)
        score.addTrigger(SvPoint{0, float(timingInterval * (k + 1)), -9.5f, 0.0f}, timingID + k, 0,
                         0, timingLayer, QStringLiteral("timing"), white,
                         QStringLiteral("127.0.0.1"), timingPort, k);
    score.updateNextIDs();
}

struct Figures {
    int64_t sent = 0;
    int64_t handled = 0;
    double delayP99 = 0.0;
    double delayMax = 0.0;
    double ticksPerSecond = 0.0;
    double timingMedian = 0.0;
    double timingP99 = 0.0;
    int timingReceived = 0;
    double drainSeconds = -1.0;
    int keys = 0;
    double keyP50 = 0.0;
    double keyP90 = 0.0;
};

bool newCommands = false;
bool zoomKeys = false;

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void sender(quint16 port, double seconds, int rate, std::atomic<int64_t> &sent)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<QByteArray> commands;
    for (int i = 0; newCommands && i < 256; ++i)
        commands.push_back(message("/sorvan/ctrl/trigger/new", ",fffiiiiii",
                                   {float(i % 100), float(i / 100) * 5.0f + 2.5f, 0.0f, i, 0, i, 255, 255, 255}));
    for (int i = 0; !newCommands && i < 64; ++i) {
        commands.push_back(message("/sorvan/ctrl/cursor/speed", ",if", {i, 0.5f + float(i % 4)}));
        commands.push_back(message("/sorvan/ctrl/trigger/value", ",ii", {i, i}));
        commands.push_back(message("/sorvan/ctrl/curve/angle", ",if", {i, float(i)}));
        commands.push_back(message("/sorvan/ctrl/trigger/pos", ",ifff", {i, 1.0f, float(i % 40), 0.0f}));
    }
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    int64_t n = 0;
    while (Clock::now() < end) {
        const QByteArray &d = commands[size_t(n) % commands.size()];
        if (::sendto(fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<sockaddr *>(&to),
                     sizeof to)
            > 0)
            ++n;
        if (rate > 0) {
            const auto due = start + std::chrono::duration<double>(double(n) / rate);
            if (due > Clock::now())
                std::this_thread::sleep_until(due);
        }
    }
    sent = n;
    ::close(fd);
}

// The trigger value of a timing message: its last int argument.
int lastInt(const char *data, int size)
{
    try {
        const osc::ReceivedPacket packet(data, osc::osc_bundle_element_size_t(size));
        if (!packet.IsMessage())
            return -1;
        const osc::ReceivedMessage message(packet);
        int value = -1;
        for (auto arg = message.ArgumentsBegin(); arg != message.ArgumentsEnd(); ++arg)
            if (arg->IsInt32())
                value = int(arg->AsInt32Unchecked());
        return value;
    } catch (const osc::Exception &) {
        return -1;
    }
}

Figures run(SvGLScore &view, double seconds, int rate, bool flood)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(timingPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::perror("timing receiver");
        std::exit(1);
    }
    timeval timeout{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::atomic<bool> receiving{true};
    std::vector<std::pair<int, Clock::time_point>> arrivals;
    std::thread receiver([&] {
        char data[1500];
        while (receiving.load()) {
            const ssize_t n = ::recv(fd, data, sizeof data, 0);
            const auto at = Clock::now();
            if (n > 0)
                arrivals.emplace_back(lastInt(data, int(n)), at);
        }
    });
    view.resetPlayback();
    const auto started = Clock::now();
    view.togglePlayback();

    const int64_t handledBefore = view.listener()->datagramsReceived();
    std::vector<double> delays;
    auto last = Clock::now();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        const auto now = Clock::now();
        delays.push_back(std::chrono::duration<double, std::milli>(now - last).count() - 10.0);
        last = now;
    });
    int64_t ticks = 0;
    const auto c = QObject::connect(view.refreshTimer(), &QTimer::timeout, &probe, [&] { ++ticks; });
    // A zoom key, posted as the window system would deliver it, and the
    // first frame that shows its zoom.
    std::vector<double> responses;
    QTimer keys;
    keys.setInterval(300);
    bool pending = false;
    int zoomAtPost = 0;
    int keyCount = 0;
    Clock::time_point posted;
    QObject::connect(&keys, &QTimer::timeout, &probe, [&] {
        if (pending)
            return;
        const int key = keyCount++ % 2 == 0 ? Qt::Key_Plus : Qt::Key_Minus;
        zoomAtPost = view.zoomPercent();
        posted = Clock::now();
        pending = true;
        QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    });
    const auto swapped = QObject::connect(&view, &QOpenGLWidget::frameSwapped, &probe, [&] {
        if (pending && view.zoomPercent() != zoomAtPost) {
            responses.push_back(std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
            pending = false;
        }
    });
    if (zoomKeys)
        keys.start();
    std::atomic<int64_t> sent{0};
    std::thread thread;
    if (flood)
        thread = std::thread(sender, view.oscInPort(), seconds, rate, std::ref(sent));
    last = Clock::now();
    probe.start();
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < qint64(seconds * 1000.0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    probe.stop();
    keys.stop();
    QObject::disconnect(c);
    QObject::disconnect(swapped);
    if (thread.joinable())
        thread.join();
    view.stopPlayback();
    // Drain what is still waiting; note when the last sent command was handled.
    QElapsedTimer drain;
    drain.start();
    double drained = -1.0;
    while (drain.elapsed() < (newCommands ? 5000 : 1000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (drained < 0.0 && view.listener()->datagramsReceived() - handledBefore >= sent) {
            drained = double(drain.nsecsElapsed()) / 1e9;
            if (newCommands)
                break;
        }
    }
    receiving.store(false);
    receiver.join();
    ::close(fd);
    std::vector<double> errors;
    for (const auto &[value, at] : arrivals)
        if (value >= 0 && value < timingTriggers)
            errors.push_back(
                std::chrono::duration<double, std::milli>(at - started).count()
                - timingInterval * 1000.0 * (value + 1));
    Figures f;
    f.timingReceived = int(errors.size());
    f.timingMedian = quantile(errors, 0.5);
    f.timingP99 = quantile(errors, 0.99);
    f.sent = sent;
    f.handled = view.listener()->datagramsReceived() - handledBefore;
    f.delayP99 = quantile(delays, 0.99);
    f.delayMax = delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end());
    f.ticksPerSecond = double(ticks) / seconds;
    f.drainSeconds = flood ? drained : 0.0;
    f.keys = int(responses.size());
    f.keyP50 = quantile(responses, 0.5);
    f.keyP90 = quantile(responses, 0.9);
    return f;
}

void print(const char *name, const Figures &f)
{
    std::printf("%-22s sent %9lld  handled %9lld  lost %9lld  event delay p99 %6.2f ms max %6.2f ms"
                "  refresh %5.1f/s  triggers %d, timing median %6.2f ms p99 %6.2f ms  drained %.2f s after\n",
                name, static_cast<long long>(f.sent), static_cast<long long>(f.handled),
                static_cast<long long>(f.sent - f.handled), f.delayP99, f.delayMax, f.ticksPerSecond,
                f.timingReceived, f.timingMedian, f.timingP99, f.drainSeconds);
    if (zoomKeys)
        std::printf("%-22s zoom keys shown %d, response median %6.2f ms p90 %6.2f ms\n", name, f.keys,
                    f.keyP50, f.keyP90);
}

} // namespace

int main(int argc, char **argv)
{
    svRunInLoopbackNamespace(argc, argv);
    double seconds = 10.0;
    int rate = 50000;
    int budgetMs = -1;
    bool big = false;
    QString runs = QStringLiteral("idle,budget,unlimited");
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--budget") && i + 1 < argc)
            budgetMs = std::atoi(argv[++i]);
        else if (a == QLatin1String("--score") && i + 1 < argc)
            big = QString::fromLocal8Bit(argv[++i]) == QLatin1String("big");
        else if (a == QLatin1String("--commands") && i + 1 < argc)
            newCommands = QString::fromLocal8Bit(argv[++i]) == QLatin1String("new");
        else if (a == QLatin1String("--zoomkeys"))
            zoomKeys = true;
        else if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = QString::fromLocal8Bit(argv[++i]);
        else if (positional++ == 0)
            seconds = std::atof(argv[i]);
        else
            rate = std::atoi(argv[i]);
    }
    QApplication app(argc, argv);
    SvQuietViewHost host;
    std::unique_ptr<SvGLScore> owned;
    if (big) {
        // The generated score through a file, as a user would open it.
        static QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/big.xml");
        auto score = SvBenchScore::generateScore();
        {
            SvBenchScore::QuietStdout quiet;
            score->writeFile(file);
        }
        owned = std::make_unique<SvGLScore>(nullptr, &host, file, 0, 0, false);
    } else {
        owned = std::make_unique<SvGLScore>(nullptr, &host, QStringLiteral("flood"), 100, 50, true);
        fill(*owned->score());
    }
    SvGLScore &view = *owned;
    showFloodedView(view);
    const QList<QUdpSocket *> sockets = view.findChildren<QUdpSocket *>();
    std::printf("receive buffer obtained: %d bytes; rate %d/s; %g s per run; %s score; %s commands\n",
                sockets.isEmpty() ? 0
                                  : sockets.first()
                                        ->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption)
                                        .toInt(),
                rate, seconds, big ? "10,000-object" : "1,000-object", newCommands ? "trigger/new" : "property");
    if (runs.contains(QLatin1String("idle")))
        print("idle", run(view, seconds, rate, false));
    if (budgetMs >= 0)
        view.setOscInBudget(INT_MAX, budgetMs);
    if (runs.contains(QLatin1String("budget")))
        print("flood, budget", run(view, seconds, rate, true));
    view.setOscInBudget(INT_MAX, INT_MAX);
    if (runs.contains(QLatin1String("unlimited")))
        print("flood, no budget", run(view, seconds, rate, true));
    view.resetPlayback();
    view.setOSCinListening(false);
    return 0;
}
