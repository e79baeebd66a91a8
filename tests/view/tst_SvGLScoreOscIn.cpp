/*
 * Checks how a view's OSC input is opened, drained and closed, with real datagrams over the
 * loopback address. InputView puts a port into the score's environment; the tests then switch
 * listening on and off and compare the printed lines with the open and bound states, which can
 * differ when another socket holds the port. Datagrams come from the oscsend program, and freePort
 * picks the port beforehand.
 */
#include "SvViewFixture.h"

#include "SvListener.h"

#include <QProcess>
#include <QTest>
#include <QUdpSocket>

using namespace SvViewFixture;

namespace {

// Binding to port 0 lets the system pick an unused port. The probe closes when it goes out of
// scope, so the view can bind the returned number. A result of 0 means that the bind failed.
quint16 freePort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::AnyIPv4, 0))
        return 0;
    return probe.localPort();
}

// QProcess::execute blocks until oscsend has exited without running the caller's event loop, so a
// datagram sent this way waits in the socket until the test reads it or lets events run.
bool oscsend(quint16 port, const QString &address)
{
    return QProcess::execute(QStringLiteral("oscsend"),
                             {QStringLiteral("127.0.0.1"), QString::number(port), address}) == 0;
}

// Takes an int because the line shows the port as configured, even above 65535. The trailing space
// is part of the expected text.
QString createLine(int port)
{
    return QStringLiteral("Create and Connect OSC UDP Listener Slot (port=%1) ").arg(port);
}

QString unboundLine(quint16 port)
{
    return QStringLiteral("OSC UDP Listener could not be bound to port %1").arg(port);
}

const QString disconnectLine = QStringLiteral("Disconnect and Delete OSC UDP Listener");

// "/sorvan/ctrl/play" padded to 20 bytes, then "," padded to 4.
constexpr int playBytes = 24;

// The host is declared before the view built on it, so the view is destroyed first.
struct InputView {
    SvRecordingHost host;
    std::unique_ptr<SvTestView> view;

    explicit InputView(int inPort)
    {
        view = newView(host);
        SvEnv env = view->score()->env();
        env.inPort = inPort;
        view->score()->setEnv(env);
    }
};

} // namespace

class tst_SvGLScoreOscIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPendingDatagramIsHandedOver_data();
    void everyPendingDatagramIsHandedOver();
    void onTwiceOpensOneSocket();
    void offFreesThePortAtOnce();
    void portTakenThenRetry();
    void openedAtConstruction();
};

void tst_SvGLScoreOscIn::initTestCase()
{
    // A skip in initTestCase skips the test functions of the whole class, so they send nothing.
    if (!svLoopbackOnly())
        QSKIP("sends UDP: runs only inside the loopback-only namespace of the test command");
    SvFixture::noProxy();
}

void tst_SvGLScoreOscIn::everyPendingDatagramIsHandedOver_data()
{
    QTest::addColumn<int>("high"); // added to the port: only the low 16 bits bind
    QTest::newRow("port") << 0;
    // With port 40000 the view is given 105536, whose low 16 bits are 40000 again; the printed
    // line still shows 105536.
    QTest::newRow("port above 16 bits") << 65536;
}

void tst_SvGLScoreOscIn::everyPendingDatagramIsHandedOver()
{
    QFETCH(int, high);
    const quint16 port = freePort();
    InputView v(high + port);
    SvStdoutCapture out;
    v.view->setOSCinListening(true);
    QCOMPARE(out.lines(), QStringList{createLine(high + port)});
    QVERIFY(v.view->oscInOpen());
    QVERIFY(v.view->oscInBound());

    // No event runs between the sends: all three wait in the socket.
    for (int i = 0; i < 3; ++i)
        QVERIFY(oscsend(port, QStringLiteral("/sorvan/ctrl/play")));
    // This one direct call must take all three datagrams, 72 bytes together.
    v.view->processUDPMessage();
    QCOMPARE(v.view->listener()->datagramsReceived(), 3);
    QCOMPARE(v.view->listener()->bytesReceived(), 3 * playBytes);

    // And through the socket's signal.
    QVERIFY(oscsend(port, QStringLiteral("/sorvan/ctrl/stop")));
    QTRY_COMPARE(v.view->listener()->datagramsReceived(), 4);
    v.view->setOSCinListening(false);
}

