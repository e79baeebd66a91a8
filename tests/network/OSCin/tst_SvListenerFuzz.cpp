/*
 * Drives one listener with a long pseudo-random stream of datagrams and judges it by what arrives
 * at a recording target. The generator yields noise, a wrapped bundle or an altered corpus entry;
 * each datagram is placed in the guarded buffer and passed on, and the target's count before and
 * after tells how many calls it caused. A datagram that is no bundle and caused one call is then
 * checked against the address table. The same listener and target serve the whole run, so anything
 * one datagram leaves behind meets the next.
 */
#include "SvListener.h"
#include "SvOscAddressTable.h"
#include "SvOscTestSupport.h"

#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <unistd.h>

using namespace SvOscTest;

// Random bytes and mutations of valid datagrams into receiveDatagram. Passes
// when nothing faults, hangs or trips a sanitizer, and every call carries
// finite floats. SV_FUZZ_SEED and SV_FUZZ_COUNT override the defaults.

namespace {

const char knownTags[] = "ifsbhtdScrmTFNI[]";

// The bundles below pick their parts by position in c, so inserting or moving a message here
// changes what they contain.
QList<QByteArray> corpus()
{
    const float f = 1.5f;
    QList<QByteArray> c = {
        message("/sorvan/ctrl/play", nullptr),
        message("/sorvan/ctrl/tempo", ",f", {f}),
        message("/sorvan/ctrl/cursor/speed", ",if", {1, f}),
        message("/sorvan/ctrl/curve/name", ",is", {1, QByteArray("abcdef")}),
        message("/sorvan/ctrl/trigger/host", ",is", {2, QByteArray("localhost")}),
        message("/sorvan/ctrl/trigger/new", ",fffiiiiii", {f, f, f, 1, 2, 3, 4, 5, 6}),
        message("/sorvan/ctrl/traject/newline", ",ffffffiiiii", {f, f, f, f, f, f, 1, 2, 3, 4, 5}),
        message("/sorvan/ctrl/cursor/new", ",iiiffiiiii", {0, 1, 2, f, f, 1, 0, 3, 4, 5}),
        message("/sorvan/ctrl/traject/pt", ",iifff", {0, 1, f, f, f}),
        message("/sorvan/ctrl/curve/pt/chg", ",iiff", {0, 1, f, f}),
        message("/sorvan/ctrl/osc", ",i", {1}),
        message("/sorvan/ctrl/curve/add/end", ",b", {}),
    };
    // ",b" above carries no blob yet: give it one.
    c.last() += bigEndian(2) + QByteArray("ab\0\0", 4);
    QList<QByteArray> bundles;
    bundles << bundle({c[1], c[2], c[3]});
    bundles << bundle({c[0], bundle({c[4], c[5]}), c[6]});
    bundles << bundle({bundle({bundle({c[10]})})});
    return c + bundles;
}

// Every choice draws from one generator, so the seed alone determines the sequence; an added or
// removed draw shifts the choices that follow it for the same seed.
class Fuzzer
{
public:
    explicit Fuzzer(uint32_t seed)
        : m_random(seed)
        , m_corpus(corpus())
    {
    }

    // Six in eight datagrams are altered corpus entries. The wrapping case calls back into this
    // method, with a one in eight chance per level, so deep recursion is very unlikely.
    QByteArray next()
    {
        switch (pick(8)) {
        case 0:
            return randomBytes();
        case 1:
            return nested(next());
        default:
            return mutate(m_corpus[int(pick(uint32_t(m_corpus.size())))]);
        }
    }

private:
    // Gives 0 to n - 1, and 0 for n == 0, where the remainder would divide by zero.
    uint32_t pick(uint32_t n) { return n == 0 ? 0 : uint32_t(m_random() % n); }

    QByteArray randomBytes()
    {
        QByteArray b(int(pick(64)), '\0');
        for (char &c : b)
            c = char(pick(256));
        if (b.size() && pick(4) == 0)
            b[0] = '#';
        return b;
    }

    // A one-element bundle has 20 bytes before its element, with the size field at 16: a 24-byte
    // inner datagram gives 44 bytes and a true size of 24.
    QByteArray nested(const QByteArray &inner)
    {
        QByteArray out = bundle({inner});
        if (pick(2))
            writeSize(out, 16, out.size() - 20);
        return out;
    }

    // left is the true number of bytes after the field. With left 24 the middle cases write 28 and
    // 20; too short a buffer is left alone.
    void writeSize(QByteArray &b, int at, int left)
    {
        if (at + 4 > b.size())
            return;
        // Held in 64 bits to take both signed and unsigned forms; -4 and 0xFFFFFFFC become the
        // same four bytes below.
        static const int64_t fixed[] = {0, -4, int64_t(0xFFFFFFFC), 0x7FFFFFFC, 0x40000000};
        int64_t v;
        switch (pick(4)) {
        case 0:
            v = fixed[pick(5)];
            break;
        case 1:
            v = left + 4;
            break;
        case 2:
            v = left - 4;
            break;
        default:
            v = int64_t(pick(80)) - 8;
        }
        const QByteArray s = bigEndian(uint32_t(v));
        for (int n = 0; n < 4; ++n)
            b[at + n] = s[n];
    }

