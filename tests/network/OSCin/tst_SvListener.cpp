/*
 * Feeds hand-built OSC datagrams to a listener and checks two results: the calls that reach the
 * target, and the lines printed to standard output. One reference table drives the tests for
 * accepted calls, refused arguments and argumentless entries, while the remaining cases are
 * written out by hand. Datagram and expected text are generated from the same tag string and
 * position, so the value and text helpers have to agree. Each datagram gets a new target, listener
 * and output capture, which keeps rows independent of each other.
 */
#include "SvListener.h"
#include "SvOscTestSupport.h"
#include "SvStdoutCapture.h"

#include <QTest>

#include <limits>

using namespace SvOscTest;

namespace {

// Compared as a whole line, so a change to the listener's wording has to be made here too.
const QString parseError =
    QStringLiteral("OSC Message Received but not interpreted (ERROR While Parsing) !!!");

// The protocol as documented, independent of the dispatcher's own table:
// suffix, type tags (without ','; "-" for the entries that read nothing),
// the target's method, and the kind code passed first (-1: none).
struct Address {
    // Appended to the common prefix by address(), and also used as the test row's name, so it
    // should be unique in the table.
    const char *suffix;
    const char *types;
    const char *method;
    int kind;
};

// A row added here is picked up by the table-driven tests without further code. Kind codes are 0
// for curve, 1 for traject, 2 for cursor and 3 for trigger. Not every kind has every entry: there
// is no cursor/pos, for example, and host and port exist for curve and trigger alone.
const Address protocol[] = {
    {"trigger/new", "fffiiiiii", "oscNewTrigger", -1},
    {"trigger/value", "ii", "oscTriggerValue", -1},
    {"curve/add/begin", "fffiiiii", "oscCurveBegin", -1},
    {"curve/add/pt", "ff", "oscCurveAddPoint", -1},
    {"curve/add/end", "-", "oscCurveEnd", -1},
    {"curve/pt/new", "iff", "oscCurvePointNew", -1},
    {"curve/pt/del", "ii", "oscCurvePointDelete", -1},
    {"curve/pt/chg", "iiff", "oscCurvePointChange", -1},
    {"curve/min", "if", "oscCurveMin", -1},
    {"curve/max", "if", "oscCurveMax", -1},
    {"curve/angle", "if", "oscCurveAngle", -1},
    {"curve/scale", "if", "oscCurveScale", -1},
    {"curve/style", "ii", "oscCurveStyle", -1},
    {"traject/newcircle", "ffffiiiii", "oscNewCircle", -1},
    {"traject/newline", "ffffffiiiii", "oscNewLine", -1},
    {"traject/radius", "if", "oscTrajectRadius", -1},
    {"traject/length", "if", "oscTrajectLength", -1},
    {"traject/pt", "iifff", "oscLinePoint", -1},
    {"cursor/new", "iiiffiiiii", "oscCursorNew", -1},
    {"cursor/offset", "if", "oscCursorOffset", -1},
    {"cursor/speed", "if", "oscCursorSpeed", -1},
    {"cursor/width", "if", "oscCursorWidth", -1},
    {"cursor/forward", "ii", "oscCursorForward", -1},
    {"cursor/mode", "ii", "oscCursorMode", -1},
    {"cursor/delete", "i", "oscDelete", 2},
    {"trigger/delete", "i", "oscDelete", 3},
    {"curve/delete", "i", "oscDelete", 0},
    {"traject/delete", "i", "oscDelete", 1},
    {"traject/pos", "ifff", "oscPos", 1},
    {"curve/pos", "ifff", "oscPos", 0},
    {"trigger/pos", "ifff", "oscPos", 3},
    {"traject/color", "iiii", "oscColor", 1},
    {"cursor/color", "iiii", "oscColor", 2},
    {"curve/color", "iiii", "oscColor", 0},
    {"trigger/color", "iiii", "oscColor", 3},
    {"traject/layer", "ii", "oscLayer", 1},
    {"cursor/layer", "ii", "oscLayer", 2},
    {"curve/layer", "ii", "oscLayer", 0},
    {"trigger/layer", "ii", "oscLayer", 3},
    {"traject/name", "is", "oscName", 1},
    {"cursor/name", "is", "oscName", 2},
    {"curve/name", "is", "oscName", 0},
    {"trigger/name", "is", "oscName", 3},
    {"traject/cid", "ii", "oscCID", 1},
    {"cursor/cid", "ii", "oscCID", 2},
    {"curve/cid", "ii", "oscCID", 0},
    {"trigger/cid", "ii", "oscCID", 3},
    {"traject/gid", "ii", "oscGID", 1},
    {"cursor/gid", "ii", "oscGID", 2},
    {"curve/gid", "ii", "oscGID", 0},
    {"trigger/gid", "ii", "oscGID", 3},
    {"traject/act", "ii", "oscAct", 1},
    {"cursor/act", "ii", "oscAct", 2},
    {"curve/act", "ii", "oscAct", 0},
    {"trigger/act", "ii", "oscAct", 3},
    {"curve/host", "is", "oscHost", 0},
    {"trigger/host", "is", "oscHost", 3},
    {"curve/port", "ii", "oscPort", 0},
    {"trigger/port", "ii", "oscPort", 3},
    {"traject/show", "i", "oscShow", 1},
    {"cursor/show", "i", "oscShow", 2},
    {"curve/show", "i", "oscShow", 0},
    {"trigger/show", "i", "oscShow", 3},
    {"movecursors", "i", "oscMoveCursors", -1},
    {"broadcast", "i", "oscBroadcast", -1},
    {"osc", "i", "oscOSCout", -1},
    {"play", "-", "togglePlayback", -1},
    {"stop", "-", "stopPlayback", -1},
    {"reset", "-", "resetPlayback", -1},
    {"tempo", "f", "oscTempo", -1},
    {"info", "-", "oscInfo", -1},
};

// The result owns its bytes. A caller that passes constData() on must keep the array in a variable
// or use it within the same expression.
QByteArray address(const char *suffix)
{
    return QByteArray("/sorvan/ctrl/") + suffix;
}

// Distinct values per position, so swapped arguments show.
SvOscArg valueFor(char tag, int n)
{
    // Ints run -7, 93, 193 and so on, so the first also covers the sign. Floats run 0.25, 1.25,
    // 2.25, which binary floats hold exactly, so no rounding enters the comparison. Strings are
    // n0, n1 and so on.
    switch (tag) {
    case 'i':
        return int32_t(-7 + 100 * n);
    case 'f':
        return 0.25f + float(n);
    default:
        return QByteArray("n") + QByteArray::number(n);
    }
}

QString textFor(char tag, int n)
{
    // Must mirror valueFor() in the values and SvRecordingTarget in the format: the same nine
    // digits for floats and the same quotes around strings. A change in one place without the
    // others fails correct calls.
    switch (tag) {
    case 'i':
        return QString::number(-7 + 100 * n);
    case 'f':
        return QString::number(0.25f + float(n), 'g', 9);
    default:
        return QStringLiteral("\"n%1\"").arg(n);
    }
}

QByteArray padded(const QByteArray &text)
{
    // OSC strings end with at least one zero and fill a multiple of four bytes. "abc" takes 4
    // bytes, "abcd" takes 8 and an empty text takes 4.
    QByteArray out = text;
    out.append('\0');
    while (out.size() % 4)
        out.append('\0');
    return out;
}

// Tags our writer has no call for ('d', 'S'): laid out by hand.
QByteArray rawMessageOf(const QByteArray &addr, const QByteArray &tags)
{
    // These messages are used where a refusal is expected, so their layout has to be valid:
    // otherwise the row could pass because of broken data instead of the unwanted tag.
    QByteArray out = padded(addr) + padded("," + tags);
    for (int n = 0; n < tags.size(); ++n) {
        switch (tags[n]) {
        case 'i':
        case 'f':
            // The position itself serves as the four payload bytes. Read as a float, such a small
            // bit pattern is zero or a tiny finite number, so it cannot trigger the refusal of
            // non-finite values.
            out += bigEndian(uint32_t(n));
            break;
        case 'd':
            // The two words form the 64-bit double 1.0, high word first. A finite value leaves the
            // tag as the reason for refusal.
            out += bigEndian(0x3ff00000) + bigEndian(0);
            break;
        default:
            out += padded("n" + QByteArray::number(n));
        }
    }
    return out;
}

// A message of the given tags with the values above; tags without ','.
QByteArray messageOf(const QByteArray &addr, const QByteArray &tags)
{
    // One such tag sends the whole message through the manual layout, including its ordinary
    // arguments, whose values then differ from valueFor().
    if (tags.contains('d') || tags.contains('S'))
        return rawMessageOf(addr, tags);
    static char storage[4096];
    SvOscBuffer buffer;
    oscBufferInit(&buffer, int32_t(sizeof storage), storage);
    // Empty tags still write a lone ",". That differs from message() with null types, which leaves
    // the type string out, and the tests cover both forms.
    oscBufferWriteAddressAndTypes(&buffer, addr.constData(), (QByteArray(",") + tags).constData());
    for (int n = 0; n < tags.size(); ++n) {
        const SvOscArg v = valueFor(tags[n], n);
        if (const int32_t *i = std::get_if<int32_t>(&v))
            oscBufferWriteInt(&buffer, *i);
        else if (const float *f = std::get_if<float>(&v))
            oscBufferWriteFloat(&buffer, *f);
        else
            oscBufferWriteString(&buffer, std::get<QByteArray>(v).constData());
    }
    // Copies the packet out of the static storage, which the next call overwrites.
    return QByteArray(oscBufferPacket(&buffer), oscBufferPacketSize(&buffer));
}

QString expectedCall(const Address &a, const QByteArray &tags)
{
    QStringList args;
    // The kind comes from the address and is not among the datagram's tags, so it goes in front
    // and does not shift the positions. For curve/pos with "ifff" the result is
    // oscPos(0,-7,1.25,2.25,3.25).
    if (a.kind >= 0)
        args << QString::number(a.kind);
    for (int n = 0; n < tags.size(); ++n)
        args << textFor(tags[n], n);
    return QStringLiteral("%1(%2)").arg(QLatin1String(a.method), args.join(QLatin1Char(',')));
}

// What one datagram caused. The two lists are separate, so the order of a call relative to a
// printed line cannot be checked.
struct Outcome {
    QStringList calls;
    QStringList lines;
};

Outcome run(const QByteArray &datagram)
{
    // The listener works on the target, so the target is declared first and destroyed last. The
    // capture has to exist before the datagram is delivered, and both results are read right after
    // receiveDatagram() returns, so a call made later would not be seen.
    SvRecordingTarget target;
    SvListener listener(target);
    SvStdoutCapture out;
    listener.receiveDatagram(datagram.constData(), std::size_t(datagram.size()));
    return {target.calls, out.lines()};
}

} // namespace

