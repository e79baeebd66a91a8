// playback_drift [RUNS] [load]
//
// How well playback keeps the wall clock: three cursors, starting at offsets
// 0, 1,000 and 3,600 of their lines (the last an hour into a piece at one
// unit a second), each cross a trigger every 250 ms for 10 s (40 triggers
// each) at the automatic step, and a receiver on loopback timestamps each
// trigger message. The error of a message is its arrival minus the moment
// playback started plus its trigger's time; the drift is the slope of the
// errors over the run, per 10 s. In the same run ref_sender (next to this
// program) sends one datagram at each of those times, sleeping to absolute
// deadlines, and its errors are measured alike.
// Prints median and p99 of the errors and the drift of each cursor in each
// run, then the medians of the runs (five by default). With "load" the
// score also holds 100 more cursors and 100,000 triggers that none of them
// reaches.

#include "SvLoopbackNamespace.h"

#include "SvCursor.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreHost.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QThread>

#include <osc/OscReceivedElements.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int triggers = 40;
constexpr double interval = 0.25; // s between crossings
constexpr int port = 47123;
// Where each timed cursor starts, and the first of its triggers' values;
// ref_sender's values start at 1000.
constexpr float startOffsets[] = {0.0f, 1000.0f, 3600.0f};
constexpr int valueBases[] = {0, 2000, 4000};
constexpr int timed = int(std::size(startOffsets));

const SvColor white{0, QColor(255, 255, 255, 255)};

class DriftHost : public SvScoreHost
{
public:
    explicit DriftHost(bool load)
        : m_score(std::make_unique<SvScore>(QStringLiteral("drift"), 0, 20, 4))
    {
        SvScore &score = *m_score;
        SvEnv env = score.env();
        env.triggersArgs = SvTriggerArgs::fromDigits(QStringLiteral("11111"));
        score.setEnv(env);

        // One unit per second: trigger k of a cursor lies where the cursor
        // is at (k+1) * 250 ms. Each cursor has its own line, well apart.
        for (int g = 0; g < timed; ++g) {
            const float y = -10.0f * float(g);
            const float from = startOffsets[g];
            const SvPoint start{0, 0.0f, y, 0.0f};
            SvTraject *line = score.addTraject(start, g, g, 0, 0, QStringLiteral("line"), white,
                                               LineShape);
            line->setLine(start, SvPoint{0, from + 20.0f, y, 0.0f});
            line->setOrientation(FreeOrientation);
            line->updateBounds(start, 1.0f);
            SvCursor *cursor = score.addCursor(start, g, g, line, 0, 0, QStringLiteral("cursor"),
                                               white, true, SingleMode, 2.0f, from, from + 20.0f);
            cursor->setSpeedFactor(1.0f);
            cursor->updateBounds(start, 1.0f);
            for (int k = 0; k < triggers; ++k) {
                const int value = valueBases[g] + k;
                score.addTrigger(SvPoint{0, from + float(interval * (k + 1)), y + 0.5f, 0.0f},
                                 value, value, 0, 0, QStringLiteral("trigger"), white,
                                 QStringLiteral("127.0.0.1"), port, value);
            }
        }
        if (!load)
            return;
        for (int c = 1; c <= 100; ++c) {
            const SvPoint from{0, 0.0f, 10.0f + 0.5f * float(c), 0.0f};
            SvTraject *traject = score.addTraject(from, timed + c, c, 0, 0, QStringLiteral("line"), white,
                                                  LineShape);
            traject->setLine(from, SvPoint{0, 100.0f, from.y, 0.0f});
            traject->setOrientation(FreeOrientation);
            traject->updateBounds(from, 1.0f);
            SvCursor *loaded = score.addCursor(from, timed + c, c, traject, 0, 0, QStringLiteral("cursor"),
                                               white, true, RepeatMode, 2.0f, 0.0f, 100.0f);
            loaded->setSpeedFactor(5.0f);
            loaded->updateBounds(from, 1.0f);
        }
        uint32_t random = 12345;
        auto next = [&random] {
            random = random * 1664525u + 1013904223u;
            return float(random >> 8) / 16777216.0f;
        };
        for (int k = 0; k < 100000; ++k) {
            score.addTrigger(SvPoint{0, 100.0f * next(), 100.0f + 100.0f * next(), 0.0f},
                             10000 + k, k, 0, 0, QStringLiteral("trigger"), white,
                             QStringLiteral("127.0.0.1"), port, -1);
        }
    }

    SvScore *score() const override { return m_score.get(); }

private:
    std::unique_ptr<SvScore> m_score;
};

struct Arrival {
    int value = -1;
    Clock::time_point at;
};

// The last int argument of a trigger message is the trigger's value.
int lastInt(const char *data, int size)
{
    try {
        const osc::ReceivedPacket packet(data, size);
        if (!packet.IsMessage())
            return -1;
        const osc::ReceivedMessage message(packet);
        int value = -1;
        for (auto arg = message.ArgumentsBegin(); arg != message.ArgumentsEnd(); ++arg) {
            if (arg->IsInt32())
                value = int(arg->AsInt32Unchecked());
        }
        return value;
    } catch (const osc::Exception &) {
        return -1;
    }
}

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5));
    return values[index];
}

