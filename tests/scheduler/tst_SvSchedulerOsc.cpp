// What goes on the wire: trigger and curve messages byte by byte, their
// destinations, the messages around a run, the configuration series, and a
// real OSC peer (liblo's oscdump) receiving a playing score. Datagrams to
// 255.255.255.255 are sent only inside a network namespace that has nothing
// but loopback.

#include "SvOscDumpPeer.h"
#include "SvSchedulerFixture.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QTest>

#include <osc/OscException.h>
#include <osc/OscReceivedElements.h>

using namespace SvFixture;
using Probe = SvSchedulerProbe;

namespace {

// One datagram as text: address, type tags, arguments ("/a if 1 2.5").
QString describe(const QByteArray &datagram)
{
    // oscpack throws on a packet it cannot read. Turned into a text, that shows as a mismatch
    // against the expected list instead of ending the test program.
    try {
        // The packet reads from the datagram's own bytes, which must stay alive while it is used.
        osc::ReceivedPacket packet(datagram.constData(), osc::osc_bundle_element_size_t(datagram.size()));
        if (packet.IsBundle())
            return QStringLiteral("<bundle>");
        osc::ReceivedMessage message(packet);
        // The type tags are part of the text because a whole float prints like an integer: 1.0
        // gives "1", and only the f tells it from an int32.
        QString text = QString::fromLatin1(message.AddressPattern()) + QLatin1Char(' ')
                       + QString::fromLatin1(message.TypeTags());
        for (auto arg = message.ArgumentsBegin(); arg != message.ArgumentsEnd(); ++arg) {
            if (arg->IsInt32())
                text += QLatin1Char(' ') + QString::number(arg->AsInt32());
            else if (arg->IsFloat())
                text += QLatin1Char(' ') + QString::number(arg->AsFloat(), 'g', 7);
            else
                text += QStringLiteral(" ?");
        }
        return text;
    } catch (const osc::Exception &) {
        return QStringLiteral("<malformed>");
    }
}

// Keeps the order of arrival, so comparing the lists also checks the order of sending.
QStringList describeAll(const QList<QByteArray> &datagrams)
{
    QStringList out;
    for (const QByteArray &datagram : datagrams)
        out.append(describe(datagram));
    return out;
}

// QSKIP returns from the function it stands in, so the macro has to be used in the test function
// itself and not in a helper. The do-while makes it a single statement.
#define SKIP_UNLESS_PRIVATE_NETWORK()                                                          \
    do {                                                                                       \
        if (!svLoopbackOnly())                                                                   \
            QSKIP("sends to 255.255.255.255: runs only inside a network namespace that has "   \
                  "nothing but loopback (scripts/test.sh sets one up)");                       \
    } while (false)

// A score whose single cursor passes three triggers and scans one curve in
// about a second, all sending to objectPort; the score's own messages go to
// outPort.
struct PeerRig {
    // Everything is set up but not started: tests change settings first and then call
    // startPlaying(). The two ports let a test receive the objects' messages and the score's own
    // apart, or together on one socket.
    PeerRig(int objectPort, int outPort)
    {
        SvTraject *line = addLine(score, 0, pt(0, 0), pt(10, 0));
        cursor = addCursor(score, 0, line, true, SingleMode, 2.0f, 0.0f, 10.0f);
        cursor->setSpeedFactor(4.0f);
        // Triggers at x 0.5, 1.5 and 2.5 along the line, with the values 40, 41 and 42, so each
        // message names the trigger it came from.
        for (int k = 0; k < 3; ++k)
            addTrigger(score, k, 0.5f + float(k), 0.0f, 0, QStringLiteral("127.0.0.1"), objectPort, 40 + k);
        addRamp(score, 0, pt(1.0f, 0.5f), 1.0f, 100, LinesDraw, QStringLiteral("127.0.0.1"), objectPort);
        // env is a copy: the new port takes effect only with setEnv(). Tests that change an
        // address or a port follow the same three steps.
        SvEnv env = score.env();
        env.outPort = outPort;
        score.setEnv(env);
        scheduler = std::make_unique<SvScheduler>(&host);
        // Output is off in a new scheduler, as configurationOfEmptyScore() checks, so without this
        // nothing would be sent.
        scheduler->setOSCoutMode(true);
        scheduler->setAutoStep(true);
        scheduler->setSendIFmessages(true);
        scheduler->setStopTime(1.0f);
        // Comes after the objects and the settings. A test that sets another start time afterwards
        // calls it again.
        scheduler->prepare();
    }

