/*
 * Sends OSC datagrams to a listening view and checks what they change in its score, its playback
 * and its printed lines. ListeningView builds a small score and opens the listener; the tests send
 * through the oscsend program or raw sockets, then wait with QTRY macros, whose event loop lets
 * the view read its socket. Object IDs are read from the score before the creating message goes
 * out, because the tests find the new object by that ID. The later tests cover a malformed bundle,
 * the port number, the receive buffer and a backlog handled in portions.
 */
#include "SvViewFixture.h"

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvListener.h"
#include "SvLoopbackOnly.h"
#include "SvObjectRows.h"
#include "SvOscTestSupport.h"
#include "SvScheduler.h"
#include "SvStdoutCapture.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace SvViewFixture;
using namespace SvOscTest;

// The OSC input end to end over loopback, inside the test command's private
// namespace: liblo's oscsend as the real peer, raw sockets for what it cannot
// send. Everything goes to 127.0.0.1.

namespace {

const QString parseError =
    QStringLiteral("OSC Message Received but not interpreted (ERROR While Parsing) !!!");

quint16 freePort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::AnyIPv4, 0))
        return 0;
    return probe.localPort();
}

// The first entry of typesAndArgs is the OSC type string, followed by one text argument for each
// type letter, as in {"ff", "1", "2"}. With the default empty list only the address is passed. The
// call blocks until the program exits, and any exit code but 0 gives false.
bool oscsend(quint16 port, const QString &address, const QStringList &typesAndArgs = {})
{
    return QProcess::execute(QStringLiteral("oscsend"),
                             QStringList{QStringLiteral("127.0.0.1"), QString::number(port), address}
                                 + typesAndArgs)
        == 0;
}

// Sends the bytes exactly as given, so a test can build packets that oscsend would not produce.
void sendRaw(quint16 port, const QByteArray &datagram)
{
    QUdpSocket out;
    out.writeDatagram(datagram, QHostAddress::LocalHost, port);
}

class CountingRows : public SvObjectRows
{
public:
    void refreshObjectRow(int, int) override { ++refreshed; }
    void addOrRemoveObjectRow(int, bool, int) override { ++added; }
    void updateTabTitles() override {}
    int refreshed = 0;
    int added = 0;
};

// A line trajectory 0 from (0, 0) to (10, 0) with cursor 0, listening on a
// free port.
struct ListeningView {
    SvRecordingHost host;
    CountingRows rows;
    std::unique_ptr<SvTestView> view;
    SvTraject *line = nullptr;
    SvCursor *cursor = nullptr;
    quint16 port = 0;

    // A negative inPort means that the free port just found is used. The environment has to be set
    // before listening starts, since the port comes from there. OSC output is switched off both in
    // the environment and in the scheduler, which has a setting of its own.
    explicit ListeningView(int inPort = -1)
    {
        view = newView(host);
        view->setObjectRows(&rows);
        SvScore &score = *view->score();
        SvEnv env = score.env();
        port = freePort();
        env.inPort = inPort < 0 ? port : inPort;
        env.oscOutMode = false;
        score.setEnv(env);
        view->scheduler()->setOSCoutMode(false);
        line = SvFixture::addLine(score, 0, SvFixture::pt(0, 0), SvFixture::pt(10, 0));
        cursor = SvFixture::addCursor(score, 0, line, true, RepeatMode, 0.5f, 0.0f, 10.0f);
        score.updateNextIDs();
        view->loadStatsAndBounds();
        view->resetPlayback();
        SvStdoutCapture quiet;
        view->setOSCinListening(true);
        quiet.lines();
    }
    // The body runs before the members are destroyed, so the view still exists here and the
    // closing line goes into the capture.
    ~ListeningView()
    {
        SvStdoutCapture quiet;
        view->setOSCinListening(false);
    }
};

} // namespace

class tst_SvGLScoreOscLoopback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oscsendDrivesTheScore();
    void oscsendCreatesLinesAndTriggers();
    void freezingBundleThenACommand();
    void portAboveSixteenBitsAndQuickRebind();
    void receiveBufferIsEnlarged();
    void backlogDrainsInOrderWithEventsBetween_data();
    void backlogDrainsInOrderWithEventsBetween();
};

void tst_SvGLScoreOscLoopback::initTestCase()
{
    if (!svLoopbackOnly())
        QSKIP("sends UDP: runs only inside the loopback-only namespace of the test command");
    SvFixture::noProxy();
}

