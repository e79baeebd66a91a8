// Editing commands on a large score, on a view never shown (offscreen):
// Delete Group of 1,000 of 2,000 triggers with 100 cursors on 10
// trajectories, 100 curves and a filled control center; "Change Curves
// Bounds" with rescaling and Keep Graphical Aspect on 1,000 spline curves of
// 100 points; and one such change of a 1,000-point spline curve, which is
// one hold of the edit lock.

#include "SvQuietViewHost.h"
#include "SvControlCenter.h"
#include "SvCurve.h"
#include "SvGLScore.h"
#include "SvGlobalDialogs.h"
#include "SvGroupDialogs.h"
#include "SvObjectRows.h"
#include "SvPrompts.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvViewHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

const SvColor white{0, QColor(255, 255, 255, 255)};

// Heights jump about in tenths between 0 and 10: i = 3 gives 111 % 101 = 10, so 1.0. As 37 and 101
// share no factor, no height repeats within 101 points.
QVector<SvPoint> wave(int n)
{
    QVector<SvPoint> points;
    for (int i = 0; i < n; ++i)
        points.append(SvPoint{i, float(i) * 0.05f, float((i * 37) % 101) / 10.0f, 0.0f});
    return points;
}

// Triggers alternate between groups 0 and 1 while all other objects are in group 9, so deleting
// group 1 concerns the 1,000 odd triggers alone.
void fillDeletionScore(SvGLScore &view)
{
    SvScore &s = *view.score();
    for (int t = 0; t < 10; ++t) {
        const SvPoint start{0, 0.0f, float(t) * 4.0f, 0.0f};
        SvTraject *line = s.addTraject(start, t, t, 9, 0, QStringLiteral("line"), white, LineShape);
        line->setLine(start, SvPoint{0, 90.0f, float(t) * 4.0f, 0.0f});
        line->updateBounds(start, 1.0f);
        for (int c = 0; c < 10; ++c)
            s.addCursor(start, t * 10 + c, 0, line, 9, 0, QStringLiteral("cursor"), white, true,
                        RepeatMode, 1.0f, 0.0f, 90.0f);
    }
    const QVector<SvPoint> points = wave(10);
    for (int c = 0; c < 100; ++c)
        s.addCurve(SvPoint{0, float(c % 90), 20.0f, 0.0f}, c, c, 9, 0, QStringLiteral("curve"), white,
                   white, points, points.size(), 0.0f, 10.0f, 1.0f, 0.0f, 20,
                   QStringLiteral("127.0.0.1"), 9);
    for (int k = 0; k < 2000; ++k)
        s.addTrigger(SvPoint{0, float(k % 90), float(k % 40), 0.0f}, k, k, k % 2, 0,
                     QStringLiteral("trigger"), white, QStringLiteral("127.0.0.1"), 9, 1);
    s.updateNextIDs();
    view.loadStatsAndBounds();
    // The objects went straight into the score, so their rows are added here one by one, 2,210 in
    // all.
    SvObjectRows *rows = view.objectRows();
    for (int32_t id : s.trajectIDs())
        rows->addOrRemoveObjectRow(TrajectObject, true, id);
    for (int32_t id : s.cursorIDs())
        rows->addOrRemoveObjectRow(CursorObject, true, id);
    for (int32_t id : s.curveIDs())
        rows->addOrRemoveObjectRow(CurveObject, true, id);
    for (int32_t id : s.triggerIDs())
        rows->addOrRemoveObjectRow(TriggerObject, true, id);
}

// A group can be deleted only once per view, so each iteration builds a full view with the timer
// paused and times just the click on the apply button.
void BM_DeleteGroupOfTriggers(benchmark::State &state)
{
    SvQuietViewHost host{false};
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<SvGLScore>(nullptr, &host, QStringLiteral("bench"), 100, 50,
                                                true);
        fillDeletionScore(*view);
        view->deleteGroup();
        // The dialog is looked up among the view's children after deleteGroup, and the group is
        // typed in as a user would do it.
        auto *dialog = view->findChildren<SvDeleteGroupDialog *>().last();
        dialog->groupEdit()->setText(QStringLiteral("1"));
        // Keep the console quiet: one line per removed object.
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        state.ResumeTiming();
        dialog->applyButton()->click();
        state.PauseTiming();
        // Lines still buffered must reach /dev/null before the console is restored.
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(null);
        // The 1,000 even triggers must remain; with another count the time would not be that of
        // the intended deletion.
        if (view->nbTriggers() != 1000)
            state.SkipWithError("wrong trigger count");
        // Destroyed while the timer is paused, so that tearing down the view is not counted.
        view.reset();
        state.ResumeTiming();
    }
}
// The count is fixed because the library would otherwise choose it from the timed part alone,
// blind to the long paused setup.
BENCHMARK(BM_DeleteGroupOfTriggers)->Unit(benchmark::kMillisecond)->Iterations(3);

// One view and one dialog serve all iterations, since new bounds can be applied to the same curves
// again. The host is declared before the view and so outlives it.
void applyBounds(benchmark::State &state, int curves, int points)
{
    SvQuietViewHost host{false};
    SvGLScore view(nullptr, &host, QStringLiteral("bench"), 100, 50, true);
    const QVector<SvPoint> shape = wave(points);
    for (int c = 0; c < curves; ++c) {
        SvCurve *curve = view.score()->addCurve(SvPoint{0, 1.0f, 20.0f, 0.0f}, c, c, 0, 0,
                                                QStringLiteral("curve"), white, white, shape,
                                                shape.size(), 0.0f, 10.0f, 1.0f, 0.0f, 20,
                                                QStringLiteral("127.0.0.1"), 9);
        curve->setDrawType(SplinesDraw);
    }
    view.loadStatsAndBounds();
    view.changeGlobalCurvesBounds();
    auto *dialog = view.findChildren<SvCurvesBoundsDialog *>().last();
    dialog->boxes.rescale->setChecked(true);
    dialog->boxes.moveObject->setChecked(true);
    int i = 0;
    for (auto _ : state) {
        // The minimum cycles through 0 to 2 and the maximum through 5 to 8, so consecutive passes
        // never ask for the same bounds and the minimum stays below the maximum: i = 4 gives 1 and
        // 5, i = 5 gives 2 and 6. Setting the texts is part of the measured time.
        dialog->minEdit->setText(QString::number(i % 3));
        dialog->maxEdit->setText(QString::number(5 + i % 4));
        ++i;
        dialog->applyButton()->click();
    }
}

void BM_CurvesBounds1000x100(benchmark::State &state)
{
    applyBounds(state, 1000, 100);
}
BENCHMARK(BM_CurvesBounds1000x100)->Unit(benchmark::kMillisecond);

// One curve: the whole apply is one hold of the edit lock.
void BM_CurvesBoundsOne1000PointCurve(benchmark::State &state)
{
    applyBounds(state, 1, 1000);
}
BENCHMARK(BM_CurvesBoundsOne1000PointCurve)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform when QApplication is constructed, so the default must be set before; a
    // value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes before the benchmarks because widgets need it, and takes Qt's own options out of argv
    // before the library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