// Qt Test pairs slots by name: a function ending in _data fills the rows, then the slot without
// that ending runs once per row. stringsReachTheTargetAsTheirBytes has no such partner and runs
// once.
class tst_SvListener : public QObject
{
    Q_OBJECT

private slots:
    void everyAddressCallsItsEntry_data();
    void everyAddressCallsItsEntry();
    void wrongArgumentsAreRefused_data();
    void wrongArgumentsAreRefused();
    void argumentlessEntriesTakeAnyArguments_data();
    void argumentlessEntriesTakeAnyArguments();
    void nearMissAddressesDoNothing_data();
    void nearMissAddressesDoNothing();
    void nonFiniteFloatsAreWrongTypes_data();
    void nonFiniteFloatsAreWrongTypes();
    void stringsReachTheTargetAsTheirBytes();
    void workedExamples_data();
    void workedExamples();
};

void tst_SvListener::everyAddressCallsItsEntry_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("call");
    for (const Address &a : protocol) {
        // The "-" marker is not an OSC tag. It is turned into empty tags here, so it reaches
        // neither the datagram nor the expected call.
        const QByteArray tags = qstrcmp(a.types, "-") == 0 ? QByteArray() : QByteArray(a.types);
        QTest::newRow(a.suffix) << messageOf(address(a.suffix), tags) << expectedCall(a, tags);
    }
}

