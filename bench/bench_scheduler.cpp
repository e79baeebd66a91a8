// One playback step's object work (motion, crossings, scans) for 1, 10 and
// 100 cursors against 10, 100 and 1000 triggers and 10 curves. Nothing is
// sent: the messages the step queues are dropped. Also: a stopped score with
// 100 cursors built trigger by trigger, as an OSC peer builds one.

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreHost.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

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

} // namespace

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