    SvTestHost host;
    // Refers into host, which therefore has to be declared first.
    SvScore &score = *host.score();
    SvCursor *cursor = nullptr;
    // Declared last, so it is destroyed before the host and the score.
    std::unique_ptr<SvScheduler> scheduler;
};

} // namespace

class tst_SvSchedulerOsc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void triggerMessage_data();
    void triggerMessage();
    void curveMessage_data();
    void curveMessage();
    void destinationHost_data();
    void destinationHost();
    void socketsAreClosed();
    void broadcastMode_data();
    void broadcastMode();
    void addressesCutTo99Bytes();
    void aroundARun();
    void nothingAroundARun_data();
    void nothingAroundARun();
    void configurationOfEmptyScore();
    void configurationToBroadcast();
    void configurationOfObjects();
    void configurationWhilePlaying();
    void realPeer();

private:
    // Shared by the tests, so each one has to read what its own messages bring: a datagram left
    // waiting would turn up in the next test.
    QUdpSocket m_receiver;
};

void tst_SvSchedulerOsc::initTestCase()
{
    noProxy();
    QVERIFY(m_receiver.bind(QHostAddress::LocalHost, 0));
}

void tst_SvSchedulerOsc::triggerMessage_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QByteArray>("expected");

    // An OSC string ends with a zero byte and is filled up to a multiple of four. The address has
    // 16 characters, so four zero bytes follow it, not none.
    const QByteArray address = QByteArray::fromHex("2f736f7276616e2f7472696767657273 00000000");
    QTest::newRow("every switch on")
        << QStringLiteral("11111")
        << address + QByteArray::fromHex("2c69696969690000"
                                         "00000001 00000002 00000003 00000004 00000005");
    // With every switch off a message still goes out: it has an empty type tag string and no
    // arguments.
    QTest::newRow("every switch off") << QStringLiteral("00000")
                                      << address + QByteArray::fromHex("2c000000");
    // File digit 1 is the cursor's custom ID: the second message argument.
    QTest::newRow("only the cursor custom ID")
        << QStringLiteral("01000") << address + QByteArray::fromHex("2c690000 00000002");
    // The fifth digit alone leaves the fifth field, so the argument is 5, the number the test puts
    // there.
    QTest::newRow("only the value")
        << QStringLiteral("00001") << address + QByteArray::fromHex("2c690000 00000005");
}

// Hands a queue made by hand to flushMessages(), so that the bytes are tested without a run, a
// cursor or timing.
void tst_SvSchedulerOsc::triggerMessage()
{
    QFETCH(QString, digits);
    QFETCH(QByteArray, expected);

    SvTestHost host;
    SvScheduler scheduler(&host);
    Probe::setAddresses(scheduler, "/sorvan/triggers", "/sorvan/curves");
    SvStepMessages messages;
    // The switches travel with the messages of the step rather than being read from the
    // scheduler's settings here.
    messages.triggersArgs = SvTriggerArgs::fromDigits(digits);
    // The five numbers all differ, so two arguments in the wrong order cannot go unnoticed.
    messages.triggers.append({QStringLiteral("127.0.0.1"), m_receiver.localPort(), 1, 2, 3, 4, 5});
    Probe::flushMessages(scheduler, messages);
    // Compared as spaced hexadecimal text, which makes a failure readable byte by byte.
    QCOMPARE(receive(m_receiver).toHex(' '), expected.toHex(' '));
    QCOMPARE(Probe::messagesSent(scheduler), 1);
}

void tst_SvSchedulerOsc::curveMessage_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QByteArray>("expected");

    // This address has 14 characters, so two zero bytes fill it up to 16.
    const QByteArray address = QByteArray::fromHex("2f736f7276616e2f6375727665730000");
    // The four integers are followed by two floats, 1.0 and -2.5 in the test, which OSC carries as
    // big-endian IEEE 754 words.
    QTest::newRow("every switch on")
        << QStringLiteral("111111")
        << address + QByteArray::fromHex("2c696969696666 00"
                                         "00000001 00000002 00000003 00000004 3f800000 c0200000");
    QTest::newRow("angle and value only")
        << QStringLiteral("000011") << address + QByteArray::fromHex("2c666600 3f800000 c0200000");
    QTest::newRow("every switch off") << QStringLiteral("000000")
                                      << address + QByteArray::fromHex("2c000000");
}