void tst_SvListener::everyAddressCallsItsEntry()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, call);
    const Outcome o = run(datagram);
    // Comparing whole lists also catches a second, unwanted call. A failed QCOMPARE leaves the
    // function, so the printed lines are checked just when the calls matched.
    QCOMPARE(o.calls, QStringList{call});
    QCOMPARE(o.lines, QStringList());
}

void tst_SvListener::wrongArgumentsAreRefused_data()
{
    QTest::addColumn<QByteArray>("datagram");
    for (const Address &a : protocol) {
        // Entries that read nothing have no wrong arguments and get their own test. Skipping them
        // also guarantees at least one tag for the chopped() calls below.
        if (qstrcmp(a.types, "-") == 0)
            continue;
        const QByteArray tags(a.types);
        const QByteArray addr = address(a.suffix);
        for (int n = 0; n < tags.size(); ++n) {
            QByteArray wrong = tags;
            // An int becomes a float; a float or string becomes an int. The payload is built from
            // the altered tags, so the message stays well formed: "ifff" altered at 2 is sent as
            // "ifif" with matching data.
            wrong[n] = tags[n] == 'i' ? 'f' : 'i';
            QTest::addRow("%s wrong type at %d", a.suffix, n) << messageOf(addr, wrong);
        }
        // For an entry with a single tag this leaves none, which gives the same datagram as the
        // empty type string row.
        QTest::addRow("%s one missing", a.suffix) << messageOf(addr, tags.chopped(1));
        QTest::addRow("%s one extra", a.suffix) << messageOf(addr, tags + "i");
        QTest::addRow("%s no type string", a.suffix) << message(addr.constData(), nullptr);
        QTest::addRow("%s empty type string", a.suffix) << messageOf(addr, QByteArray());
        // 'S' is laid out exactly like 's', so these rows show that the tag itself is compared and
        // not just the data.
        if (tags.contains('s'))
            QTest::addRow("%s symbol for string", a.suffix)
                << messageOf(addr, QByteArray(tags).replace('s', 'S'));
        // Replaces the last tag, so the number of arguments stays right and the type alone is
        // wrong.
        QTest::addRow("%s double", a.suffix) << messageOf(addr, tags.chopped(1) + "d");
    }
}

