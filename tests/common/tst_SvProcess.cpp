#include "SvProcess.h"
#include "SvScore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A save under a file-size limit, made in a child process so that the limit
// and the signal's fate stay out of the test process.

class tst_SvProcess : public QObject
{
    Q_OBJECT

private slots:
    void saveUnderFileSizeLimit_data();
    void saveUnderFileSizeLimit();
    void freedMemoryGoesBack_data();
    void freedMemoryGoesBack();
};

namespace {

QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A score whose file is several kilobytes long.
void fill(SvScore &score, int triggers)
{
    for (int i = 0; i < triggers; ++i)
        score.addTrigger(SvPoint{0, float(i), 1.0f, 0.0f}, i, i, 0, 0,
                         QStringLiteral("trigger"), SvColor{0, QColor(200, 10, 10, 255)},
                         QStringLiteral("localhost"), 1979, i);
}

// Exit status 0 when the save reported success, 1 when it reported failure.
int childSave(const QString &fileName, int triggers, rlim_t limit, bool startUp)
{
    if (startUp)
        SvProcess::ignoreFileSizeSignal();
    else
        std::signal(SIGXFSZ, SIG_DFL);
    rlimit fsize{};
    getrlimit(RLIMIT_FSIZE, &fsize);
    fsize.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0)
        return 2;
    SvScore score(QStringLiteral("limited"), 0, 20, 10);
    fill(score, triggers);
    return score.writeFile(fileName) ? 0 : 1;
}

long residentKiB()
{
    long size = 0;
    long resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    const int n = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Exit status: the MiB still resident after 24 MiB of small blocks were
// allocated and freed again, after a large block had come and gone.
int childKept(bool startUp)
{
    if (startUp)
        SvProcess::holdAllocatorThresholds();
    const size_t large = size_t(24) << 20;
    char *big = static_cast<char *>(std::malloc(large));
    if (!big)
        return 255;
    std::memset(big, 1, large);
    std::free(big);
    const long before = residentKiB();
    std::vector<char *> blocks(large / 1000);
    for (char *&b : blocks) {
        b = static_cast<char *>(std::malloc(1000));
        if (!b)
            return 255;
        std::memset(b, 1, 1000);
    }
    for (char *b : blocks)
        std::free(b);
    const long kept = (residentKiB() - before) / 1024;
    return static_cast<int>(std::clamp(kept, 0L, 254L));
}

// Exit status: the MiB still resident after 24 MiB of small blocks were
// freed behind one that stays, so that nothing lies free at the heap's top.
int childBetween(bool giveBack)
{
    SvProcess::holdAllocatorThresholds();
    const size_t total = size_t(24) << 20;
    std::vector<char *> blocks(total / 1000);
    for (char *&b : blocks) {
        b = static_cast<char *>(std::malloc(1000));
        if (!b)
            return 255;
        std::memset(b, 1, 1000);
    }
    char *last = static_cast<char *>(std::malloc(1000));
    if (!last)
        return 255;
    const long before = residentKiB();
    for (char *b : blocks)
        std::free(b);
    if (giveBack)
        SvProcess::giveBackFreedMemory();
    const long kept = (residentKiB() - before + (long(total) >> 10)) / 1024;
    std::free(last);
    return static_cast<int>(std::clamp(kept, 0L, 254L));
}

} // namespace

void tst_SvProcess::freedMemoryGoesBack_data()
{
    // between: small blocks freed behind one that stays; otherwise freed
    // after a large block came and went. option: the thresholds held at
    // start-up, or the pages between blocks given back.
    QTest::addColumn<bool>("between");
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("given");

    QTest::newRow("after a large block, thresholds held") << false << true << true;
    QTest::newRow("after a large block, glibc's own: kept") << false << false << false;
    QTest::newRow("between blocks, given back") << true << true << true;
    QTest::newRow("between blocks, left to the allocator: kept") << true << false << false;
}

// Of 24 MiB freed, at most a few stay resident where they are given back,
// most of it where they are not.
void tst_SvProcess::freedMemoryGoesBack()
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    QSKIP("glibc's allocator only");
#endif
    QFETCH(bool, between);
    QFETCH(bool, option);
    QFETCH(bool, given);

    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0)
        _exit(between ? childBetween(option) : childKept(option));
    int wstatus = 0;
    QCOMPARE(waitpid(pid, &wstatus, 0), pid);
    QVERIFY(WIFEXITED(wstatus));
    const int kept = WEXITSTATUS(wstatus);
    QVERIFY(kept != 255);
    if (given)
        QVERIFY2(kept <= 4, qPrintable(QStringLiteral("%1 MiB of 24 kept").arg(kept)));
    else
        QVERIFY2(kept >= 16, qPrintable(QStringLiteral("%1 MiB of 24 kept").arg(kept)));
}

void tst_SvProcess::saveUnderFileSizeLimit_data()
{
    QTest::addColumn<bool>("startUp");
    QTest::addColumn<int>("triggers");
    // -1: ended by SIGXFSZ.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("oldKept");

    QTest::newRow("ignored at start-up: the save fails") << true << 200 << 1 << true;
    QTest::newRow("ignored at start-up: a small save passes") << true << 0 << 0 << false;
    QTest::newRow("default action: the process dies") << false << 200 << -1 << true;
}

void tst_SvProcess::saveUnderFileSizeLimit()
{
    QFETCH(bool, startUp);
    QFETCH(int, triggers);
    QFETCH(int, status);
    QFETCH(bool, oldKept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("piece.xml"));
    const QByteArray old("<SvScore>\n</SvScore>\n");
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), qint64(old.size()));
    }

    const rlim_t limit = 4096;
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0)
        _exit(childSave(fileName, triggers, limit, startUp));

    int wstatus = 0;
    QCOMPARE(waitpid(pid, &wstatus, 0), pid);
    if (status < 0) {
        QVERIFY(WIFSIGNALED(wstatus));
        QCOMPARE(WTERMSIG(wstatus), SIGXFSZ);
    } else {
        QVERIFY(WIFEXITED(wstatus));
        QCOMPARE(WEXITSTATUS(wstatus), status);
    }

    const QByteArray now = bytesOf(fileName);
    if (oldKept) {
        QCOMPARE(now, old);
    } else {
        QVERIFY(now != old);
        QVERIFY(now.endsWith("</SvScore>\n"));
        QVERIFY(now.size() < qsizetype(limit));
    }
    if (status >= 0) {
        // A failed save leaves no temporary file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("piece.xml")});
    }
}

QTEST_GUILESS_MAIN(tst_SvProcess)
#include "tst_SvProcess.moc"