void tst_SvGLScoreOscIn::onTwiceOpensOneSocket()
{
    const quint16 port = freePort();
    InputView v(port);
    SvStdoutCapture out;
    v.view->setOSCinListening(true);
    v.view->setOSCinListening(true);
    QCOMPARE(out.lines(), QStringList{createLine(port)});
    QCOMPARE(v.view->findChildren<QUdpSocket *>().size(), 1);
    v.view->setOSCinListening(false);
}

void tst_SvGLScoreOscIn::offFreesThePortAtOnce()
{
    const quint16 port = freePort();
    InputView v(port);
    SvStdoutCapture out;
    v.view->setOSCinListening(false); // not open: nothing
    v.view->setOSCinListening(true);
    v.view->setOSCinListening(false);
    v.view->setOSCinListening(false);
    QCOMPARE(out.lines(), (QStringList{createLine(port), disconnectLine}));
    QVERIFY(!v.view->oscInOpen());
    // No event loop runs between the off and this bind, so a socket left for deferred deletion
    // would still hold the port and make the bind fail.
    QUdpSocket next;
    QVERIFY(next.bind(QHostAddress::AnyIPv4, port));
}

void tst_SvGLScoreOscIn::portTakenThenRetry()
{
    const quint16 port = freePort();
    auto blocker = std::make_unique<QUdpSocket>();
    QVERIFY(blocker->bind(QHostAddress::AnyIPv4, port));
    InputView v(port);

    // The first attempt is silent: at a start or a new tab another score's
    // view may still hold the port until the tab switch.
    {
        SvStdoutCapture out;
        v.view->setOSCinListening(true);
        QCOMPARE(out.lines(), QStringList{createLine(port)});
    }
    // Counts as open, as the lines say; a failed retry says it is not bound.
    QVERIFY(v.view->oscInOpen());
    QVERIFY(!v.view->oscInBound());
    {
        SvStdoutCapture out;
        v.view->setOSCinListening(true);
        QCOMPARE(out.lines(), QStringList{unboundLine(port)});
    }

    // With the port released, the next call binds and prints nothing.
    blocker.reset();
    {
        SvStdoutCapture out;
        v.view->setOSCinListening(true);
        QCOMPARE(out.lines(), QStringList());
    }
    QVERIFY(v.view->oscInBound());
    QVERIFY(oscsend(port, QStringLiteral("/sorvan/ctrl/play")));
    QTRY_COMPARE(v.view->listener()->datagramsReceived(), 1);

    SvStdoutCapture out;
    v.view->setOSCinListening(false);
    QCOMPARE(out.lines(), QStringList{disconnectLine});
}

void tst_SvGLScoreOscIn::openedAtConstruction()
{
    QTemporaryDir dir;
    const quint16 port = freePort();
    SvEnv env(QStringLiteral("in"), 0, 20, 10);
    env.oscInMode = true;
    env.inPort = port;
    const QString fileName = writeScore(dir, QStringLiteral("in.xml"), env);
    SvRecordingHost host;
    SvStdoutCapture out;
    auto view = openView(host, fileName);
    // Only membership is checked, so other lines printed while the score opens do not matter.
    QVERIFY(out.lines().contains(createLine(port)));
    QVERIFY(view->oscInOpen());
    QVERIFY(view->oscInBound());
    QVERIFY(host.checks.last()[SvCheck::OscInMode]);
    view->switchOSCinMode();
    QVERIFY(!view->oscInOpen());
    QVERIFY(!view->score()->env().oscInMode);
}

QTEST_MAIN(tst_SvGLScoreOscIn)
#include "tst_SvGLScoreOscIn.moc"