void tst_SvListener::wrongArgumentsAreRefused()
{
    QFETCH(QByteArray, datagram);
    const Outcome o = run(datagram);
    // Nothing may reach the target, not even with the arguments that were right, and the error is
    // printed exactly once.
    QCOMPARE(o.calls, QStringList());
    QCOMPARE(o.lines, QStringList{parseError});
}

void tst_SvListener::argumentlessEntriesTakeAnyArguments_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("call");
    for (const Address &a : protocol) {
        if (qstrcmp(a.types, "-") != 0)
            continue;
        const QString call = QStringLiteral("%1()").arg(QLatin1String(a.method));
        QTest::addRow("%s ii", a.suffix) << messageOf(address(a.suffix), "ii") << call;
        QTest::addRow("%s sf", a.suffix) << messageOf(address(a.suffix), "sf") << call;
        // The message without types ends on a four-byte boundary, so in the blob row the appended
        // ",b" becomes its type string. The blob follows as size 3, "abc" and one padding zero.
        // Explicit lengths of 4 keep the zeros inside the literals.
        QTest::addRow("%s no type string", a.suffix)
            << message(address(a.suffix).constData(), nullptr) << call;
        // A well-formed blob is a known tag: the entry still runs.
        QTest::addRow("%s blob", a.suffix)
            << (message(address(a.suffix).constData(), nullptr) + QByteArray(",b\0\0", 4)
                + bigEndian(3) + QByteArray("abc", 4))
            << call;
    }
}

void tst_SvListener::argumentlessEntriesTakeAnyArguments()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, call);
    const Outcome o = run(datagram);
    QCOMPARE(o.calls, QStringList{call});
    QCOMPARE(o.lines, QStringList());
}

