// One playback step's object work (motion, crossings, scans) for 1, 10 and
// 100 cursors against 10, 100 and 1000 triggers and 10 curves. Nothing is
// sent: the messages the step queues are dropped. Also: a stopped score with
// 100 cursors built trigger by trigger, as an OSC peer builds one; steps of
// the large benchmark score and of 100 cursors among 100,000 triggers that
// none of them reaches (median and p90 of the steps); the play set-up of
// 100,000 objects (time and memory added).

#include "SvBenchScore.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreHost.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const SvColor white{0, QColor(255, 255, 255, 255)};

class BenchHost : public SvScoreHost
{
public:
    BenchHost()
        : m_score(std::make_unique<SvScore>(QStringLiteral("bench"), 0, 100, 50))
    {
    }

    SvScore *score() const override { return m_score.get(); }

private:
    std::unique_ptr<SvScore> m_score;
};

// Cursors repeat along horizontal lines spread over the workspace; triggers
// and curves lie at random on the same layer, so every cursor tests every
// trigger and scans every curve.
void fill(SvScore &score, int cursors, int triggers, int curves)
{
    QRandomGenerator random(1979);
    auto coordinate = [&random](float extent) { return float(random.generateDouble()) * extent; };
    for (int c = 0; c < cursors; ++c) {
        const float y = 50.0f * (float(c) + 0.5f) / float(cursors);
        const SvPoint start{0, 0.0f, y, 0.0f};
        SvTraject *line = score.addTraject(start, c, c, 0, 0, QStringLiteral("line"), white, LineShape);
        line->setLine(start, SvPoint{0, 100.0f, y, 0.0f});
        line->updateBounds(start, 1.0f);
        SvCursor *cursor = score.addCursor(start, c, c, line, 0, 0, QStringLiteral("cursor"), white,
                                           true, RepeatMode, 2.0f, 0.0f, 100.0f);
        cursor->setSpeedFactor(5.0f);
        cursor->setOffset(coordinate(100.0f));
        cursor->updateBounds(start, 1.0f);
    }
    for (int k = 0; k < triggers; ++k) {
        score.addTrigger(SvPoint{0, coordinate(100.0f), coordinate(50.0f), 0.0f}, k, k, 0, 0,
                         QStringLiteral("trigger"), white, QStringLiteral("127.0.0.1"), 9, 1);
    }
    for (int j = 0; j < curves; ++j) {
        QVector<SvPoint> points;
        for (int p = 0; p < 20; ++p)
            points.append(SvPoint{p, float(p) * 0.5f, coordinate(10.0f), 0.0f});
        SvCurve *curve = score.addCurve(SvPoint{0, coordinate(90.0f), coordinate(50.0f), 0.0f}, j, j,
                                        0, 0, QStringLiteral("curve"), white, white, points,
                                        int32_t(points.size()), 0.0f, 10.0f, 1.0f,
                                        coordinate(180.0f), 20, QStringLiteral("127.0.0.1"), 9);
        curve->setDrawType(j % 2 == 0 ? SplinesDraw : LinesDraw);
    }
}

void BM_ObjectWork(benchmark::State &state)
{
    BenchHost host;
    fill(*host.score(), int(state.range(0)), int(state.range(1)), 10);
    SvScheduler scheduler(&host);
    scheduler.setOSCoutMode(true);
    scheduler.setCirclesAlgo(state.range(2) != 0, false);
    scheduler.prepare();

    int64_t messages = 0;
    for (auto _ : state) {
        const SvStepMessages step = scheduler.runObjectWork(4.0f);
        messages += step.triggers.size() + step.curves.size();
        benchmark::DoNotOptimize(messages);
    }
    state.counters["messages/step"] =
        benchmark::Counter(double(messages) / double(state.iterations()));
}

// Adding triggers one at a time to a stopped score with 100 cursors, each
// announced to the scheduler; with firstStep, the step after the additions
// too, which brings the state up to date.
void BM_AddTriggersStopped(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool firstStep = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<BenchHost>();
        SvScore &score = *host->score();
        fill(score, 100, 0, 0);
        auto scheduler = std::make_unique<SvScheduler>(host.get());
        scheduler->setOSCoutMode(true);
        scheduler->prepare();
        QRandomGenerator random(7);
        state.ResumeTiming();

        for (int k = 0; k < count; ++k) {
            score.addTrigger(SvPoint{0, float(random.generateDouble()) * 100.0f,
                                     float(random.generateDouble()) * 50.0f, 0.0f},
                             k, k, 0, 0, QStringLiteral("trigger"), white,
                             QStringLiteral("127.0.0.1"), 9, 1);
            scheduler->triggerAdded();
        }
        if (firstStep)
            benchmark::DoNotOptimize(scheduler->runObjectWork(4.0f));

        state.PauseTiming();
        scheduler.reset();
        host.reset();
        state.ResumeTiming();
    }
}

