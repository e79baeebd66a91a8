// One playback step's object work (motion, crossings, scans) for 1, 10 and
// 100 cursors against 10, 100 and 1000 triggers and 10 curves. Nothing is
// sent: the messages the step queues are dropped.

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

} // namespace

BENCHMARK(BM_ObjectWork)
    ->ArgNames({"cursors", "triggers", "circles"})
    ->ArgsProduct({{1, 10, 100}, {10, 100, 1000}, {0}})
    ->Args({100, 1000, 1})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
