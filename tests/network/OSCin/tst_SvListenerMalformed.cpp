/*
 * Puts one bad datagram per data row into a listener, then a valid stop message into the same
 * listener, and expects the row's calls followed by the stop. That covers both where processing of
 * the bad packet ends and whether the listener still works afterwards. In a bundle, elements ahead
 * of the defect are expected to have run and those behind it not, also when the defect sits in a
 * nested bundle. A separate test takes nesting to the datagram limit, first valid and then with a
 * bad size at the core.
 */
#include "SvListener.h"
#include "SvOscTestSupport.h"
#include "SvStdoutCapture.h"

#include <QTest>

using namespace SvOscTest;

namespace {

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

QByteArray oscOut(int32_t value)
{
    return message("/sorvan/ctrl/osc", ",i", {value});
}

QString oscCall(int value)
{
    return QStringLiteral("oscOSCout(%1)").arg(value);
}

// A bundle header and then raw bytes, for element sizes that lie.
QByteArray bundleWith(const QByteArray &body)
{
    // The explicit 8 takes in the literal's terminating null; with the two time tag words the
    // header is 16 bytes, and body must bring its own size fields.
    return QByteArray("#bundle", 8) + bigEndian(0) + bigEndian(1) + body;
}

// The 44-byte datagram that freezes oscpack 1.1.0: 4 + 0xFFFFFFFC wraps to 0.
QByteArray freezing()
{
    return bundleWith(bigEndian(0xFFFFFFFC) + QByteArray(24, 'x'));
}

// A message as deep in bundles as a full UDP datagram (65,507 bytes) holds.
QByteArray deepest(int &depth)
{
    QByteArray packet = oscOut(7);
    depth = 0;
    // 65504 is the largest multiple of 4 within 65,507. The message is 28 bytes and each wrap adds
    // 20, so 3273 wraps give 65,488 bytes.
    while (packet.size() + 20 <= 65504) {
        packet = bundle({packet});
        ++depth;
    }
    return packet;
}

} // namespace

class tst_SvListenerMalformed : public QObject
{
    Q_OBJECT

private slots:
    void malformedDatagramEndsAndTheNextRuns_data();
    void malformedDatagramEndsAndTheNextRuns();
    void deepestNestingRuns();
};