void tst_SvSchedulerOsc::curveMessage()
{
    QFETCH(QString, digits);
    QFETCH(QByteArray, expected);

    SvTestHost host;
    SvScheduler scheduler(&host);
    Probe::setAddresses(scheduler, "/sorvan/triggers", "/sorvan/curves");
    SvStepMessages messages;
    messages.curvesArgs = SvCurveArgs::fromDigits(digits);
    // The angle difference and the value differ in sign and size, so a swap of the two would show.
    messages.curves.append({QStringLiteral("127.0.0.1"), m_receiver.localPort(), 1, 2, 3, 4, 1.0f, -2.5f});
    Probe::flushMessages(scheduler, messages);
    QCOMPARE(receive(m_receiver).toHex(' '), expected.toHex(' '));
    QCOMPARE(Probe::messagesSent(scheduler), 1);
}

void tst_SvSchedulerOsc::destinationHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("arrives");
    // Only the lower-case name works beside the numeric address; the same name in capitals counts
    // as one that does not parse.
    QTest::newRow("localhost") << QStringLiteral("localhost") << true;
    QTest::newRow("numeric loopback") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("localhost in capitals") << QStringLiteral("LOCALHOST") << false;
    QTest::newRow("a name") << QStringLiteral("loopback.invalid") << false;
    QTest::newRow("empty") << QString() << false;
}

// A host that does not parse is skipped without a word; the message still
// counts, and the next one goes out.
void tst_SvSchedulerOsc::destinationHost()
{
    QFETCH(QString, host);
    QFETCH(bool, arrives);

    SvTestHost scoreHost;
    SvScheduler scheduler(&scoreHost);
    Probe::setAddresses(scheduler, "/t", "/c");
    SvStepMessages messages;
    // The trigger goes to the host under test, the curve message always to loopback. Its arrival
    // shows that sending went on after a skipped host, and spares the test a wait for nothing.
    messages.triggers.append({host, m_receiver.localPort(), 1, 2, 3, 4, 5});
    messages.curves.append({QStringLiteral("127.0.0.1"), m_receiver.localPort(), 1, 2, 3, 4, 0.0f, 0.0f});
    Probe::flushMessages(scheduler, messages);
    QStringList expected;
    if (arrives)
        expected.append(QStringLiteral("/t iiiii 1 2 3 4 5"));
    expected.append(QStringLiteral("/c iiiiff 1 2 3 4 0 0"));
    QCOMPARE(describeAll(receiveAll(m_receiver)), expected);
    // 2 in every row, also where only one datagram arrives: the count is of messages handled, not
    // of messages delivered.
    QCOMPARE(Probe::messagesSent(scheduler), 2);
}

// Every message's socket is closed right after its send, on the sending
// thread, which may run no event loop: a deferred delete would leave them
// open until sending stops at the limit of open files.
void tst_SvSchedulerOsc::socketsAreClosed()
{
    // Each open descriptor is one entry in this Linux directory. What the listing itself adds is
    // the same before and after, so only the comparison of the two counts matters.
    auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    SvTestHost host;
    SvScheduler scheduler(&host);
    Probe::setAddresses(scheduler, "/t", "/c");
    SvStepMessages messages;
    // 1500 of each kind make 3000 sockets, well above the common limit of 1024 open files, so
    // keeping them open would show as a failure to send as well.
    for (int m = 0; m < 1500; ++m) {
        messages.triggers.append({QStringLiteral("127.0.0.1"), m_receiver.localPort(), 1, 2, 3, 4, m});
        messages.curves.append({QStringLiteral("localhost"), m_receiver.localPort(), 1, 2, 3, 4, 0.0f, 0.0f});
    }
    const uint before = openFiles();
    Probe::flushMessages(scheduler, messages);
    QCOMPARE(openFiles(), before);
    QCOMPARE(Probe::messagesSent(scheduler), 3000);
    // Not a full count: UDP may drop datagrams when the receiver's buffer is full, and nobody
    // reads during the burst. Reading also empties the socket for the next test.
    QVERIFY(!receiveAll(m_receiver, 100).isEmpty());
}

