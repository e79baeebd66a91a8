// openclose [--cycles N] [--triggers N] [--trim]
//
// Resident size of the program across open/close cycles of one large score,
// run by hand on a display with GL (xvfb-run -a bench/openclose), inside a
// namespace with only loopback since the views open OSC sockets. It writes a
// score of 100,000 triggers (by default) to a temporary file, then N times
// (8 by default) opens it in a tab of a shown main window over real GL views,
// lets it draw, and closes it with "Don't Save"; after each close it prints
// the resident size, and at the end the growth from the first close to the
// last. --trim also hands the allocator's free pages back to the system
// after each close (malloc_trim) and prints the size after that. The heap in
// use after each close shows whether the closed score left anything: the GL
// stack's library pages and the allocator's free pages are not in it.

#include "SvBenchMemory.h"
#include "SvBenchScore.h"
#include "SvGLViews.h"
#include "SvPrompts.h"
#include "SvScore.h"
#include "SvView.h"

#include <QAbstractButton>
#include "SvProcess.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

// Every save-changes dialog answers "Don't Save".
class DontSavePrompts : public SvPrompts
{
public:
    int runDialog(QDialog *dialog) override
    {
        dialog->setResult(QDialog::Rejected);
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("Don't Save")) {
                b->click();
                break;
            }
        }
        return dialog->result();
    }
};

double residentMB()
{
    return double(residentKiB()) / 1024.0;
}

double heapInUseMB()
{
    return double(heapInUseKiB()) / 1024.0;
}

void settle()
{
    // Deferred deletions run here too.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // As the program starts.
    SvProcess::holdAllocatorThresholds();
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(pixmaps);
    int cycles = 8;
    int triggers = 100000;
    const QStringList args = QCoreApplication::arguments();
    const bool trim = args.contains(QLatin1String("--trim"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--cycles"))
            cycles = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--triggers"))
            triggers = args.at(i + 1).toInt();
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("triggers.xml"));
    {
        SvScore score(QStringLiteral("triggers"), 0, 400, 100);
        for (int i = 0; i < triggers; ++i) {
            const SvPoint p{0, float(i % 400) + 0.5f, float((i / 400) % 100) + 0.5f, 0.0f};
            score.addTrigger(p, i, i, 0, 0, QStringLiteral("t%1").arg(i),
                             {0, QColor(0, 200, 60, 255)}, QStringLiteral("127.0.0.1"), 7000, 1);
        }
        score.updateNextIDs();
        if (!score.writeFile(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    // The score just written is freed, but its pages would stay in the
    // heap and count as the window's own at start.
    SvProcess::giveBackFreedMemory();
    std::printf("score: %d triggers, %.1f MB\n", triggers,
                double(QFileInfo(file).size()) / (1024.0 * 1024.0));

    DontSavePrompts prompts;
    SvView window(newGLView, prompts);
    window.resize(900, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    settle();
    std::printf("start: rss %.1f MB, heap in use %.1f MB\n", residentMB(), heapInUseMB());

    double first = 0.0;
    double last = 0.0;
    for (int i = 1; i <= cycles; ++i) {
        QElapsedTimer timer;
        timer.start();
        {
            SvBenchScore::QuietStdout quiet;
            if (!window.addScore(file, false))
                return 1;
        }
        QTest::qWait(100);
        const double open = residentMB();
        window.closeScore();
        settle();
        last = residentMB();
        if (i == 1)
            first = last;
        std::printf("cycle %d: rss open %.1f MB, after close %.1f MB, heap in use %.1f MB (%lld ms)",
                    i, open, last, heapInUseMB(), static_cast<long long>(timer.elapsed()));
        if (trim) {
            malloc_trim(0);
            std::printf(", trimmed %.1f MB", residentMB());
        }
        std::printf("\n");
    }
    std::printf("growth after close, cycle 1 to %d: %.1f MB\n", cycles, last - first);
    std::fflush(stdout);
    Q_CLEANUP_RESOURCE(pixmaps);
    return 0;
}
