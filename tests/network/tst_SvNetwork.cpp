/*
 * Checks what a sender puts on the wire by sending to receivers bound on this machine and
 * comparing payload and destination. A receiver is bound first, which settles the port and lets
 * arrivals queue; a packet is then built, sent by an SvNetwork and collected with a bounded wait,
 * so a lost datagram shows as a short list and not as a hang. Other cases look for what must not
 * appear: a datagram for an unusable host, a warning, or descriptors left open after many senders.
 */
#include "SvNetwork.h"
#include "SvOscBuffer.h"
#include "SvLoopbackOnly.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <memory>
#include <thread>

// Runs inside the private network namespace of scripts/test.sh (only loopback,
// with a default route over it); the broadcast cases refuse to send anywhere
// else.
namespace {

constexpr int ReceiveTimeout = 2000;

int openFileCount()
{
    // Counts for the whole process, including the descriptor that the listing itself holds, so the
    // numbers are useful only against each other.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    return int(descriptors.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// Datagrams that arrive within the timeout, stopping once count have come.
QList<QNetworkDatagram> receive(QUdpSocket &receiver, int count, int timeout = ReceiveTimeout)
{
    QList<QNetworkDatagram> datagrams;
    while (datagrams.size() < count) {
        // Queued datagrams are taken without waiting. The timeout applies to each wait, not to the
        // total.
        if (!receiver.hasPendingDatagrams() && !receiver.waitForReadyRead(timeout))
            break;
        // Drains past count, so a duplicate that has already arrived makes the list too long and
        // fails the caller's size check.
        while (receiver.hasPendingDatagrams())
            datagrams.append(receiver.receiveDatagram());
    }
    return datagrams;
}

// A trigger message with every switch on, as playback sends it.
QByteArray triggerPacket(int value)
{
    alignas(4) char storage[1000];
    SvOscBuffer buffer;
    oscBufferInit(&buffer, sizeof storage, storage);
    oscBufferWriteAddressAndTypes(&buffer, "/sorvan/triggers", ",iiiii");
    // The last argument varies, which lets a test tell packets apart and check their order.
    for (int argument : {1, 2, 3, 4, value})
        oscBufferWriteInt(&buffer, argument);
    // Copies the 48 bytes out, as storage ends with this call.
    return QByteArray(oscBufferPacket(&buffer), oscBufferPacketSize(&buffer));
}

void sendOne(const QString &host, int port, const QByteArray &packet, bool broadcast = false)
{
    auto *sender = new SvNetwork(host, port);
    sender->send(packet.constData(), int(packet.size()), broadcast);
    // Deleted at once, with no event loop in between, so the datagram must have left within send.
    delete sender;
}

} // namespace

class tst_SvNetwork : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void sendsToNumericOrLocalhost_data();
    void sendsToNumericOrLocalhost();
    void sendsOnlyTheGivenSize();
    void portKeepsLow16Bits_data();
    void portKeepsLow16Bits();
    void skipsHostThatDoesNotParse_data();
    void skipsHostThatDoesNotParse();
    void closedPortIsSilent();
    void broadcast_data();
    void broadcast();
    void sendsFromThreadWithoutEventLoop_data();
    void sendsFromThreadWithoutEventLoop();
    void manySendersLeakNoDescriptors();
};

// The setting holds for one test function run, which is why it is made here and not once for the
// class.
void tst_SvNetwork::init()
{
    // A socket notifier on a thread without an event loop, or a proxy or
    // name lookup, would announce itself with a warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_SvNetwork::sendsToNumericOrLocalhost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QHostAddress>("listenOn");

    const QHostAddress loopback(QHostAddress::LocalHost);
    QTest::newRow("localhost") << QStringLiteral("localhost") << loopback;
    QTest::newRow("dotted IPv4") << QStringLiteral("127.0.0.1") << loopback;
    QTest::newRow("IPv6 loopback") << QStringLiteral("::1")
                                   << QHostAddress(QHostAddress::LocalHostIPv6);
}