void tst_SvListener::nearMissAddressesDoNothing_data()
{
    QTest::addColumn<QByteArray>("addr");
    QTest::newRow("upper case") << QByteArray("/sorvan/ctrl/Play");
    QTest::newRow("upper case prefix") << QByteArray("/SORVAN/ctrl/play");
    QTest::newRow("trailing slash") << QByteArray("/sorvan/ctrl/play/");
    // This and the next three rows hold OSC pattern characters. They would match a show address if
    // patterns were expanded, so they require a literal comparison.
    QTest::newRow("star for a kind") << QByteArray("/sorvan/ctrl/*/show");
    QTest::newRow("question mark") << QByteArray("/sorvan/ctrl/curve/sho?");
    QTest::newRow("brackets") << QByteArray("/sorvan/ctrl/[ct]urve/show");
    QTest::newRow("braces") << QByteArray("/sorvan/ctrl/{curve,cursor}/show");
    QTest::newRow("prefix only") << QByteArray("/sorvan/ctrl/");
    QTest::newRow("no prefix") << QByteArray("/play");
    QTest::newRow("longer") << QByteArray("/sorvan/ctrl/playing");
    QTest::newRow("empty address") << QByteArray("");
}

void tst_SvListener::nearMissAddressesDoNothing()
{
    QFETCH(QByteArray, addr);
    // One int is what the show entries accept, so a pattern that matched by mistake would produce
    // a visible call.
    const Outcome o = run(messageOf(addr, "i"));
    QCOMPARE(o.calls, QStringList());
    // An unknown address stays silent, unlike a known one with wrong arguments, which prints the
    // error line.
    QCOMPARE(o.lines, QStringList());
}

void tst_SvListener::nonFiniteFloatsAreWrongTypes_data()
{
    QTest::addColumn<QByteArray>("datagram");
    // In the rows below, tags and argument counts fit their addresses, so the value is the one
    // reason left for refusal. The bad float sits first, in the middle or last, because every
    // position has to be checked before the target is called.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("tempo NaN") << message("/sorvan/ctrl/tempo", ",f", {nan});
    QTest::newRow("tempo +inf") << message("/sorvan/ctrl/tempo", ",f", {inf});
    QTest::newRow("tempo -inf") << message("/sorvan/ctrl/tempo", ",f", {-inf});
    QTest::newRow("curve min NaN") << message("/sorvan/ctrl/curve/min", ",if", {1, nan});
    QTest::newRow("traject length NaN") << message("/sorvan/ctrl/traject/length", ",if", {1, nan});
    QTest::newRow("line point last inf")
        << message("/sorvan/ctrl/traject/pt", ",iifff", {1, 0, 1.0f, 2.0f, inf});
    QTest::newRow("new line NaN end")
        << message("/sorvan/ctrl/traject/newline", ",ffffffiiiii",
                   {0.0f, 0.0f, 0.0f, nan, 1.0f, 0.0f, 1, 1, 1, 1, 1});
    QTest::newRow("cursor new width inf")
        << message("/sorvan/ctrl/cursor/new", ",iiiffiiiii", {0, 0, 0, 1.0f, inf, 1, 0, 1, 1, 1});
    QTest::newRow("curve point NaN x") << message("/sorvan/ctrl/curve/add/pt", ",ff", {nan, 1.0f});
}

void tst_SvListener::nonFiniteFloatsAreWrongTypes()
{
    QFETCH(QByteArray, datagram);
    const Outcome o = run(datagram);
    QCOMPARE(o.calls, QStringList());
    QCOMPARE(o.lines, QStringList{parseError});
}

