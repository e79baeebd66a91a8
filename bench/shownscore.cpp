// shownscore [--curves N] [--points N] [--cursors N] [--triggers N]
//
// What a large score costs in memory once a user has opened it in the main
// window and looked at it and its control center. Run under xvfb-run with
// QT_QPA_PLATFORM=xcb; it enters a private network namespace by itself,
// since the view opens OSC sockets.
//
// A child process writes the score (1,000 curves of 400 points, every other
// one a spline, 300 cursors, 10,000 triggers by default) to a temporary
// file, so that nothing of making it stays in this process. The score is
// then opened in a tab of a shown main window over a real GL view, drawn,
// and its control center shown. Printed: the resident size with the
// control center hidden and shown, the file size and the ratio of the
// resident size to it, the heap in use, then the heap a row of the control
// center holds, by table (the heap in use with and without the rows of one
// table, over the rows).

#include "SvBenchMemory.h"
#include "SvBenchScore.h"
#include "SvControlCenter.h"
#include "SvGLViews.h"
#include "SvLoopbackNamespace.h"
#include "SvProcess.h"
#include "SvPrompts.h"
#include "SvScore.h"
#include "SvScoreViewApi.h"
#include "SvView.h"

#include <QApplication>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double MiB = 1024.0 * 1024.0;

class NoPrompts : public SvPrompts
{
public:
    int runDialog(QDialog *dialog) override { return dialog->result(); }
};

double residentMiB()
{
    return double(residentKiB()) / 1024.0;
}

void settle(int ms)
{
    // Removed cell widgets go by deferred deletion.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(ms / 5);
    }
}

int argValue(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name)
            return std::atoi(argv[i + 1]);
    }
    return fallback;
}

// Heap per row held by the rows of one table: removes them all.
double rowCostKiB(QTableWidget *table)
{
    const int rows = table->rowCount();
    if (rows == 0)
        return 0.0;
    settle(50);
    const double with = heapInUseKiB();
    table->setRowCount(0);
    settle(100);
    return (with - heapInUseKiB()) / rows;
}

} // namespace

int main(int argc, char **argv)
{
    svRunInLoopbackNamespace(argc, argv);
    const int curves = argValue(argc, argv, "--curves", 1000);
    const int points = argValue(argc, argv, "--points", 400);
    const int cursors = argValue(argc, argv, "--cursors", 300);
    const int triggers = argValue(argc, argv, "--triggers", 10000);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("piece.xml"));
    const pid_t child = ::fork();
    if (child == 0) {
        auto score = SvBenchScore::generatePieceScore(curves, points, cursors, triggers);
        ::_exit(score->writeFile(file) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    const double fileMiB = double(QFileInfo(file).size()) / MiB;

    // As the program starts.
    SvProcess::holdAllocatorThresholds();
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(pixmaps);

    NoPrompts prompts;
    SvView window(newGLView, prompts);
    window.resize(900, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    settle(100);
    const double start = residentMiB();
    {
        SvBenchScore::QuietStdout quiet;
        if (!window.addScore(file, false))
            return 1;
    }
    // A few frames on the refresh timer.
    settle(500);
    const double opened = residentMiB();

    window.showControl();
    SvControlCenter *cc = window.views().last()->controlCenter();
    if (!cc || !QTest::qWaitForWindowExposed(cc))
        return 1;
    settle(500);
    const double shown = residentMiB();
    const double heapShown = heapInUseKiB() / 1024.0;

    std::printf("score: %d curves of %d points, %d cursors, %d triggers; file %.1f MiB\n", curves,
                points, cursors, triggers, fileMiB);
    std::printf("resident: before open %.1f MiB, opened %.1f MiB, control center shown %.1f MiB\n",
                start, opened, shown);
    std::printf("ratio to the file: opened %.2f, control center shown %.2f\n", opened / fileMiB,
                shown / fileMiB);
    std::printf("heap in use, control center shown: %.1f MiB\n", heapShown);
    const double cursorRow = rowCostKiB(cc->table(CursorObject));
    const double curveRow = rowCostKiB(cc->table(CurveObject));
    const double trajectRow = rowCostKiB(cc->table(TrajectObject));
    const double triggerRow = rowCostKiB(cc->table(TriggerObject));
    std::printf("control center heap per row: cursor %.2f KiB, curve %.2f KiB, trajectory %.2f "
                "KiB, trigger %.2f KiB\n",
                cursorRow, curveRow, trajectRow, triggerRow);
    std::printf("control center heap in all its rows: %.1f MiB\n",
                (cursorRow * cursors + curveRow * curves + trajectRow * cursors
                 + triggerRow * triggers)
                    / 1024.0);
    std::fflush(stdout);
    Q_CLEANUP_RESOURCE(pixmaps);
    return 0;
}