void tst_SvGLScoreOscLoopback::oscsendDrivesTheScore()
{
    ListeningView v;
    QVERIFY(v.view->oscInBound());
    const QString base = QStringLiteral("/sorvan/ctrl/");
    SvStdoutCapture out;
    // Read before anything is sent: the new cursor and curve are expected to take these IDs.
    const int32_t cursorID = v.view->score()->nextCursorID();
    const int32_t curveID = v.view->score()->nextCurveID();
    QVERIFY(oscsend(v.port, base + "cursor/new",
                    {"iiiffiiiii", "0", "5", "6", "2.0", "0.5", "1", "0", "255", "0", "0"}));
    QTRY_VERIFY(v.view->score()->containsCursor(cursorID));
    QVERIFY(oscsend(v.port, base + "curve/add/begin", {"fffiiiii", "1", "1", "0", "3", "4", "10", "20", "30"}));
    for (int n = 0; n < 5; ++n)
        QVERIFY(oscsend(v.port, base + "curve/add/pt", {"ff", QString::number(n), QString::number(n * 2)}));
    QVERIFY(oscsend(v.port, base + "curve/add/end"));
    QTRY_VERIFY(v.view->score()->containsCurve(curveID));
    QVERIFY(oscsend(v.port, base + "curve/name", {"is", QString::number(curveID), "crescendo"}));
    QVERIFY(oscsend(v.port, base + "tempo", {"f", "0.29"}));
    // The host gets 28, not 29: the float nearest to 0.29 is about 0.28999999, and a hundred times
    // that with the fraction cut off is 28.
    QTRY_COMPARE(v.host.tempos, QList<int>{28});
    QVERIFY(oscsend(v.port, base + "play"));
    // Playback must be seen running before stop is sent. Otherwise both messages could be handled
    // in one go and the start would go unnoticed.
    QTRY_VERIFY(v.view->isPlaying());
    QVERIFY(oscsend(v.port, base + "stop"));
    QTRY_VERIFY(!v.view->isPlaying());
    // The NaN must be refused with one parse error and leave the list of tempos at 28. The speed
    // command after it serves as a marker: once 3.5 shows, the earlier datagram has been handled
    // too, so the checks below need no further wait.
    QVERIFY(oscsend(v.port, base + "tempo", {"f", "nan"}));
    QVERIFY(oscsend(v.port, base + "cursor/speed", {"if", QString::number(cursorID), "3.5"}));
    QTRY_COMPARE(v.view->score()->cursor(cursorID)->speedFactor(), 3.5f);

    const SvCurve *curve = v.view->score()->curve(curveID);
    QCOMPARE(curve->nbPoints(), 5);
    // The points were sent as (n, 2n), so the fifth, with n = 4, has y = 8.
    QCOMPARE(curve->points()[4].y, 8.0f);
    QCOMPARE(curve->name(), QStringLiteral("crescendo"));
    const SvCursor *cursor = v.view->score()->cursor(cursorID);
    QCOMPARE(cursor->name(), QStringLiteral("oscCursor"));
    QCOMPARE(cursor->speedFactor(), 3.5f);
    QCOMPARE(v.host.tempos, QList<int>{28});
    const QStringList lines = out.lines();
    // Playback prints its own lines between play and stop.
    QCOMPARE(lines.mid(0, 2), (QStringList{"Curve Creation", "End : add curve"}));
    QCOMPARE(lines.count(parseError), 1);
    QCOMPARE(lines.last(), parseError);
    // One row for the cursor and one for the curve.
    QCOMPARE(v.rows.added, 2);
}

void tst_SvGLScoreOscLoopback::oscsendCreatesLinesAndTriggers()
{
    ListeningView v;
    const int32_t lineID = v.view->score()->nextTrajectID();
    const int32_t triggerID = v.view->score()->nextTriggerID();
    QVERIFY(oscsend(v.port, "/sorvan/ctrl/traject/newline",
                    {"ffffffiiiii", "1", "1", "0", "5", "1", "0", "0", "0", "255", "255", "0"}));
    QVERIFY(oscsend(v.port, "/sorvan/ctrl/trigger/new",
                    {"fffiiiiii", "2", "3", "0", "0", "0", "9", "0", "255", "0"}));
    // The trigger was sent last, so once it exists the line must exist as well and can be checked
    // without waiting.
    QTRY_VERIFY(v.view->score()->containsTrigger(triggerID));
    QVERIFY(v.view->score()->containsTraject(lineID));
    QCOMPARE(v.view->score()->trigger(triggerID)->value(), 9);
    // The line runs from (1, 1, 0) to (5, 1, 0), which gives a length of 4.
    QCOMPARE(v.view->score()->traject(lineID)->length(), 4.0f);
}

void tst_SvGLScoreOscLoopback::freezingBundleThenACommand()
{
    ListeningView v;
    // Ends the process if the view never returns from the datagram.
    SvWatchdog watchdog(std::chrono::milliseconds(5000));
    // The length 8 takes in the terminating zero of "#bundle", as OSC requires. After the two
    // words of the time tag, the element size 0xFFFFFFFC reads as -4 when signed. A reader that
    // steps on by the size plus its 4-byte size field would move by 0 and loop forever.
    sendRaw(v.port, QByteArray("#bundle", 8) + bigEndian(0) + bigEndian(1) + bigEndian(0xFFFFFFFC)
                        + QByteArray(24, 'x'));
    sendRaw(v.port, message("/sorvan/ctrl/cursor/speed", ",if", {0, 4.0f}));
    // A new speed of 4 shows that the view got past the bundle, and the count of 2 that the bundle
    // was received and not lost.
    QTRY_COMPARE(v.cursor->speedFactor(), 4.0f);
    QCOMPARE(v.view->listener()->datagramsReceived(), 2);
}