void tst_SvListener::stringsReachTheTargetAsTheirBytes()
{
    // Latin-1: each byte one character, whatever UTF-8 would make of it.
    const Outcome o = run(message("/sorvan/ctrl/curve/name", ",is", {4, QByteArray("\xe9t\xe9 \xff")}));
    // The bytes e9 74 e9 20 ff are not valid UTF-8 and would be altered by a decoder. In the sent
    // literal, 't' and the space end the hex escapes; a letter from a to f there would become part
    // of the escape.
    QCOMPARE(o.calls, QStringList{QStringLiteral("oscName(0,4,\"\u00e9t\u00e9 \u00ff\")")});
    // An empty string is a valid argument and arrives as "", with no refusal.
    const Outcome empty = run(message("/sorvan/ctrl/trigger/host", ",is", {2, QByteArray("")}));
    QCOMPARE(empty.calls, QStringList{QStringLiteral("oscHost(3,2,\"\")")});
}

void tst_SvListener::workedExamples_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("lines");
    // Both arguments are present but in the wrong order, since curve/min takes "if". Shared with
    // the bundle row below.
    const QByteArray minWrong = message("/sorvan/ctrl/curve/min", ",fi", {1.0f, 1});
    QTest::newRow("tempo with an int") << message("/sorvan/ctrl/tempo", ",i", {1}) << QStringList()
                                       << QStringList{parseError};
    // 0.29 has no exact float form, so the expected text is computed from the same float, giving
    // 0.289999992. A listener that rounded the value on the way would fail here.
    QTest::newRow("tempo 0.29 arrives as sent")
        << message("/sorvan/ctrl/tempo", ",f", {0.29f})
        << QStringList{QStringLiteral("oscTempo(%1)").arg(QString::number(0.29f, 'g', 9))}
        << QStringList();
    QTest::newRow("play with 1 and 2") << message("/sorvan/ctrl/play", ",ii", {1, 2})
                                       << QStringList{QStringLiteral("togglePlayback()")}
                                       << QStringList();
    QTest::newRow("trigger value with three ints")
        << message("/sorvan/ctrl/trigger/value", ",iii", {1, 2, 3}) << QStringList()
        << QStringList{parseError};
    QTest::newRow("trigger value without type tags")
        << message("/sorvan/ctrl/trigger/value", nullptr) << QStringList()
        << QStringList{parseError};
    QTest::newRow("trigger show 0 hides all")
        << message("/sorvan/ctrl/trigger/show", ",i", {0})
        << QStringList{QStringLiteral("oscShow(3,0)")} << QStringList();
    // A refused element must not stop the bundle: the call before it stands, the one after it
    // still runs, and one error line is printed.
    QTest::newRow("bundle with a bad curve min between two valid")
        << bundle({message("/sorvan/ctrl/stop", nullptr), minWrong,
                   message("/sorvan/ctrl/curve/max", ",if", {2, 1.5f})})
        << QStringList{QStringLiteral("stopPlayback()"), QStringLiteral("oscCurveMax(2,1.5)")}
        << QStringList{parseError};
    // The inner tag is the largest possible and the outer one lies a single second after the time
    // tag epoch. Both must be ignored: calls 1 to 4 have to be there when receiveDatagram()
    // returns, with the inner bundle run at its place between 1 and 4.
    QTest::newRow("nested bundles run in datagram order whatever the time tags")
        << bundle({message("/sorvan/ctrl/osc", ",i", {1}),
                   bundle({message("/sorvan/ctrl/osc", ",i", {2}),
                           message("/sorvan/ctrl/osc", ",i", {3})},
                          0xFFFFFFFFFFFFFFFFull),
                   message("/sorvan/ctrl/osc", ",i", {4})},
                  0x0000000100000000ull)
        << QStringList{QStringLiteral("oscOSCout(1)"), QStringLiteral("oscOSCout(2)"),
                       QStringLiteral("oscOSCout(3)"), QStringLiteral("oscOSCout(4)")}
        << QStringList();
}

void tst_SvListener::workedExamples()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, lines);
    const Outcome o = run(datagram);
    // Both lists are compared in full and in order, so each row also states what must not happen,
    // through an empty list.
    QCOMPARE(o.calls, calls);
    QCOMPARE(o.lines, lines);
}

// No application object is created, as nothing here needs an event loop. The moc output is
// included below because the Q_OBJECT class is defined in this source file and its generated code
// needs that definition.
QTEST_APPLESS_MAIN(tst_SvListener)
#include "tst_SvListener.moc"
