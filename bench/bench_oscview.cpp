// Three property commands through SvListener into a real view (never
// shown, offscreen) whose score holds 10, 1,000 or 10,000 objects, a
// quarter of each kind, with its control center filled.

#include "SvQuietViewHost.h"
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
#include <QColor>

#include <benchmark/benchmark.h>

#include <memory>

using namespace SvOscTest;

namespace {

const SvColor white{0, QColor(255, 255, 255, 255)};

// The integer division rounds down: 10 objects give 2 of each kind, so 8 in all, and 1,000 give
// 250. The maximum keeps at least one of each kind for fewer than four. Ids run from 0 to perKind
// - 1.
std::unique_ptr<SvGLScore> viewWith(SvQuietViewHost &host, int objects)
{
    auto view = std::make_unique<SvGLScore>(nullptr, &host, QStringLiteral("bench"), 1000, 500, true);
    SvScore &score = *view->score();
    const int perKind = std::max(1, objects / 4);
    for (int i = 0; i < perKind; ++i) {
        const float x = float(i % 100) * 10.0f;
        const float y = float(i / 100) * 5.0f;
        const QVector<SvPoint> points{{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 0}};
        score.addCurve(SvPoint{0, x, y, 0}, i, i, 0, 0, QStringLiteral("c"), white, white, points,
                       3, 0.0f, 2.0f, 1.0f, 0.0f, 20, QStringLiteral("localhost"), 1979)
            ->setDrawType(LinesDraw);
        SvTraject *line = score.addTraject(SvPoint{0, x, y, 0}, i, i, 0, 0, QStringLiteral("l"),
                                           white, LineShape);
        // The line is 5 long, which matches the 5.0 passed as the last argument of its cursor.
        line->setLine(SvPoint{0, x, y, 0}, SvPoint{0, x + 5, y, 0});
        line->updateBounds(line->position(), 1.0f);
        score.addCursor(line->position(), i, i, line, 0, 0, QStringLiteral("k"), white, true, 1,
                        0.5f, 0.0f, 5.0f);
        score.addTrigger(SvPoint{0, x, y + 1, 0}, i, i, 0, 0, QStringLiteral("t"), white,
                         QStringLiteral("localhost"), 1979, 1);
    }
    // These steps need the finished score: ids and bounds first, then the cursors are placed, and
    // the control center is opened last, when all objects are there to be listed.
    score.updateNextIDs();
    view->loadStatsAndBounds();
    view->placeCursors();
    view->openControl();
    return view;
}

// The host is declared before the view and so is destroyed after it. The same datagram is sent
// each time, so from the second pass on the command sets a value the object already has.
void command(benchmark::State &state, const QByteArray &datagram)
{
    SvQuietViewHost host;
    auto view = viewWith(host, int(state.range(0)));
    SvListener &listener = *view->listener();
    for (auto _ : state)
        listener.receiveDatagram(datagram.constData(), std::size_t(datagram.size()));
    state.SetItemsProcessed(state.iterations());
}

// An eighth of the object count is the middle id of its kind: 1 of 2, 125 of 250 or 1250 of 2,500.
// The other two commands choose their trigger in the same way.
void cursorSpeed(benchmark::State &state)
{
    command(state, message("/sorvan/ctrl/cursor/speed", ",if", {int32_t(state.range(0) / 8), 1.5f}));
}

void triggerValue(benchmark::State &state)
{
    command(state, message("/sorvan/ctrl/trigger/value", ",ii", {int32_t(state.range(0) / 8), 3}));
}

void triggerPos(benchmark::State &state)
{
    command(state, message("/sorvan/ctrl/trigger/pos", ",ifff",
                           {int32_t(state.range(0) / 8), 1.0f, 2.0f, 0.0f}));
}

} // namespace

// The three sizes show whether the cost of a single command grows with the score.
BENCHMARK(cursorSpeed)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(triggerValue)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(triggerPos)->Arg(10)->Arg(1000)->Arg(10000);

int main(int argc, char **argv)
{
    // Must precede QApplication, which chooses the platform as it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
