// Datagrams per second through SvListener::receiveDatagram into a target
// that only counts.

#include "SvListener.h"
#include "SvOscTestSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

using namespace SvOscTest;

namespace {

// The datagram is encoded once by the caller, so the loop times only its reception.
void run(benchmark::State &state, const QByteArray &datagram)
{
    SvRecordingTarget target;
    target.recordText = false;
    SvListener listener(target);
    for (auto _ : state)
        listener.receiveDatagram(datagram.constData(), std::size_t(datagram.size()));
    // One item is one datagram, also for a bundle.
    state.SetItemsProcessed(state.iterations());
    // Shows how far datagrams got: 10 for a bundle whose ten messages all reach the target, 0 for
    // a refused one. The maximum keeps the division from a zero count.
    state.counters["calls/datagram"] =
        double(target.count) / double(std::max<int64_t>(1, int64_t(state.iterations())));
}

void cursorSpeed(benchmark::State &state)
{
    run(state, message("/sorvan/ctrl/cursor/speed", ",if", {3, 1.25f}));
}

void triggerNew(benchmark::State &state)
{
    run(state,
        message("/sorvan/ctrl/trigger/new", ",fffiiiiii", {1.0f, 2.0f, 0.0f, 1, 2, 3, 255, 0, 0}));
}

void curveName(benchmark::State &state)
{
    run(state, message("/sorvan/ctrl/curve/name", ",is", {3, QByteArray("a curve's name")}));
}

void tenMessageBundle(benchmark::State &state)
{
    QList<QByteArray> elements;
    for (int n = 0; n < 10; ++n)
        elements << message("/sorvan/ctrl/cursor/speed", ",if", {n, 1.25f});
    run(state, bundle(elements));
}

// The address has one letter too many, so this times a lookup that finds nothing.
void unknownAddress(benchmark::State &state)
{
    run(state, message("/sorvan/ctrl/cursor/speeed", ",if", {3, 1.25f}));
}

// The length 8 includes the terminating zero of the bundle tag, and the two words after it form
// the time tag. The element size then claims 0xFFFFFFFC bytes, a multiple of four, where only 24
// follow.
void malformed(benchmark::State &state)
{
    // The freezing bundle: refused by the size check.
    run(state,
        QByteArray("#bundle", 8) + bigEndian(0) + bigEndian(1) + bigEndian(0xFFFFFFFC)
            + QByteArray(24, 'x'));
}

// The second argument is an integer where cursorSpeed sends a float.
void wrongTypes(benchmark::State &state)
{
    // Prints the parse-error line each time: standard output goes to /dev/null.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    run(state, message("/sorvan/ctrl/cursor/speed", ",ii", {3, 1}));
    // Flushed before the restore, so that no buffered error line reaches the report.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(null);
}

} // namespace

BENCHMARK(cursorSpeed);
BENCHMARK(triggerNew);
BENCHMARK(curveName);
BENCHMARK(tenMessageBundle);
BENCHMARK(unknownAddress);
BENCHMARK(malformed);
BENCHMARK(wrongTypes);
BENCHMARK_MAIN();
