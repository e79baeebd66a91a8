#include "SvQuietViewHost.h"
#include "SvCurve.h"
#include "SvCursor.h"
#include "SvEditLock.h"
#include "SvGLScore.h"
#include "SvPrompts.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvViewHost.h"
#include "SvViewPick.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QMenu>

#include <cstdio>
#include <memory>
#include <random>

// The view's working costs: a hover pick over many objects, the context
// menu of a large score, and the edit lock's hold per drag move of a spline
// curve. Runs on the offscreen platform; the view is never shown.

namespace {

const SvColor white{0, QColor(255, 255, 255, 255)};

// count objects, a quarter of each kind, spread over a 100 x 100 workspace.
void fillMixed(SvScore &score, int count, float glyph)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(0.0f, 100.0f);
    const int each = count / 4;
    for (int i = 0; i < each; ++i) {
        const SvPoint p{0, at(rng), at(rng), 0.0f};
        SvTraject *t = score.addTraject(p, i, 0, 0, 0, QStringLiteral("t"), white, CircleShape);
        t->setCircle(SvCircle{1.0f, p});
        t->updateBounds(p, 1.0f);
        SvCursor *c = score.addCursor(p, i, 0, t, 0, 0, QStringLiteral("c"), white, true, 0, 0.5f,
                                      0.0f, 0.0f);
        c->updateBounds(p, glyph);
        SvTrigger *g = score.addTrigger(SvPoint{0, at(rng), at(rng), 0.0f}, i, 0, 0, 0,
                                        QStringLiteral("g"), white, QStringLiteral("h"), 1, 1);
        g->updateBounds(g->position(), glyph);
        const QVector<SvPoint> pts{SvPoint{0, 0, 0, 0}, SvPoint{1, 2, 1, 0}, SvPoint{2, 4, 0, 0}};
        SvCurve *k = score.addCurve(SvPoint{0, at(rng), at(rng), 0.0f}, i, 0, 0, 0,
                                    QStringLiteral("k"), white, white, pts, 3, 0.0f, 1.0f, 1.0f,
                                    0.0f, 20, QStringLiteral("h"), 1);
        k->setDrawType(LinesDraw);
        k->updateBounds(k->position(), glyph);
    }
}

void hoverPick(benchmark::State &state)
{
    SvScore score(QStringLiteral("bench"), 0, 100, 100);
    fillMixed(score, int(state.range(0)), 0.2f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(0.0f, 100.0f);
    for (auto _ : state) {
        const SvViewPick::Result r =
            SvViewPick::pick(score, at(rng), at(rng), {}, false, 0.2f);
        benchmark::DoNotOptimize(r.selected);
    }
}
BENCHMARK(hoverPick)->Arg(10000)->Unit(benchmark::kMicrosecond);

void contextMenu(benchmark::State &state)
{
    SvQuietViewHost host{false};
    SvGLScore view(nullptr, &host, QStringLiteral("bench"), 100, 100, true);
    fillMixed(*view.score(), int(state.range(0)), view.glyphSize());
    view.loadStatsAndBounds();
    for (auto _ : state) {
        std::unique_ptr<QMenu> menu = view.buildContextMenu();
        benchmark::DoNotOptimize(menu.get());
    }
}
BENCHMARK(contextMenu)->Arg(5000)->Unit(benchmark::kMillisecond);

// What a Shift drag of a curve holds the lock for at each move.
void dragMoveLockHold(benchmark::State &state)
{
    SvQuietViewHost host{false};
    SvGLScore view(nullptr, &host, QStringLiteral("bench"), 100, 100, true);
    const int count = int(state.range(0));
    QVector<SvPoint> pts;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        pts.append(SvPoint{i, float(i) * 0.01f, value(rng), 0.0f});
    SvCurve *curve = view.score()->addCurve(SvPoint{0, 1, 50, 0}, 0, 0, 0, 0, QStringLiteral("k"),
                                            white, white, pts, count, 0.0f, 1.0f, 1.0f, 0.0f, 20,
                                            QStringLiteral("h"), 1);
    curve->setDrawType(SplinesDraw);
    float x = 1.0f;
    for (auto _ : state) {
        x += 0.001f;
        const SvPoint moved{0, x, 50.0f, 0.0f};
        SvEditLock lock(*view.scheduler());
        curve->setPosition(moved);
        curve->updateBounds(moved, view.glyphSize());
    }
}
BENCHMARK(dragMoveLockHold)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Resident memory across 100 menus of a 5,000-object score, after warm-up.
void menuMemory()
{
    SvQuietViewHost host{false};
    SvGLScore view(nullptr, &host, QStringLiteral("bench"), 100, 100, true);
    fillMixed(*view.score(), 5000, view.glyphSize());
    view.loadStatsAndBounds();
    for (int i = 0; i < 10; ++i)
        view.buildContextMenu();
    const long before = residentKiB();
    for (int i = 0; i < 100; ++i)
        view.buildContextMenu();
    const long after = residentKiB();
    std::printf("context menu, 5000 objects: resident set %ld KiB before 100 menus, %ld KiB after "
                "(%+ld KiB)\n",
                before, after, after - before);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    menuMemory();
    benchmark::Shutdown();
    return 0;
}