void tst_SvSchedulerOsc::broadcastMode_data()
{
    QTest::addColumn<QString>("host");
    // In broadcast mode neither host matters: localhost is not used as the target, and a name that
    // would otherwise be skipped no longer stops the message.
    QTest::newRow("localhost") << QStringLiteral("localhost");
    QTest::newRow("host that does not parse") << QStringLiteral("nowhere");
}

void tst_SvSchedulerOsc::broadcastMode()
{
    SKIP_UNLESS_PRIVATE_NETWORK();
    QFETCH(QString, host);

    // Bound to any IPv4 address, because a socket bound to loopback only would not get a datagram
    // sent to 255.255.255.255.
    QUdpSocket any;
    QVERIFY(any.bind(QHostAddress::AnyIPv4, 0));
    SvTestHost scoreHost;
    SvScheduler scheduler(&scoreHost);
    scheduler.setBroadcastMode(true);
    Probe::setAddresses(scheduler, "/t", "/c");
    SvStepMessages messages;
    messages.curves.append({host, any.localPort(), 1, 2, 3, 4, 0.5f, 1.0f});
    Probe::flushMessages(scheduler, messages);
    QVERIFY(any.waitForReadyRead(2000));
    const QNetworkDatagram datagram = any.receiveDatagram();
    QCOMPARE(describe(datagram.data()), QStringLiteral("/c iiiiff 1 2 3 4 0.5 1"));
    // The destination is known only where the system reports it with the datagram, so a missing
    // one is not a failure.
    if (!datagram.destinationAddress().isNull())
        QCOMPARE(datagram.destinationAddress(), QHostAddress(QHostAddress::Broadcast));
}

// The run's addresses are its settings' texts in 8-bit form, cut to 99 bytes.
void tst_SvSchedulerOsc::addressesCutTo99Bytes()
{
    PeerRig rig(m_receiver.localPort(), m_receiver.localPort());
    // The play, stop and count messages would have addresses of other lengths and fail the size
    // check below.
    rig.scheduler->setSendIFmessages(false);
    SvEnv env = rig.score.env();
    // A slash and 119 letters make 120 bytes, of which the slash and 98 letters remain.
    env.triggersOSC = QLatin1Char('/') + QString(119, QLatin1Char('t'));
    // This character is one byte in Latin-1 but two in UTF-8. The 98 single bytes expected below
    // show that the 8-bit form was used and that the cut counts those bytes.
    env.curvesOSC = QLatin1Char('/') + QString(119, QChar(0xe9));
    rig.score.setEnv(env);
    QVERIFY(rig.scheduler->startPlaying());
    QVERIFY(waitForEnd(*rig.scheduler));

    bool trigger = false;
    bool curve = false;
    for (const QByteArray &datagram : receiveAll(m_receiver)) {
        // Built from a plain character pointer, so it ends at the first zero byte: just the
        // address, without its padding, tags and arguments.
        const QByteArray address(datagram.constData());
        QCOMPARE(address.size(), 99);
        trigger |= address == '/' + QByteArray(98, 't');
        // Gathered over all datagrams, as both kinds arrive on one socket; a run that sent only
        // one kind must not pass.
        curve |= address == '/' + QByteArray(98, '\xe9');
    }
    QVERIFY(trigger);
    QVERIFY(curve);
}

// The play message before the run and the stop and packet-count messages
// after it, at the score's output port on 255.255.255.255; the count is
// that of the trigger and curve messages of the run.
void tst_SvSchedulerOsc::aroundARun()
{
    SKIP_UNLESS_PRIVATE_NETWORK();
    QUdpSocket score;
    QVERIFY(score.bind(QHostAddress::AnyIPv4, 0));
    // Two sockets, so that the run's messages can be counted apart from the three of the score
    // itself.
    PeerRig rig(m_receiver.localPort(), score.localPort());
    rig.scheduler->setStartTime(0.25f);
    // PeerRig has already called prepare() with the old start time, so it is called again for
    // 0.25.
    rig.scheduler->prepare();

    // Started before the run, because the first lines are printed as it starts.
    SvStdoutCapture capture;
    QVERIFY(rig.scheduler->startPlaying());
    const bool ended = waitForEnd(*rig.scheduler);
    const QStringList lines = capture.lines();
    QVERIFY(ended);

    const int sent = int(receiveAll(m_receiver).size());
    // The number of curve messages depends on the timing of the steps, so there is only a lower
    // bound here. The exact figure is checked against the packets message and the printed count.
    QVERIFY(sent >= 4);
    QCOMPARE(describeAll(receiveAll(score)),
             (QStringList{QStringLiteral("/sorvan/score/play f 0.25"),
                          QStringLiteral("/sorvan/score/stop f 1"),
                          QStringLiteral("/sorvan/score/packets i %1").arg(sent)}));
    const QString port = QString::number(score.localPort());
    // Third line of the output: two others are printed before it.
    QCOMPARE(lines.value(2), QStringLiteral("Sending OSC Initial Message (255.255.255.255:%1) ...").arg(port));
    QVERIFY(lines.contains(QStringLiteral("Sending OSC Final Message (255.255.255.255:%1) ...").arg(port)));
    QCOMPARE(lines.last(), QStringLiteral("UDP messages sent : %1 ").arg(sent));
}