void tst_SvNetwork::sendsToNumericOrLocalhost()
{
    QFETCH(QString, host);
    QFETCH(QHostAddress, listenOn);

    QUdpSocket receiver;
    // Port 0 has the system choose a free one, so runs side by side do not collide.
    if (!receiver.bind(listenOn, 0)) {
        // Only a missing IPv6 loopback is excused; a failed IPv4 bind is an error.
        if (listenOn.protocol() == QAbstractSocket::IPv6Protocol)
            QSKIP("no IPv6 on loopback here");
        QFAIL(qPrintable(receiver.errorString()));
    }

    const QByteArray packet = triggerPacket(5);
    SvNetwork sender(host, receiver.localPort());
    QCOMPARE(sender.proxy().type(), QNetworkProxy::NoProxy);
    sender.send(packet.constData(), int(packet.size()), false);

    const QList<QNetworkDatagram> datagrams = receive(receiver, 1);
    QCOMPARE(datagrams.size(), 1);
    QCOMPARE(datagrams.first().data().toHex(' '), packet.toHex(' '));
    // Tolerant, so that an IPv4 address and its IPv6-mapped form count as equal.
    QVERIFY(datagrams.first().destinationAddress().isEqual(listenOn,
                                                           QHostAddress::TolerantConversion));
}

void tst_SvNetwork::sendsOnlyTheGivenSize()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));

    const QByteArray packet = triggerPacket(5);
    SvNetwork sender(QStringLiteral("127.0.0.1"), receiver.localPort());
    // Twelve of the 48 bytes, then none: the size argument decides, and a size of 0 still yields
    // an empty datagram.
    sender.send(packet.constData(), 12, false);
    sender.send(packet.constData(), 0, false);

    const QList<QNetworkDatagram> datagrams = receive(receiver, 2);
    QCOMPARE(datagrams.size(), 2);
    QCOMPARE(datagrams.at(0).data(), packet.left(12));
    QCOMPARE(datagrams.at(1).data(), QByteArray());
}

// With port 40000, adding 65536 gives 105536 and subtracting it gives -25536; the low 16 bits of
// both are 40000.
void tst_SvNetwork::portKeepsLow16Bits_data()
{
    QTest::addColumn<int>("wrap");

    QTest::newRow("port + 65536") << 65536;
    QTest::newRow("port + 3 * 65536") << 3 * 65536;
    QTest::newRow("port - 65536") << -65536;
}

void tst_SvNetwork::portKeepsLow16Bits()
{
    QFETCH(int, wrap);

    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));

    const QByteArray packet = triggerPacket(7);
    sendOne(QStringLiteral("127.0.0.1"), receiver.localPort() + wrap, packet);

    const QList<QNetworkDatagram> datagrams = receive(receiver, 1);
    QCOMPARE(datagrams.size(), 1);
    QCOMPARE(datagrams.first().data(), packet);
}

void tst_SvNetwork::skipsHostThatDoesNotParse_data()
{
    QTest::addColumn<QString>("host");

    // Only the exact lower-case spelling counts as the local name; other case or a trailing blank
    // is treated like an unknown host.
    QTest::newRow("Localhost") << QStringLiteral("Localhost");
    QTest::newRow("LOCALHOST") << QStringLiteral("LOCALHOST");
    QTest::newRow("localhost with a blank") << QStringLiteral("localhost ");
    QTest::newRow("host name") << QStringLiteral("example.invalid");
    QTest::newRow("empty") << QString();
    QTest::newRow("octet out of range") << QStringLiteral("256.0.0.1");
}

void tst_SvNetwork::skipsHostThatDoesNotParse()
{
    QFETCH(QString, host);

    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::AnyIPv4, 0));

    const QByteArray packet = triggerPacket(1);
    SvNetwork sender(host, receiver.localPort());
    sender.send(packet.constData(), int(packet.size()), false);

    // Skipped before the socket layer: the socket never even got bound.
    QCOMPARE(sender.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(sender.error(), QAbstractSocket::UnknownSocketError);
    // Short, because a passing row waits the full time.
    QVERIFY(receive(receiver, 1, 200).isEmpty());
}

void tst_SvNetwork::closedPortIsSilent()
{
    quint16 port = 0;
    {
        // The block closes the probe, leaving a known port number that nothing in this test
        // listens on.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
    }

    // The second send meets the refusal of the first; neither reports it.
    const QByteArray packet = triggerPacket(1);
    // There is no comparison here: the verdict comes from init, which turns a warning into a
    // failure.
    SvNetwork sender(QStringLiteral("127.0.0.1"), port);
    sender.send(packet.constData(), int(packet.size()), false);
    sender.send(packet.constData(), int(packet.size()), false);
}