void tst_SvListenerMalformed::malformedDatagramEndsAndTheNextRuns_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QStringList>("calls");
    // True where one line on stdout is expected; the other rows must be dropped silently.
    QTest::addColumn<bool>("parseError");

    const QStringList none;
    // 28 bytes: 20 for the address, 4 for the tags, 4 for the int. The false element sizes below
    // start from it.
    const uint32_t size = uint32_t(oscOut(1).size());
    QTest::newRow("empty") << QByteArray() << none << false;
    QTest::newRow("misaligned") << oscOut(1).left(22) << none << false;
    // Sixteen characters fill four words, so the length is aligned but no null ends the address.
    QTest::newRow("unterminated address") << QByteArray("/sorvan/ctrl/pla") << none << false;
    QTest::newRow("unterminated string")
        << (message("/sorvan/ctrl/curve/name", nullptr) + QByteArray(",is\0", 4) + bigEndian(1)
            + QByteArray("abcd"))
        << none << false;
    QTest::newRow("unterminated type tags")
        << (message("/sorvan/ctrl/osc", nullptr) + QByteArray(",iii")) << none << false;
    QTest::newRow("tags without comma")
        << (message("/sorvan/ctrl/osc", nullptr) + QByteArray("i\0\0\0", 4) + bigEndian(1))
        << none << false;
    QTest::newRow("short data")
        << (message("/sorvan/ctrl/tempo", nullptr) + QByteArray(",f\0\0", 4)) << none << false;
    QTest::newRow("short data after an int")
        << (message("/sorvan/ctrl/curve/min", nullptr) + QByteArray(",if\0", 4) + bigEndian(1))
        << none << false;
    QTest::newRow("unknown tag")
        << (message("/sorvan/ctrl/osc", nullptr) + QByteArray(",x\0\0", 4) + bigEndian(1)) << none
        << false;
    QTest::newRow("hash that is no bundle") << QByteArray("#bund\0\0\0xxxxxxxx", 16) << none << false;
    QTest::newRow("bundle without time tag") << QByteArray("#bundle\0", 8) << none << false;
    QTest::newRow("element size too large")
        << bundleWith(bigEndian(size + 4) + oscOut(1)) << none << false;
    // A size of 24 cuts the message before its int and leaves those 4 bytes over.
    QTest::newRow("element size short of the end")
        << bundleWith(bigEndian(size - 4) + oscOut(1)) << none << false;
    QTest::newRow("element size negative")
        << bundleWith(bigEndian(0x80000000) + oscOut(1)) << none << false;
    QTest::newRow("element size minus four")
        << bundleWith(bigEndian(uint32_t(-4)) + oscOut(1)) << none << false;
    QTest::newRow("element size misaligned")
        << bundleWith(bigEndian(size - 2) + oscOut(1)) << none << false;
    // The first two elements run before the zero size is met; the third message is never reached.
    QTest::newRow("zero-size third element")
        << bundleWith(bigEndian(size) + oscOut(1) + bigEndian(size) + oscOut(2) + bigEndian(0)
                      + bigEndian(size) + oscOut(3))
        << QStringList{oscCall(1), oscCall(2)} << false;
    QTest::newRow("bad third element")
        << bundle({oscOut(1), oscOut(2), QByteArray("/sorvan/"), oscOut(4)})
        << QStringList{oscCall(1), oscCall(2)} << false;
    // The defect ends the outer bundle too, so the valid message after the nested bundle does not
    // run.
    QTest::newRow("bad nested bundle")
        << bundle({oscOut(1), bundleWith(bigEndian(size + 4) + oscOut(2)), oscOut(3)}) << QStringList{oscCall(1)}
        << false;
    QTest::newRow("freezing size at the top") << freezing() << none << false;
    QTest::newRow("freezing size nested")
        << bundle({oscOut(1), freezing(), oscOut(3)}) << QStringList{oscCall(1)} << false;
    QTest::newRow("freezing size deeper")
        << bundle({bundle({oscOut(1), freezing()}), oscOut(3)}) << QStringList{oscCall(1)} << false;
    // A blob tag with no size field: oscpack reads 4 bytes past the datagram.
    QTest::newRow("blob tag at the end") << hex("2f7800002c620000") << none << false;
    QTest::newRow("blob tag at the end of a table address")
        << (message("/sorvan/ctrl/play", nullptr) + QByteArray(",b\0\0", 4)) << none << false;
    // A blob size of 0x40000000: oscpack walks far past the datagram.
    QTest::newRow("huge blob sizes") << hex("2f7800002c62620040000000") << none << false;
    QTest::newRow("blob longer than the message")
        << (message("/sorvan/ctrl/play", nullptr) + QByteArray(",b\0\0", 4) + bigEndian(5)
            + QByteArray("abcd"))
        << none << false;
    // Rounding up in 32 bits, 0xFFFFFFFF + 3 wraps to 2 and masks to 0, so the blob would seem to
    // take no room.
    QTest::newRow("blob size wrapping when padded")
        << (message("/sorvan/ctrl/play", nullptr) + QByteArray(",bi\0", 4) + bigEndian(0xFFFFFFFF)
            + bigEndian(1))
        << none << false;
    QTest::newRow("blob in a bundle after a valid message")
        << bundle({oscOut(1), hex("2f7800002c62620040000000"), oscOut(3)}) << QStringList{oscCall(1)}
        << false;
    // Well formed: oscpack's verdict stands, the dispatcher refuses the type.
    QTest::newRow("well-formed blob where an int is wanted")
        << (message("/sorvan/ctrl/osc", nullptr) + QByteArray(",b\0\0", 4) + bigEndian(3)
            + QByteArray("abc", 4))
        << none << true;
}

void tst_SvListenerMalformed::malformedDatagramEndsAndTheNextRuns()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, calls);
    QFETCH(bool, parseError);

    SvRecordingTarget target;
    SvListener listener(target);
    SvGuardedBuffer guarded(70000);
    SvStdoutCapture out;
    {
        // The scope limits the watchdog to the one call that might not return.
        SvWatchdog watchdog(std::chrono::milliseconds(1000));
        listener.receiveDatagram(guarded.place(datagram), std::size_t(datagram.size()));
    }
    const QByteArray next = message("/sorvan/ctrl/stop", nullptr);
    listener.receiveDatagram(guarded.place(next), std::size_t(next.size()));

    QCOMPARE(target.calls, calls + QStringList{QStringLiteral("stopPlayback()")});
    const QStringList lines = out.lines();
    QCOMPARE(lines.size(), parseError ? 1 : 0);
}

void tst_SvListenerMalformed::deepestNestingRuns()
{
    int depth = 0;
    const QByteArray packet = deepest(depth);
    // Guards the case itself: a larger message or bundle header would quietly make it shallower.
    QVERIFY(depth > 3200);
    SvRecordingTarget target;
    SvListener listener(target);
    SvGuardedBuffer guarded(70000);
    {
        SvWatchdog watchdog(std::chrono::milliseconds(1000));
        listener.receiveDatagram(guarded.place(packet), std::size_t(packet.size()));
    }
    QCOMPARE(target.calls, QStringList{oscCall(7)});

    // The same depth with the freezing size in the innermost bundle.
    QByteArray bad = freezing();
    // freezing() is already a 44-byte bundle; 3271 wraps make 65,464 bytes, still within a
    // datagram.
    for (int n = 0; n < depth - 2; ++n)
        bad = bundle({bad});
    {
        SvWatchdog watchdog(std::chrono::milliseconds(1000));
        listener.receiveDatagram(guarded.place(bad), std::size_t(bad.size()));
    }
    // The target is shared with the valid packet above, so its one call is all there may be.
    QCOMPARE(target.calls.size(), 1);
}

QTEST_APPLESS_MAIN(tst_SvListenerMalformed)
#include "tst_SvListenerMalformed.moc"