void tst_SvSchedulerOsc::nothingAroundARun_data()
{
    QTest::addColumn<bool>("oscOut");
    QTest::addColumn<bool>("sendIF");
    // The first row switches off just these messages; the second shows that asking for them has no
    // effect while OSC output is off.
    QTest::newRow("initial and final messages off") << true << false;
    QTest::newRow("OSC output off") << false << true;
}

void tst_SvSchedulerOsc::nothingAroundARun()
{
    SKIP_UNLESS_PRIVATE_NETWORK();
    QFETCH(bool, oscOut);
    QFETCH(bool, sendIF);

    QUdpSocket score;
    QVERIFY(score.bind(QHostAddress::AnyIPv4, 0));
    PeerRig rig(m_receiver.localPort(), score.localPort());
    rig.scheduler->setOSCoutMode(oscOut);
    rig.scheduler->setSendIFmessages(sendIF);
    // A shorter run than the rig's 1.0, as only the start and the end matter here.
    rig.scheduler->setStopTime(0.3f);
    QVERIFY(rig.scheduler->startPlaying());
    QVERIFY(waitForEnd(*rig.scheduler));
    QVERIFY(receiveAll(score).isEmpty());
    // Drops the trigger and curve messages of the run, which the next test would otherwise find in
    // the shared socket.
    receiveAll(m_receiver);
}

void tst_SvSchedulerOsc::configurationOfEmptyScore()
{
    SvTestHost host(10, 5);
    SvEnv env = host.score()->env();
    // With loopback as the broadcast address the series needs no private network, so this test
    // runs everywhere.
    env.broadcastAddress = QStringLiteral("127.0.0.1");
    env.outPort = m_receiver.localPort();
    host.score()->setEnv(env);
    SvScheduler scheduler(&host);
    // Output is off and stays off: the configuration series goes out all the same.
    QVERIFY(!Probe::oscOutMode(scheduler));
    scheduler.setTime(2.5f);

    SvStdoutCapture capture;
    scheduler.sendConfiguration();
    const QStringList lines = capture.lines();
    QCOMPARE(lines, QStringList{QStringLiteral("Sending OSC Configuration Message (127.0.0.1:%1) ...")
                                    .arg(m_receiver.localPort())});
    // An empty table is still announced with a count of 0, so the series has at least six
    // messages, in this order.
    QCOMPARE(describeAll(receiveAll(m_receiver)),
             (QStringList{QStringLiteral("/sorvan/score/dimensions ii 10 5"),
                          QStringLiteral("/sorvan/score/time f 2.5"),
                          QStringLiteral("/sorvan/score/cursors i 0"),
                          QStringLiteral("/sorvan/score/trajects i 0"),
                          QStringLiteral("/sorvan/score/curves i 0"),
                          QStringLiteral("/sorvan/score/triggers i 0")}));
}

void tst_SvSchedulerOsc::configurationToBroadcast()
{
    SKIP_UNLESS_PRIVATE_NETWORK();
    QUdpSocket any;
    QVERIFY(any.bind(QHostAddress::AnyIPv4, 0));
    SvTestHost host(10, 5);
    SvEnv env = host.score()->env();
    // Checks the default that this test depends on; the other tests of the series replace it.
    QCOMPARE(env.broadcastAddress, QStringLiteral("255.255.255.255"));
    env.outPort = any.localPort();
    host.score()->setEnv(env);
    SvScheduler scheduler(&host);
    scheduler.sendConfiguration();
    // Dimensions, time and four counts of 0, as in the test above.
    QCOMPARE(receiveAll(any).size(), 6);
}