void tst_SvGLScoreOscLoopback::portAboveSixteenBitsAndQuickRebind()
{
    // Set up by hand because ListeningView captures the line printed on opening, which this test
    // compares.
    SvRecordingHost host;
    auto view = newView(host);
    SvEnv env = view->score()->env();
    env.inPort = 70000;
    view->score()->setEnv(env);
    SvStdoutCapture out;
    view->setOSCinListening(true);
    // 70000 - 65536 = 4464, while the printed lines keep 70000.
    QCOMPARE(view->oscInPort(), quint16(4464));
    // Off then on at once: the closed socket let the port go.
    view->setOSCinListening(false);
    view->setOSCinListening(true);
    QVERIFY(view->oscInBound());
    QCOMPARE(view->oscInPort(), quint16(4464));
    view->setOSCinListening(false);
    // Already closed, so this call must add no line to the four expected below.
    view->setOSCinListening(false);
    const QString create = QStringLiteral("Create and Connect OSC UDP Listener Slot (port=70000) ");
    const QString off = QStringLiteral("Disconnect and Delete OSC UDP Listener");
    QCOMPARE(out.lines(), (QStringList{create, off, create, off}));
    sendRaw(4464, message("/sorvan/ctrl/play", nullptr));
}

void tst_SvGLScoreOscLoopback::receiveBufferIsEnlarged()
{
    ListeningView v;
    QUdpSocket plain;
    // The bind gives the socket a descriptor whose options can be read. Without it the option
    // would be invalid and toInt would return 0, a figure that any buffer size beats.
    QVERIFY(plain.bind(QHostAddress::LocalHost, 0));
    const int usual = plain.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
    const QList<QUdpSocket *> sockets = v.view->findChildren<QUdpSocket *>();
    QCOMPARE(sockets.size(), 1);
    const int obtained =
        sockets.first()->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
    qInfo("receive buffer: %d bytes obtained, %d by default", obtained, usual);
    QVERIFY(obtained > usual);
}

void tst_SvGLScoreOscLoopback::backlogDrainsInOrderWithEventsBetween_data()
{
    QTest::addColumn<int>("datagrams");
    QTest::addColumn<int>("milliseconds");
    // Here the count is the limit: 62 datagrams at 5 per call need at least 13 calls. In the row
    // below the time is the limit, with a count far too high to matter.
    QTest::newRow("5 datagrams") << 5 << 1000;
    // A time budget already spent still handles one datagram per call.
    QTest::newRow("0 ms") << 1000000 << 0;
}

void tst_SvGLScoreOscLoopback::backlogDrainsInOrderWithEventsBetween()
{
    QFETCH(int, datagrams);
    QFETCH(int, milliseconds);
    ListeningView v;
    v.view->setOscInBudget(datagrams, milliseconds);
    constexpr int points = 60;
    const int32_t curveID = v.view->score()->nextCurveID();
    // All sent before the event loop runs: a backlog and nothing more.
    QUdpSocket out;
    // One socket sends the whole backlog, without returning to the event loop in between.
    auto send = [&](const QByteArray &d) { out.writeDatagram(d, QHostAddress::LocalHost, v.port); };
    send(message("/sorvan/ctrl/curve/add/begin", ",fffiiiii", {0.0f, 0.0f, 0.0f, 0, 0, 1, 1, 1}));
    for (int n = 0; n < points; ++n)
        send(message("/sorvan/ctrl/curve/add/pt", ",ff", {float(n), float(n)}));
    send(message("/sorvan/ctrl/curve/add/end", nullptr));
    const int64_t total = points + 2;

    // An event posted meanwhile: it must run while part of the backlog waits.
    QList<int64_t> seenByEvents;
    QTimer ticker;
    // An interval of 0 makes the timer fire whenever the event loop gets a turn, so the list
    // records how far the listener had come at each of those moments.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, &ticker,
                     [&] { seenByEvents << v.view->listener()->datagramsReceived(); });
    ticker.start();
    SvStdoutCapture quiet;
    QTRY_COMPARE(v.view->listener()->datagramsReceived(), total);
    ticker.stop();
    quiet.lines();

    // A value strictly between 0 and 62 proves that an event ran with part of the backlog still
    // waiting. Had one call drained everything, only 0 and 62 could appear.
    QVERIFY(std::any_of(seenByEvents.begin(), seenByEvents.end(),
                        [&](int64_t n) { return n > 0 && n < total; }));
    QVERIFY(v.view->score()->containsCurve(curveID));
    const QVector<SvPoint> p = v.view->score()->curve(curveID)->points();
    QCOMPARE(p.size(), points);
    // Point n carries y = n, so a swapped datagram shows up here and a lost one in the size above.
    for (int n = 0; n < points; ++n)
        QCOMPARE(p[n].y, float(n));
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it.
QTEST_MAIN(tst_SvGLScoreOscLoopback)
#include "tst_SvGLScoreOscLoopback.moc"
