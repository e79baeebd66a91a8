#include "SvProcess.h"
#include "SvScore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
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

} // namespace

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