void tst_SvNetwork::broadcast_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("broadcast");

    QTest::newRow("switch on, host localhost") << QStringLiteral("localhost") << true;
    QTest::newRow("switch on, numeric host") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("switch on, host that does not parse") << QStringLiteral("no such host") << true;
    QTest::newRow("switch off, host 255.255.255.255") << QStringLiteral("255.255.255.255") << false;
}

void tst_SvNetwork::broadcast()
{
    if (!svLoopbackOnly())
        QSKIP("broadcast is sent only inside a network namespace that has nothing but loopback");

    QFETCH(QString, host);
    QFETCH(bool, broadcast);

    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::AnyIPv4, 0));

    const QByteArray packet = triggerPacket(3);
    sendOne(host, receiver.localPort(), packet, broadcast);

    const QList<QNetworkDatagram> datagrams = receive(receiver, 1);
    QCOMPARE(datagrams.size(), 1);
    QCOMPARE(datagrams.first().data(), packet);
    QCOMPARE(datagrams.first().destinationAddress(), QHostAddress(QHostAddress::Broadcast));
}

void tst_SvNetwork::sendsFromThreadWithoutEventLoop_data()
{
    QTest::addColumn<bool>("useQThread");

    QTest::newRow("std::thread") << false;
    QTest::newRow("QThread without exec") << true;
}

void tst_SvNetwork::sendsFromThreadWithoutEventLoop()
{
    QFETCH(bool, useQThread);
    constexpr int Count = 20;

    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    const quint16 port = receiver.localPort();

    bool ownThread = true;
    // The worker gets the port by value and leaves the receiver alone, which belongs to the main
    // thread. ownThread is read only after wait or join, so a plain bool will do.
    auto work = [port, &ownThread] {
        for (int i = 0; i < Count; ++i) {
            auto *sender = new SvNetwork(QStringLiteral("127.0.0.1"), port);
            // Loop level 0 confirms that no event loop runs here, and the thread check that the
            // socket was made on the thread that uses it.
            ownThread = ownThread && sender->thread() == QThread::currentThread()
                        && QThread::currentThread()->loopLevel() == 0;
            const QByteArray packet = triggerPacket(i);
            sender->send(packet.constData(), int(packet.size()), false);
            delete sender;
        }
    };
    if (useQThread) {
        std::unique_ptr<QThread> thread(QThread::create(work));
        thread->start();
        QVERIFY(thread->wait(10000));
    } else {
        std::thread thread(work);
        thread.join();
    }
    QVERIFY(ownThread);

    const QList<QNetworkDatagram> datagrams = receive(receiver, Count);
    QCOMPARE(datagrams.size(), Count);
    for (int i = 0; i < Count; ++i)
        QCOMPARE(datagrams.at(i).data(), triggerPacket(i));
}

void tst_SvNetwork::manySendersLeakNoDescriptors()
{
    constexpr int Count = 3000;

    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    const quint16 port = receiver.localPort();
    const QByteArray packet = triggerPacket(9);

    // The playback thread's case: a QThread that never runs an event loop,
    // where a deferred delete would never happen.
    const int before = openFileCount();
    int atStart = -1;
    int atEnd = -1;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Measured on the worker itself, so what starting the thread opened does not count against
        // the senders.
        atStart = openFileCount();
        for (int i = 0; i < Count; ++i) {
            auto *sender = new SvNetwork(QStringLiteral("127.0.0.1"), port);
            sender->send(packet.constData(), int(packet.size()), false);
            delete sender;
        }
        atEnd = openFileCount();
    }));
    thread->start();
    QVERIFY(thread->wait(60000));

    QCOMPARE(atEnd, atStart);
    // By now the thread has finished, so its own descriptors must be gone as well.
    QCOMPARE(openFileCount(), before);
    // One arrival is enough: nobody reads during the loop, so the receive buffer may overflow and
    // drop datagrams.
    QVERIFY(!receive(receiver, 1).isEmpty());
}

QTEST_GUILESS_MAIN(tst_SvNetwork)
#include "tst_SvNetwork.moc"
