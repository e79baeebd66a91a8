/*
 * Runs the window with views from newGLView and checks what reaches the outside: lines on stdout,
 * UDP ports held, and OSC messages received by a peer. Each test first writes its own variant of
 * one data file through scoreFile() into a temporary directory, then opens it in a window from
 * makeWindow(). Checks on real traffic depend on svLoopbackOnly(), so outside such an environment
 * they are left out or the test is skipped.
 */
#include "SvGLScore.h"
#include "SvGLViews.h"
#include "SvListener.h"
#include "SvLoopbackOnly.h"
#include "SvOscDumpPeer.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvScriptedPrompts.h"
#include "SvStdoutCapture.h"
#include "SvTabs.h"
#include "SvView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

// The main window over the real score view, in one process under Xvfb.
class tst_SvShellReal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oneInputLineAtStart();
    void twoScoresOnOnePort_data();
    void twoScoresOnOnePort();
    void quitStopsAPlayingScore();

private:
    // The fixture score with OSC input, initial and final messages as given.
    QString scoreFile(const QString &name, bool oscIn, bool finalMessages, int outPort,
                      int inPort = -1);
    std::unique_ptr<SvView> makeWindow(SvPrompts &prompts);

    QTemporaryDir m_dir;
};

void tst_SvShellReal::initTestCase()
{
    // Resources linked in from a static library are not registered by themselves, so this has to
    // run before a window asks for its pixmaps.
    Q_INIT_RESOURCE(pixmaps);
    QVERIFY(m_dir.isValid());
}

// Loads the data file, changes a copy of its environment, puts that back with setEnv() and writes
// the result under the given name. An inPort below zero keeps the port from the data file. A
// failed write gives an empty string, which the callers check before opening anything.
QString tst_SvShellReal::scoreFile(const QString &name, bool oscIn, bool finalMessages,
                                   int outPort, int inPort)
{
    SvScore score(QFINDTESTDATA("data/playing.xml"));
    SvEnv env = score.env();
    env.oscInMode = oscIn;
    // The initial and final messages go out only with OSC output on.
    env.sendIFmessages = finalMessages;
    env.oscOutMode = finalMessages;
    env.outPort = outPort;
    if (inPort >= 0)
        env.inPort = inPort;
    score.setEnv(env);
    const QString path = m_dir.filePath(name);
    return score.writeFile(path) ? path : QString();
}

std::unique_ptr<SvView> tst_SvShellReal::makeWindow(SvPrompts &prompts)
{
    return std::make_unique<SvView>(newGLView, prompts);
}

void tst_SvShellReal::oneInputLineAtStart()
{
    const QString path = scoreFile(QStringLiteral("input.xml"), true, false, 9);
    QVERIFY(!path.isEmpty());
    SvScriptedPrompts prompts;
    auto window = makeWindow(prompts);
    QStringList lines;
    {
        // The capture covers only the loading of the score, and the lines are copied out before it
        // goes out of scope.
        SvStdoutCapture out;
        window->addScore(path, false);
        lines = out.lines();
    }
    // The filter matches substrings, so a listener created twice during one load would give 2
    // here.
    QCOMPARE(lines.filter(QStringLiteral("Create and Connect")).size(), 1);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The percent sign after %1 has no digit behind it, so arg() leaves it as text.
    QCOMPARE(window->windowTitle(),
             QStringLiteral("Sorvan Viewer - %1 %").arg(window->views().first()->zoomPercent()));
}

void tst_SvShellReal::twoScoresOnOnePort_data()
{
    QTest::addColumn<bool>("taken"); // another socket holds the port throughout
    QTest::addColumn<int>("scores");
    QTest::newRow("two scores, one port") << false << 2;
    QTest::newRow("port taken by another socket") << true << 1;
}

