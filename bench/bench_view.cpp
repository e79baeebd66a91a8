#include "SvBenchScore.h"
#include "SvDrawSink.h"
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
#include <QTemporaryDir>
#include <QVector3D>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

// The view's working costs: a hover pick over many objects, the context
// menu of a large score, the edit lock's hold per drag move of a spline
// curve, and the view's own work in a frame of the 10,000-object score.
// Runs on the offscreen platform; the view is never shown.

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

// Takes a frame and sends nothing anywhere: what is left is the view's own work.
class NullSink : public SvDrawSink
{
public:
    void beginFrame(const SvFrameState &) override {}
    void setColor(const SvRgba &) override {}
    void begin(SvPrimitive) override {}
    void vertex(float, float, float) override {}
    void end() override {}
    void pushMatrix() override {}
    void popMatrix() override {}
    void translate(float, float, float) override {}
    void rotate(float, float, float, float) override {}
    void text(int, int, const QString &, const QFont &) override {}
};

// Does what the GL sink does short of GL: the matrix stack, each vertex
// mapped through it, repeats in connected lines dropped.
class MappingSink : public NullSink
{
public:
    void beginFrame(const SvFrameState &) override
    {
        m_stack.assign(1, QMatrix4x4());
        m_moved = false;
    }
    void begin(SvPrimitive p) override
    {
        m_connected = p == SvPrimitive::LineStrip || p == SvPrimitive::LineLoop;
        m_hasLast = false;
    }
    void vertex(float x, float y, float z) override
    {
        if (m_connected) {
            if (m_hasLast && x == m_last.x() && y == m_last.y() && z == m_last.z())
                return;
            m_hasLast = true;
            m_last = QVector3D(x, y, z);
        }
        const QVector3D p = m_moved ? m_stack.back().map(QVector3D(x, y, z)) : QVector3D(x, y, z);
        m_sum += p.x() + p.y() + p.z();
    }
    void pushMatrix() override { m_stack.push_back(m_stack.back()); }
    void popMatrix() override
    {
        if (m_stack.size() > 1)
            m_stack.pop_back();
        m_moved = !m_stack.back().isIdentity();
    }
    void translate(float x, float y, float z) override
    {
        m_stack.back().translate(x, y, z);
        m_moved = !m_stack.back().isIdentity();
    }
    void rotate(float degrees, float x, float y, float z) override
    {
        m_stack.back().rotate(degrees, x, y, z);
        m_moved = !m_stack.back().isIdentity();
    }
    float sum() const { return m_sum; }

private:
    std::vector<QMatrix4x4> m_stack{QMatrix4x4()};
    bool m_moved = false;
    bool m_connected = false;
    bool m_hasLast = false;
    QVector3D m_last;
    float m_sum = 0.0f;
};

class FrameView : public SvGLScore
{
public:
    using SvGLScore::SvGLScore;
    using SvGLScore::resizeGL;
};

// The 10,000-object score opened from its file at render's reference size.
std::unique_ptr<FrameView> benchScoreView(SvQuietViewHost &host, QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("bench.xml"));
    SvBenchScore::generateScore()->writeFile(file);
    std::unique_ptr<FrameView> view;
    {
        SvBenchScore::QuietStdout quiet;
        view = std::make_unique<FrameView>(nullptr, &host, file, 0, 0, false);
    }
    view->resize(795, 504);
    view->resizeGL(795, 504);
    return view;
}

// One frame of the 10,000-object score with nothing drawn (arg 0) or with
// the GL sink's matrix work (arg 1): the view's own cost per frame. Arg 2:
// the same as 1 with every cursor moved before each frame, as in playback.
void viewFrame(benchmark::State &state)
{
    SvQuietViewHost host{true};
    QTemporaryDir dir;
    std::unique_ptr<FrameView> view = benchScoreView(host, dir);
    NullSink null;
    MappingSink mapping;
    SvDrawSink &sink = state.range(0) ? static_cast<SvDrawSink &>(mapping) : null;
    const bool moving = state.range(0) == 2;
    view->drawFrame(sink);
    float step = 0.0f;
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            step = step > 0.5f ? 0.0f : step + 0.01f;
            for (SvCursor *c : view->score()->cursorTable())
                c->setPlaybackOffset(step);
            state.ResumeTiming();
        }
        view->drawFrame(sink);
    }
    benchmark::DoNotOptimize(mapping.sum());
}
BENCHMARK(viewFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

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