class GeneratedHost : public SvScoreHost
{
public:
    explicit GeneratedHost(std::unique_ptr<SvScore> score) : m_score(std::move(score)) {}
    SvScore *score() const override { return m_score.get(); }

private:
    std::unique_ptr<SvScore> m_score;
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Median and p90 of per-step times, as counters.
void stepCounters(benchmark::State &state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p90_ms"] = times[std::min(times.size() - 1, times.size() * 9 / 10)];
}

// Each iteration one step, timed by itself.
void timeSteps(benchmark::State &state, SvScheduler &scheduler)
{
    std::vector<double> times;
    int64_t messages = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const SvStepMessages step = scheduler.runObjectWork(4.0f);
        times.push_back(millisecondsSince(start));
        messages += step.triggers.size() + step.curves.size();
        benchmark::DoNotOptimize(messages);
    }
    state.counters["messages/step"] =
        benchmark::Counter(double(messages) / double(state.iterations()));
    stepCounters(state, std::move(times));
}

void BM_BenchScoreStep(benchmark::State &state)
{
    GeneratedHost host(SvBenchScore::generateScore());
    SvScheduler scheduler(&host);
    scheduler.setOSCoutMode(true);
    scheduler.setCirclesAlgo(state.range(0) != 0, false);
    scheduler.prepare();
    timeSteps(state, scheduler);
}

// 100 cursors along the lower half; 100,000 triggers in the upper half,
// where no cursor's bar reaches.
void BM_UncrossedTriggers(benchmark::State &state)
{
    BenchHost host;
    SvScore &score = *host.score();
    fill(score, 100, 0, 0);
    QRandomGenerator random(5);
    for (int k = 0; k < 100000; ++k) {
        score.addTrigger(SvPoint{0, float(random.generateDouble()) * 100.0f,
                                 55.0f + float(random.generateDouble()) * 45.0f, 0.0f},
                         k, k, 0, 0, QStringLiteral("trigger"), white,
                         QStringLiteral("127.0.0.1"), 9, 1);
    }
    SvScheduler scheduler(&host);
    scheduler.setOSCoutMode(true);
    scheduler.prepare();
    timeSteps(state, scheduler);
}

long residentKilobytes()
{
    long kilobytes = 0;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1)
                break;
        }
        std::fclose(status);
    }
    return kilobytes;
}

// The play set-up of 100,000 objects (25,000 of each kind), then five steps.
void BM_LargeSetUp(benchmark::State &state)
{
    for (auto _ : state) {
        GeneratedHost host(SvBenchScore::generateScore(25000));
        SvScheduler scheduler(&host);
        scheduler.setOSCoutMode(true);
        const long before = residentKilobytes();
        const auto start = std::chrono::steady_clock::now();
        scheduler.prepare();
        // The first step finishes what a start leaves to it.
        benchmark::DoNotOptimize(scheduler.runObjectWork(4.0f));
        state.counters["setup_ms"] = millisecondsSince(start);
        state.counters["setup_MB"] = double(residentKilobytes() - before) / 1024.0;
        std::vector<double> times;
        for (int step = 0; step < 5; ++step) {
            const auto stepStart = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(scheduler.runObjectWork(4.0f));
            times.push_back(millisecondsSince(stepStart));
        }
        stepCounters(state, std::move(times));
    }
}

// Steps of the 100,000-object score after its set-up, each timed by itself.
void BM_LargeStep(benchmark::State &state)
{
    GeneratedHost host(SvBenchScore::generateScore(25000));
    SvScheduler scheduler(&host);
    scheduler.setOSCoutMode(true);
    scheduler.prepare();
    benchmark::DoNotOptimize(scheduler.runObjectWork(4.0f));
    timeSteps(state, scheduler);
}

} // namespace

BENCHMARK(BM_BenchScoreStep)->ArgNames({"circles"})->Arg(0)->Arg(1)->Iterations(500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncrossedTriggers)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeSetUp)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeStep)->Iterations(60)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AddTriggersStopped)
    ->ArgNames({"triggers", "firstStep"})
    ->ArgsProduct({{2000, 4000, 8000}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ObjectWork)
    ->ArgNames({"cursors", "triggers", "circles"})
    ->ArgsProduct({{1, 10, 100}, {10, 100, 1000}, {0}})
    ->Args({100, 1000, 1})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