// On Linux the second view's bind fails while the first view holds the
// port; the tab switch lets it go and binds the new view. Only a retry that
// fails prints the failure line.
void tst_SvShellReal::twoScoresOnOnePort()
{
    QFETCH(bool, taken);
    QFETCH(int, scores);
    quint16 port = 0;
    {
        // Binding to port 0 makes the system pick a free port. The probe closes at the end of the
        // block, which frees that port for the views or for the blocker.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::AnyIPv4, 0));
        port = probe.localPort();
    }
    // Declared at function level so that, when bound, it holds the port until the test returns.
    QUdpSocket blocker;
    if (taken)
        QVERIFY(blocker.bind(QHostAddress::AnyIPv4, port));
    const QString path = scoreFile(QStringLiteral("port.xml"), true, false, 9, port);
    QVERIFY(!path.isEmpty());
    SvScriptedPrompts prompts;
    auto window = makeWindow(prompts);
    QStringList lines;
    {
        SvStdoutCapture out;
        for (int i = 0; i < scores; ++i)
            window->addScore(path, false);
        lines = out.lines().filter(QStringLiteral("OSC UDP Listener"));
    }
    const QString create =
        QStringLiteral("Create and Connect OSC UDP Listener Slot (port=%1) ").arg(port);
    const QString unbound = QStringLiteral("OSC UDP Listener could not be bound to port %1").arg(port);
    auto *current = static_cast<SvGLScore *>(window->views().last());
    if (taken) {
        // With the port taken, the listener exists but has no port: open is true while bound is
        // false.
        QCOMPARE(lines, (QStringList{create, unbound}));
        QVERIFY(current->oscInOpen());
        QVERIFY(!current->oscInBound());
        return;
    }
    // One create line for each view, then the first view's listener goes when the second tab
    // becomes current.
    QCOMPARE(lines, (QStringList{create, create,
                                 QStringLiteral("Disconnect and Delete OSC UDP Listener")}));
    QVERIFY(!static_cast<SvGLScore *>(window->views().first())->oscInOpen());
    QVERIFY(current->oscInBound());
    QCOMPARE(current->oscInPort(), port);
    if (!svLoopbackOnly())
        return;
    // "/sorvan/ctrl/stop" padded to 20 bytes, then "," padded to 4.
    const QByteArray stop = QByteArray("/sorvan/ctrl/stop\0\0\0,\0\0\0", 24);
    QUdpSocket sender;
    // The size is 24 because it was passed explicitly; the padding zeros would otherwise end the
    // array after the address.
    QCOMPARE(sender.writeDatagram(stop, QHostAddress::LocalHost, port), qint64(stop.size()));
    // The datagram arrives through the event loop, so the count is polled rather than read once.
    QTRY_COMPARE(current->listener()->datagramsReceived(), int64_t(1));
}

void tst_SvShellReal::quitStopsAPlayingScore()
{
    if (!svLoopbackOnly())
        QSKIP("sends to 255.255.255.255: runs only in the test namespace (scripts/test.sh)");
    SvOscDumpPeer peer;
    const QString failure = peer.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const int port = peer.port();

    const QString path = scoreFile(QStringLiteral("quit.xml"), false, true, port);
    QVERIFY(!path.isEmpty());
    SvScriptedPrompts prompts;
    prompts.reallyExit = true;
    auto window = makeWindow(prompts);
    window->addScore(path, false);
    // Used up to the last check before window.reset(), and not after it.
    SvScheduler *scheduler = window->views().first()->scheduler();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->playScore();
    QVERIFY(scheduler->isRunning());

    bool endedAtQuit = false;
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [&] { endedAtQuit = scheduler->isFinished(); });
    // The timer fires inside exec() below, once the score has played for about 300 ms.
    // quitDialog() has to return with its dialog still open, since the next statement clicks a
    // button in it.
    QTimer::singleShot(300, window.get(), [&window] {
        window->quitDialog();
        SvScriptedPrompts::button(window->saveChangesDialog(), QStringLiteral("Don't Save"))->click();
    });
    QCOMPARE(QApplication::exec(), 0);
    // The flag was sampled during aboutToQuit, so it shows that the playing thread had ended by
    // then and not merely some time before this line.
    QVERIFY(endedAtQuit);
    QVERIFY(scheduler->isFinished());
    window.reset();

    // UDP output reaches the peer with a delay; stopping it before the packets message is in would
    // cut the output short.
    peer.waitFor("/sorvan/score/packets");
    const QByteArray output = peer.stop();
    QVERIFY2(output.contains("/sorvan/score/play f"), output.constData());
    QVERIFY2(output.contains("/sorvan/score/stop f"), output.constData());
    QVERIFY2(output.contains("/sorvan/score/packets i"), output.constData());
}

QTEST_MAIN(tst_SvShellReal)
#include "tst_SvShellReal.moc"
