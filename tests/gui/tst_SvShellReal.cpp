#include "SvGLScore.h"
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

    peer.waitFor("/sorvan/score/packets");
    const QByteArray output = peer.stop();
    QVERIFY2(output.contains("/sorvan/score/play f"), output.constData());
    QVERIFY2(output.contains("/sorvan/score/stop f"), output.constData());
    QVERIFY2(output.contains("/sorvan/score/packets i"), output.constData());
}

QTEST_MAIN(tst_SvShellReal)
#include "tst_SvShellReal.moc"