void tst_SvSchedulerOsc::configurationOfObjects()
{
    SvTestHost host(30, 20);
    SvScore &score = *host.score();
    SvEnv env = score.env();
    env.broadcastAddress = QStringLiteral("127.0.0.1");
    env.outPort = m_receiver.localPort();
    score.setEnv(env);
    // From (0, 0) to (3, 4) the length is 5, which is the cursor's final offset and the last
    // number in the traject's message.
    SvTraject *line = addLine(score, 3, pt(0, 0), pt(3, 4));
    SvTraject *circle = addCircle(score, 1, pt(5, 5), 1.0f);
    // A forward cursor that bounced at its end still reports its own
    // direction, not the direction it moves in.
    SvCursor *bouncing = addCursor(score, 0, line, true, FwdBckwdMode, 1.5f, 0.0f, 5.0f);
    // Placed on the end of its range, so that the first step makes it turn.
    bouncing->setOffset(5.0f);
    bouncing->setSpeedFactor(0.5f);
    addCursor(score, 4, circle, false, RepeatMode, 0.25f, 0.0f, circle->length());
    SvCurve *curve = addRamp(score, 2, pt(0, 0), 6.0f);
    curve->setRealMin(-1.0f);
    // Added with ID 5 before 2, as the trajects were with 3 before 1: the series lists them by ID
    // and not in the order they were added.
    addTrigger(score, 5, 1.0f, 1.0f, 0, QStringLiteral("localhost"), 9, 17);
    addTrigger(score, 2, 2.0f, 1.0f, 0, QStringLiteral("localhost"), 9, -3);

    SvScheduler scheduler(&host);
    scheduler.prepare();
    // One step to make the cursor turn. The messages it returns are not flushed, so nothing goes
    // to port 9.
    scheduler.runObjectWork(10.0f);
    // Makes sure the cursor really moves backward now; otherwise the direction of 1 expected for
    // it below would prove nothing.
    QCOMPARE(Probe::movingForward(scheduler).value(0), false);
    scheduler.sendConfiguration();

    // The helpers derive IDs from the object's own: cursor 4 has custom ID 104 and group 14,
    // trigger 5 has 205 and 25. Each count comes directly before the objects it announces.
    QCOMPARE(describeAll(receiveAll(m_receiver)),
             (QStringList{QStringLiteral("/sorvan/score/dimensions ii 30 20"),
                          QStringLiteral("/sorvan/score/time f 0"),
                          QStringLiteral("/sorvan/score/cursors i 2"),
                          QStringLiteral("/sorvan/score/cursor iiiffii 0 100 10 0.5 1.5 1 2"),
                          QStringLiteral("/sorvan/score/cursor iiiffii 4 104 14 1 0.25 0 1"),
                          QStringLiteral("/sorvan/score/trajects i 2"),
                          QStringLiteral("/sorvan/score/traject iiif 1 1 0 %1")
                              .arg(QString::number(circle->length(), 'g', 7)),
                          QStringLiteral("/sorvan/score/traject iiif 3 3 0 5"),
                          QStringLiteral("/sorvan/score/curves i 1"),
                          QStringLiteral("/sorvan/score/curve iiifff 2 302 32 -1 6 6"),
                          QStringLiteral("/sorvan/score/triggers i 2"),
                          QStringLiteral("/sorvan/score/trigger iiii 2 202 22 -3"),
                          QStringLiteral("/sorvan/score/trigger iiii 5 205 25 17")}));
}