struct Figures {
    double median = 0.0;
    double p99 = 0.0;
    double driftPer10s = 0.0;
    int received = 0;
};

// Error quantiles and drift of the arrivals whose values lie in [first,
// first + triggers).
Figures figuresOf(const std::vector<Arrival> &arrivals, Clock::time_point started, int first)
{
    // Least squares of error against due time.
    std::vector<double> errors;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Arrival &arrival : arrivals) {
        if (arrival.value < first || arrival.value >= first + triggers)
            continue;
        const double due = interval * (arrival.value - first + 1);
        const double error =
            std::chrono::duration<double>(arrival.at - started).count() - due;
        errors.push_back(error * 1000.0);
        sx += due;
        sy += error * 1000.0;
        sxx += due * due;
        sxy += due * error * 1000.0;
    }
    Figures figures;
    figures.received = int(errors.size());
    figures.median = quantile(errors, 0.5);
    figures.p99 = quantile(errors, 0.99);
    const double n = double(errors.size());
    if (n >= 2)
        figures.driftPer10s = 10.0 * (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return figures;
}

// Starts ref_sender from this program's folder; its pid, or -1.
pid_t startReference(const char *self, Clock::time_point started)
{
    std::string path(self);
    const size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "ref_sender";
    const std::string portText = std::to_string(port);
    const std::string startText = std::to_string(
        std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count());
    const std::string intervalText = std::to_string((long long)(interval * 1e9));
    const std::string countText = std::to_string(triggers);
    char *args[] = {path.data(), const_cast<char *>(portText.c_str()),
                    const_cast<char *>(startText.c_str()), const_cast<char *>(intervalText.c_str()),
                    const_cast<char *>(countText.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, args, environ) != 0)
        return -1;
    return pid;
}

struct RunFigures {
    Figures playback[timed];
    Figures reference;
};

RunFigures playOnce(const char *self, bool load)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::perror("receiver");
        std::exit(1);
    }
    timeval timeout{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    std::atomic<bool> done = false;
    std::vector<Arrival> arrivals;
    std::thread receiver([&] {
        char data[1500];
        while (!done.load()) {
            const ssize_t n = ::recv(fd, data, sizeof data, 0);
            const Clock::time_point at = Clock::now();
            if (n > 0)
                arrivals.push_back({lastInt(data, int(n)), at});
        }
    });

    DriftHost host(load);
    SvScheduler scheduler(&host);
    scheduler.setMoveCursors(true);
    scheduler.setAutoStep(true);
    scheduler.setOSCoutMode(true);
    scheduler.loadArgsFlags();
    scheduler.prepare();

    const Clock::time_point started = Clock::now();
    scheduler.startPlaying();
    const pid_t reference = startReference(self, started);
    std::this_thread::sleep_until(started + std::chrono::milliseconds(int(interval * 1000 * triggers) + 300));
    scheduler.stopAndWait();
    if (reference > 0)
        ::waitpid(reference, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    done.store(true);
    receiver.join();
    ::close(fd);

    RunFigures figures;
    for (int g = 0; g < timed; ++g)
        figures.playback[g] = figuresOf(arrivals, started, valueBases[g]);
    figures.reference = figuresOf(arrivals, started, 1000);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    svRunInLoopbackNamespace(argc, argv);
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool load = argc > 2 && std::strcmp(argv[2], "load") == 0;

    std::vector<double> medians[timed], p99s[timed], drifts[timed], ratios[timed];
    std::vector<double> refP99s, refDrifts;
    for (int run = 0; run < runs; ++run) {
        const RunFigures r = playOnce(argv[0], load);
        std::printf("run %d:\n", run + 1);
        for (int g = 0; g < timed; ++g) {
            const Figures &f = r.playback[g];
            std::printf("  from %6.0f: %d of %d messages, median %.2f ms, p99 %.2f ms,"
                        " drift %+.2f ms per 10 s\n",
                        double(startOffsets[g]), f.received, triggers, f.median, f.p99,
                        f.driftPer10s);
            medians[g].push_back(f.median);
            p99s[g].push_back(f.p99);
            drifts[g].push_back(f.driftPer10s);
            ratios[g].push_back(r.reference.p99 > 0.0 ? f.p99 / r.reference.p99 : 0.0);
        }
        std::printf("  reference:   %d of %d messages, median %.2f ms, p99 %.2f ms,"
                    " drift %+.2f ms per 10 s\n",
                    r.reference.received, triggers, r.reference.median, r.reference.p99,
                    r.reference.driftPer10s);
        std::fflush(stdout);
        refP99s.push_back(r.reference.p99);
        refDrifts.push_back(r.reference.driftPer10s);
    }
    std::printf("median of %d runs:\n", runs);
    for (int g = 0; g < timed; ++g) {
        std::printf("  from %6.0f: median %.2f ms, p99 %.2f ms, drift %+.2f ms per 10 s,"
                    " p99 ratio %.2f\n",
                    double(startOffsets[g]), quantile(medians[g], 0.5), quantile(p99s[g], 0.5),
                    quantile(drifts[g], 0.5), quantile(ratios[g], 0.5));
    }
    std::printf("  reference:   p99 %.2f ms, drift %+.2f ms per 10 s\n", quantile(refP99s, 0.5),
                quantile(refDrifts, 0.5));
    return 0;
}
