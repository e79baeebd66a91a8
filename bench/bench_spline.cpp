/*
 * Times an open spline being built and computed, read at its last point, and turned into drawing
 * vertices. The read and drawing runs reuse one spline computed before the timed loop; the build
 * run makes a new one each pass.
 */
#include "SvSpline.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

QVector<SvPoint> curvePoints(int count)
{
    // The fixed seed gives equal points for equal counts, so a separate call can recover the x
    // values used in curveSpline.
    std::mt19937 rng(1979);
    std::uniform_real_distribution<float> gap(0.2f, 2.0f);
    std::uniform_real_distribution<float> value(0.0f, 10.0f);
    QVector<SvPoint> points;
    float x = 0.0f;
    for (int i = 0; i < count; ++i) {
        points.append(SvPoint{i, x, value(rng), 0.0f});
        // Gaps are at least 0.2, so x keeps rising: 10 points have 9 gaps and end between 1.8 and
        // 18.
        x += gap(rng);
    }
    return points;
}

std::unique_ptr<SvSpline> curveSpline(int count)
{
    auto spline = std::make_unique<SvSpline>(SvPoint{0, 3.0f, 5.0f, 0.0f}, curvePoints(count),
                                             0.0f, 10.0f, 1.0f);
    spline->computeOpen();
    return spline;
}

void readOutAtLastPoint(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const QVector<SvPoint> points = curvePoints(count);
    const auto spline = curveSpline(count);
    const float last = points.last().x;
    for (auto _ : state) {
        spline->rewind();
        benchmark::DoNotOptimize(spline->valueAt(last));
    }
}
BENCHMARK(readOutAtLastPoint)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void drawingVertices(benchmark::State &state)
{
    const auto spline = curveSpline(static_cast<int>(state.range(0)));
    std::vector<SvVertex> vertices;
    for (auto _ : state) {
        // clear() keeps the capacity, so later passes reuse the buffer.
        vertices.clear();
        spline->drawOpen(vertices);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices.size());
}
BENCHMARK(drawingVertices)->Arg(100)->Unit(benchmark::kMicrosecond);

void buildSpline(benchmark::State &state)
{
    const QVector<SvPoint> points = curvePoints(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The spline's destruction is timed too, but generating the points is not.
        SvSpline spline(SvPoint{0, 3.0f, 5.0f, 0.0f}, points, 0.0f, 10.0f, 1.0f);
        spline.computeOpen();
        benchmark::DoNotOptimize(spline.segmentCount());
    }
}
BENCHMARK(buildSpline)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