// The series has packet storage of its own: sent over and over while the
// playback thread sends its messages, no datagram of either is mixed up.
void tst_SvSchedulerOsc::configurationWhilePlaying()
{
    QUdpSocket series;
    QVERIFY(series.bind(QHostAddress::LocalHost, 0));
    PeerRig rig(m_receiver.localPort(), series.localPort());
    rig.scheduler->setSendIFmessages(false);
    // Repeating at ten times the rig's speed keeps trigger and curve messages coming for as long
    // as the test lasts.
    rig.cursor->setMode(RepeatMode);
    rig.cursor->setSpeedFactor(40.0f);
    SvEnv env = rig.score.env();
    env.broadcastAddress = QStringLiteral("127.0.0.1");
    rig.score.setEnv(env);
    // 0 means no stop time here: the run goes on until stopAndWait() below.
    rig.scheduler->setStopTime(0.0f);

    QVERIFY(rig.scheduler->startPlaying());
    QStringList configuration;
    QStringList playback;
    // Both sockets are read in every round, so that neither buffer fills up and loses datagrams
    // while the other is being looked at.
    for (int round = 0; round < 40; ++round) {
        rig.scheduler->sendConfiguration();
        configuration += describeAll(receiveAll(series, 20));
        playback += describeAll(receiveAll(m_receiver, 1));
    }
    // Waits for the playback thread, so the last read below finds everything that was sent.
    rig.scheduler->stopAndWait();
    playback += describeAll(receiveAll(m_receiver));

    // Twelve messages a round: dimensions and time, then a count and one object each for cursors,
    // trajects and curves, and a count and three triggers.
    QCOMPARE(configuration.size(), 40 * 12);
    for (const QString &message : std::as_const(configuration))
        QVERIFY2(message.startsWith(QLatin1String("/sorvan/score/")), qPrintable(message));
    QVERIFY(playback.size() > 10);
    for (const QString &message : std::as_const(playback)) {
        // The prefix stops after the first digit of the trigger's group, so it covers the groups
        // 20, 21 and 22.
        QVERIFY2(message.startsWith(QLatin1String("/sorvan/triggers iiiii 10 100 2"))
                     || message.startsWith(QLatin1String("/sorvan/curves iiiiff 10 100 30 300 0 ")),
                 qPrintable(message));
    }
}

// liblo's oscdump, a real OSC peer, receives a playing score: the play
// message, the trigger and curve messages, then the stop and the packet
// count, on loopback.
void tst_SvSchedulerOsc::realPeer()
{
    SKIP_UNLESS_PRIVATE_NETWORK();
    SvOscDumpPeer peer;
    const QString failure = peer.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const int port = peer.port();

    // One port for everything, so the peer's output shows the messages of the run and those around
    // it in a single order.
    PeerRig rig(port, port);
    QVERIFY(rig.scheduler->startPlaying());
    QVERIFY(waitForEnd(*rig.scheduler));
    // The packet count is the last message. Waiting until the peer has printed it keeps stop()
    // from cutting off the end.
    peer.waitFor("/sorvan/score/packets");
    const QByteArray output = peer.stop();

    // Each line is "<time tag> <address> <types> <arguments>".
    QStringList lines;
    for (const QByteArray &line : output.split('\n')) {
        // Cuts off the time tag, which changes from run to run. Empty lines have no space and are
        // left out, and so are lines with /hello, which do not come from the run.
        const qsizetype space = line.indexOf(' ');
        if (space > 0 && !line.contains("/hello"))
            lines.append(QString::fromLatin1(line.mid(space + 1)).trimmed());
    }
    // Play, three triggers, stop and packets make six. The check also protects the access to the
    // last lines below.
    QVERIFY2(lines.size() >= 6, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.first(), QStringLiteral("/sorvan/score/play f 0.000000"));
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("/sorvan/score/stop f 1.000000"));
    // Leaves out the first line and the last two: of 10 lines, the 7 from the second on remain.
    const QStringList body = lines.mid(1, lines.size() - 3);
    QCOMPARE(lines.last(), QStringLiteral("/sorvan/score/packets i %1").arg(body.size()));
    QStringList triggers = body.filter(QStringLiteral("/sorvan/triggers"));
    // Each trigger once and in the order of x: a second report of one, or a missed one, changes
    // the list.
    QCOMPARE(triggers, (QStringList{QStringLiteral("/sorvan/triggers iiiii 10 100 20 200 40"),
                                    QStringLiteral("/sorvan/triggers iiiii 10 100 21 201 41"),
                                    QStringLiteral("/sorvan/triggers iiiii 10 100 22 202 42")}));
    const QStringList curves = body.filter(QStringLiteral("/sorvan/curves"));
    QVERIFY(curves.size() >= 2);
    // Nothing but trigger and curve messages may stand between play and stop.
    QCOMPARE(curves.size() + triggers.size(), body.size());
    for (const QString &curve : curves)
        QVERIFY2(curve.startsWith(QLatin1String("/sorvan/curves iiiiff 10 100 30 300 0.000000 ")),
                 qPrintable(curve));
}

QTEST_GUILESS_MAIN(tst_SvSchedulerOsc)
#include "tst_SvSchedulerOsc.moc"
