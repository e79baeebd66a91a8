// The control center on the score-file benchmark's score: 10,000 objects,
// 2,500 of each kind. Runs offscreen.

#include "SvBenchScore.h"
#include "SvControlCenter.h"
#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvEntriesPerBox.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScoreHost.h"
#include "SvToolHost.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using SvBenchScore::generateScore;
using SvBenchScore::perKind;
using SvBenchScore::QuietStdout;

// The view as the control center needs it: a score and an unstarted
// scheduler; every other call does nothing.
class BenchHost : public SvToolHost, public SvScoreHost
{
public:
    explicit BenchHost(std::unique_ptr<SvScore> score)
        : m_score(std::move(score))
        , m_scheduler(std::make_unique<SvScheduler>(this))
    {
    }

    SvScore *score() const override { return m_score.get(); }
    SvScheduler *scheduler() const override { return m_scheduler.get(); }
    void loadStatsAndBounds() override {}
    void removeObject(SvObject *) override {}
    void clearCursorParent() override {}
    void setNewCurveDrawType(int) override {}
    void addTrigger(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &, SvColor,
                    const QString &, int32_t, int32_t) override
    {
    }
    void addTraject(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &, SvColor, int,
                    int, float) override
    {
    }
    void addRandomCurve(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &, SvColor,
                        SvColor, int32_t, float, float, int32_t, float, float, float, int32_t,
                        const QString &, int32_t) override
    {
    }
    void beginDrawnCurve(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &, SvColor,
                         SvColor, float, float, float, int32_t, const QString &,
                         int32_t) override
    {
    }
    void addCursorFromEditor(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &,
                             SvColor, bool, int32_t, float, float, float, float) override
    {
    }
    void assignTimeline(const SvTimeState *, int, bool) override {}
    QColor chooseColor() override { return QColor(); }
    void warning(const QString &, const QString &) override {}

private:
    std::unique_ptr<SvScore> m_score;
    std::unique_ptr<SvScheduler> m_scheduler;
};

BenchHost &sharedHost()
{
    static BenchHost host(generateScore());
    return host;
}

const QString &scoreFile()
{
    static QTemporaryDir dir;
    static const QString name = [] {
        const QString fileName = dir.filePath(QStringLiteral("bench.xml"));
        generateScore()->writeFile(fileName);
        return fileName;
    }();
    return name;
}


void loadScoreFile(benchmark::State &state)
{
    const QString name = scoreFile();
    QuietStdout quiet;
    for (auto _ : state) {
        SvScore score(name);
        benchmark::DoNotOptimize(score.env().nbCurves);
    }
}

// Arg 0: the program's window, whose choice boxes share their entries;
// arg 1: the same window with a model of its own in every box, as it was.
std::unique_ptr<QDialog> centerOfKind(int64_t entriesPerBox)
{
    if (entriesPerBox)
        return makeCenterEntriesPerBox(sharedHost());
    return std::make_unique<SvControlCenter>(sharedHost(), nullptr);
}

// Opening a score: its control center is built with 7,500 choice boxes.
void construction(benchmark::State &state)
{
    for (auto _ : state) {
        auto cc = centerOfKind(state.range(0));
        benchmark::DoNotOptimize(cc->findChild<QTableWidget *>()->rowCount());
        // Tearing down 7,500 choice boxes is not construction.
        state.PauseTiming();
        cc.reset();
        state.ResumeTiming();
    }
}

// Closing a score: its control center goes with its 7,500 choice boxes.
void teardown(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto cc = centerOfKind(state.range(0));
        state.ResumeTiming();
        cc.reset();
    }
}

// The same once the event loop has run, as in the program: no widget is
// left with a posted event whose removal walks the whole queue.
void teardownAfterEvents(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto cc = centerOfKind(state.range(0));
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        cc.reset();
    }
}

// A control center shown on the given tab, or hidden.
std::unique_ptr<SvControlCenter> centerFor(bool shown, int tab)
{
    auto cc = std::make_unique<SvControlCenter>(sharedHost(), nullptr);
    cc->tabWidget()->setCurrentIndex(tab);
    if (shown) {
        cc->show();
        QApplication::processEvents();
    }
    return cc;
}

