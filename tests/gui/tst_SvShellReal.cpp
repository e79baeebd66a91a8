#include "SvGLScore.h"
#include "SvLoopbackOnly.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScriptedPrompts.h"
#include "SvStdoutCapture.h"
#include "SvTabs.h"
#include "SvView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <csignal>
#include <sys/prctl.h>

// The main window over the real score view, in one process under Xvfb.
class tst_SvShellReal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oneInputLineAtStart();
    void quitStopsAPlayingScore();

private:
    // The fixture score with OSC input, initial and final messages as given.
    QString scoreFile(const QString &name, bool oscIn, bool finalMessages, int outPort);
    std::unique_ptr<SvView> makeWindow(SvPrompts &prompts);

    QTemporaryDir m_dir;
};

void tst_SvShellReal::initTestCase()
{
    Q_INIT_RESOURCE(pixmaps);
    QVERIFY(m_dir.isValid());
}

QString tst_SvShellReal::scoreFile(const QString &name, bool oscIn, bool finalMessages,
                                   int outPort)
{
    SvScore score(QFINDTESTDATA("data/playing.xml"));
    SvEnv env = score.env();
    env.oscInMode = oscIn;
    // The initial and final messages go out only with OSC output on.
    env.sendIFmessages = finalMessages;
    env.oscOutMode = finalMessages;
    env.outPort = outPort;
    score.setEnv(env);
    const QString path = m_dir.filePath(name);
    return score.writeFile(path) ? path : QString();
}

std::unique_ptr<SvView> tst_SvShellReal::makeWindow(SvPrompts &prompts)
{
    return std::make_unique<SvView>(
        [](SvViewHost *host, const QString &name, int length, int height, bool given) {
            return new SvGLScore(nullptr, host, name, length, height, given);
        },
        prompts);
}

void tst_SvShellReal::oneInputLineAtStart()
{
    const QString path = scoreFile(QStringLiteral("input.xml"), true, false, 9);
    QVERIFY(!path.isEmpty());
    SvScriptedPrompts prompts;
    auto window = makeWindow(prompts);
    QStringList lines;
    {
        SvStdoutCapture out;
        window->addScore(path, false);
        lines = out.lines();
    }
    QCOMPARE(lines.filter(QStringLiteral("Create and Connect")).size(), 1);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->windowTitle(),
             QStringLiteral("Sorvan Viewer - %1 %").arg(window->views().first()->zoomPercent()));
}

void tst_SvShellReal::quitStopsAPlayingScore()
{
    if (!svLoopbackOnly())
        QSKIP("sends to 255.255.255.255: runs only in the test namespace (scripts/test.sh)");
    const QString oscdump = QStandardPaths::findExecutable(QStringLiteral("oscdump"));
    if (oscdump.isEmpty())
        QFAIL("oscdump not found: install liblo-tools");

    int port = 0;
    {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::AnyIPv4, 0));
        port = probe.localPort();
    }
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    peer.start(oscdump, {QStringLiteral("-L"), QString::number(port)});
    QVERIFY(peer.waitForStarted());
    QUdpSocket knock;
    const QByteArray hello = QByteArray::fromHex("2f68656c6c6f0000 2c000000");
    QByteArray output;
    QDeadlineTimer deadline(5000);
    while (!output.contains("/hello") && !deadline.hasExpired()) {
        knock.writeDatagram(hello, QHostAddress::LocalHost, quint16(port));
        peer.waitForReadyRead(100);
        output += peer.readAll();
    }
    QVERIFY2(output.contains("/hello"), output.constData());

    const QString path = scoreFile(QStringLiteral("quit.xml"), false, true, port);
    QVERIFY(!path.isEmpty());
    SvScriptedPrompts prompts;
    prompts.reallyExit = true;
    auto window = makeWindow(prompts);
    window->addScore(path, false);
    SvScheduler *scheduler = window->views().first()->scheduler();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->playScore();
    QVERIFY(scheduler->isRunning());

    bool endedAtQuit = false;
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [&] { endedAtQuit = scheduler->isFinished(); });
    QTimer::singleShot(300, window.get(), [&window] {
        window->quitDialog();
        SvScriptedPrompts::button(window->saveChangesDialog(), QStringLiteral("Don't Save"))->click();
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(endedAtQuit);
    QVERIFY(scheduler->isFinished());
    window.reset();

    QDeadlineTimer quiet(5000);
    while (!output.contains("/sorvan/score/packets") && !quiet.hasExpired()) {
        peer.waitForReadyRead(100);
        output += peer.readAll();
    }
    peer.terminate();
    peer.waitForFinished(3000);
    QVERIFY2(output.contains("/sorvan/score/play f"), output.constData());
    QVERIFY2(output.contains("/sorvan/score/stop f"), output.constData());
    QVERIFY2(output.contains("/sorvan/score/packets i"), output.constData());
}

QTEST_MAIN(tst_SvShellReal)
#include "tst_SvShellReal.moc"