    // Takes a copy, so the corpus entry stays valid. An empty result ends the rounds early, since
    // no byte is left to alter.
    QByteArray mutate(QByteArray b)
    {
        const int rounds = 1 + int(pick(3));
        for (int r = 0; r < rounds && !b.isEmpty(); ++r) {
            switch (pick(6)) {
            case 0: { // a size field: any aligned word
                const int at = 4 * int(pick(uint32_t(b.size() / 4)));
                writeSize(b, at, b.size() - at - 4);
                break;
            }
            case 1: { // a tag byte
                const int comma = b.indexOf(',');
                if (comma >= 0 && comma + 1 < b.size()) {
                    const int span = std::min(12, int(b.size()) - comma - 1);
                    // sizeof counts the terminating null, so minus one keeps it out of the choice.
                    // The 12-byte window can reach past the tags.
                    b[comma + 1 + int(pick(uint32_t(span)))] = knownTags[pick(sizeof knownTags - 1)];
                }
                break;
            }
            case 2: // truncation, aligned or not
                b.truncate(int(pick(uint32_t(b.size()))));
                break;
            case 3: { // extension
                const int n = int(pick(3)) == 0 ? int(pick(7)) : 4 * int(pick(4));
                for (int k = 0; k < n; ++k)
                    b.append(char(pick(256)));
                break;
            }
            case 4: // a random byte
                b[int(pick(uint32_t(b.size())))] = char(pick(256));
                break;
            default:
                b = nested(b);
            }
        }
        return b;
    }

    std::mt19937 m_random;
    QList<QByteArray> m_corpus;
};

uint32_t envNumber(const char *name, uint32_t fallback)
{
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const uint32_t n = v.toUInt(&ok);
    return ok ? n : fallback;
}

// For a single message that reached the target: its address is a table
// entry's, and its type tags are exactly the entry's (or it reads none).
bool exactTypes(const QByteArray &d)
{
    const int addressEnd = d.indexOf('\0');
    if (addressEnd < 0)
        return false;
    const QByteArray address = d.left(addressEnd);
    const SvOscEntry *entry = SvOscAddressTable::find(address.constData());
    if (!entry)
        return false;
    if (!entry->types)
        return true;
    // First multiple of 4 after the address and its null: a null at 16 or 17 gives 20.
    const int tagsAt = (addressEnd + 4) & ~3;
    const int tagsEnd = d.indexOf('\0', tagsAt);
    if (tagsAt >= d.size() || d[tagsAt] != ',' || tagsEnd < 0)
        return qstrlen(entry->types) == 0;
    return d.mid(tagsAt + 1, tagsEnd - tagsAt - 1) == QByteArray(entry->types);
}

} // namespace

class tst_SvListenerFuzz : public QObject
{
    Q_OBJECT

private slots:
    void randomAndMutatedDatagrams();
};

void tst_SvListenerFuzz::randomAndMutatedDatagrams()
{
    const uint32_t seed = envNumber("SV_FUZZ_SEED", 20261222);
    const uint32_t count = envNumber("SV_FUZZ_COUNT", 1000000);
    qInfo("fuzz seed %u, %u datagrams", seed, count);

    SvRecordingTarget target;
    target.recordText = false;
    SvListener listener(target);
    SvGuardedBuffer guarded(70000);
    Fuzzer fuzzer(seed);

    // The parse-error lines go nowhere.
    std::fflush(stdout);
    // dup2 swaps only the descriptor, so stdout is flushed before each switch to keep buffered
    // text on its own side.
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    int64_t calls = 0;
    int64_t wrongTypes = 0;
    {
        SvWatchdog watchdog(std::chrono::milliseconds(2000));
        for (uint32_t n = 0; n < count; ++n) {
            const QByteArray d = fuzzer.next();
            const int64_t before = target.count;
            listener.receiveDatagram(guarded.place(d), std::size_t(d.size()));
            if (target.count == before + 1 && !d.startsWith('#') && !exactTypes(d))
                ++wrongTypes;
            watchdog.tick();
        }
        // Taken before the closing stop message, which must add exactly one call.
        calls = target.count;
        // A valid datagram still runs.
        const QByteArray stop = message("/sorvan/ctrl/stop", nullptr);
        listener.receiveDatagram(guarded.place(stop), std::size_t(stop.size()));
    }
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(null);

    qInfo("%lld calls reached the target", static_cast<long long>(calls));
    QVERIFY(!target.nonFinite);
    QCOMPARE(wrongTypes, 0);
    // Keeps a run in which nothing got through from passing.
    QVERIFY(calls > 0);
    QCOMPARE(target.count, calls + 1);
}

QTEST_APPLESS_MAIN(tst_SvListenerFuzz)
#include "tst_SvListenerFuzz.moc"