void refreshOneRow(benchmark::State &state)
{
    const bool shown = state.range(0) != 0;
    const int kind = int(state.range(1));
    const auto cc = centerFor(shown, kind);
    SvScore *score = sharedHost().score();
    int i = 0;
    for (auto _ : state) {
        const int id = (i++ * 37) % perKind;
        // A name that changes length, as OSC property commands do.
        if (kind == TriggerObject)
            score->trigger(id)->setName(QStringLiteral("trigger %1 %2").arg(id).arg(i));
        cc->refreshObjectRow(kind, id);
    }
}

void repeatedAdd(benchmark::State &state)
{
    const bool shown = state.range(0) != 0;
    const auto cc = centerFor(shown, TriggerObject);
    int i = 0;
    for (auto _ : state)
        cc->addOrRemoveObjectRow(TriggerObject, true, (i++ * 37) % perKind);
}

void thousandRefreshesThenShow(benchmark::State &state)
{
    SvScore *score = sharedHost().score();
    for (auto _ : state) {
        state.PauseTiming();
        auto cc = std::make_unique<SvControlCenter>(sharedHost(), nullptr);
        cc->tabWidget()->setCurrentIndex(TriggerObject);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            const int id = (i * 37) % perKind;
            score->trigger(id)->setName(QStringLiteral("renamed trigger %1").arg(i));
            cc->refreshObjectRow(TriggerObject, id);
        }
        cc->show();
        QApplication::processEvents();
        state.PauseTiming();
        cc.reset();
        state.ResumeTiming();
    }
}

// One Style choice over 1,000 spline curves while another thread keeps
// asking for the edit lock, as the playback thread does each step: the
// longest wait it sees bounds the longest hold.
void styleChange(benchmark::State &state)
{
    BenchHost host(generateScore(1000, true));
    SvControlCenter cc(host, nullptr);
    auto *first = qobject_cast<QComboBox *>(cc.table(CurveObject)->cellWidget(0, 6));
    std::atomic<bool> stop = false;
    std::atomic<long long> longestWaitNs = 0;
    std::thread prober([&] {
        while (!stop.load()) {
            const auto t0 = std::chrono::steady_clock::now();
            {
                SvEditLock lock(*host.scheduler());
            }
            const long long waited = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now() - t0)
                                         .count();
            long long seen = longestWaitNs.load();
            while (waited > seen && !longestWaitNs.compare_exchange_weak(seen, waited)) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    // Lines to splines and back: every pass rebuilds every spline.
    int index = 0;
    for (auto _ : state) {
        index = 1 - index;
        first->setCurrentIndex(index);
    }
    stop = true;
    prober.join();
    state.counters["longest_lock_wait_us"] = double(longestWaitNs.load()) / 1000.0;

    // What the sweep does under the lock for one curve, timed curve by curve.
    long long longestHoldNs = 0;
    for (int32_t id : host.score()->curveIDs()) {
        SvCurve *curve = host.score()->curve(id);
        const auto t0 = std::chrono::steady_clock::now();
        {
            SvEditLock lock(*host.scheduler());
            curve->setDrawType(SplinesDraw);
            curve->updateSplineRange();
        }
        longestHoldNs = std::max<long long>(
            longestHoldNs, std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now() - t0)
                               .count());
    }
    state.counters["longest_hold_us"] = double(longestHoldNs) / 1000.0;
}

} // namespace

BENCHMARK(loadScoreFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(construction)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("entriesPerBox")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(teardown)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("entriesPerBox")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(teardownAfterEvents)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("entriesPerBox")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(refreshOneRow)
    ->ArgsProduct({{0, 1}, {CurveObject, CursorObject, TriggerObject}})
    ->ArgNames({"shown", "kind"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(repeatedAdd)->Arg(0)->Arg(1)->ArgName("shown")->Unit(benchmark::kMicrosecond);
BENCHMARK(thousandRefreshesThenShow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(styleChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
