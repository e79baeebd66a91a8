// Pins how every file of a large corpus reads: each row's dump (SvScoreDump)
// must equal the one recorded when the data was made. The corpus is rebuilt
// here on every run: the score files of the repository, files the writer makes
// from generated scores, hand-written files for the XML corners, and files
// mutated from those by a seeded generator that gives the same bytes on every
// machine.
//
// The recorded data holds a hash per row and the whole dump for the rows of
// the first three groups, as the reader gave them before it read in one pass.
// Two kinds of file read differently since, both nestings the writer never
// makes: one nested deeper than the reader accepts reads as a failed load,
// and one with an object inside another of its own kind has its own recorded
// hash (deviations.txt). Files whose document type declares anything, and
// files in UTF-16 or UTF-32, also read as a failed load now. Rows with a
// cursor element outside every trajectory element, or nested in a trajectory
// that a later one of its ID displaced, were recorded again once such a
// cursor came to be listed by the trajectory it names. To record again after
// a deliberate change:
//   SV_ORACLE_RECORD=1 tst_SvLoadOracle           (everything)
//   SV_ORACLE_RECORD=deviations tst_SvLoadOracle  (the own-kind rows only)
// and to look at the dumps and files of failing rows, SV_ORACLE_DUMPS=<dir>.

#include "SvCurve.h"
#include "SvCursor.h"
#include "SvParser.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include "SvScoreDump.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#ifndef SV_SOURCE_DIR
#error "SV_SOURCE_DIR must name the source tree"
#endif

class tst_SvLoadOracle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void corpusReadsAsRecorded();
    void plantedFieldChangeIsCaught();

private:
    struct Row {
        QString name;
        QByteArray bytes;
        bool full = false;
    };

    void buildCorpus();
    QByteArray dumpOf(const Row &row);

    QTemporaryDir m_dir;
    std::vector<Row> m_rows;
};

namespace {

const QString dataDir = QStringLiteral(SV_SOURCE_DIR "/tests/score/data/oracle");

// splitmix64: the same sequence everywhere, unlike the standard distributions.
class Rng
{
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}

    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, size_t N>
    const T &pick(const T (&items)[N])
    {
        return items[below(int(N))];
    }
    // Floats that survive the writer's six digits and some that do not.
    float real()
    {
        static const float values[] = {0.0f, 1.0f, -1.0f, 0.5f, 7.25f, 0.1f, 12.3456789f,
                                       1e6f, 1e-5f, -250.75f, 3.0f, 1234567.0f, 0.333333f};
        return chance(50) ? pick(values) : float(below(20001) - 10000) / 8.0f;
    }

private:
    uint64_t m_state;
};

SvColor colorOf(Rng &rng)
{
    return SvColor{rng.below(5), QColor(rng.below(256), rng.below(256), rng.below(256),
                                        rng.chance(30) ? 255 : rng.below(256))};
}

SvPoint pointOf(Rng &rng)
{
    return SvPoint{rng.below(4), rng.real(), rng.real(), rng.chance(20) ? rng.real() : 0.0f};
}

QString nameOf(Rng &rng)
{
    static const char *const names[] = {"", "curve", "a&b", "say \"hi\"", "<tag>", "50%1 off",
                                        "tab\there", "line\nbreak", "caf\xc3\xa9",
                                        "\xe6\x9b\xb2\xe7\xb7\x9a", " lead", "x>y"};
    return QString::fromUtf8(rng.pick(names));
}

void shared(Rng &rng, SvObject *o)
{
    if (rng.chance(30))
        o->setActive(false);
    if (rng.chance(30))
        o->setCustomID(rng.below(1000) - 500);
    if (rng.chance(30))
        o->setGroupID(rng.below(10));
    if (rng.chance(30))
        o->setLayer(rng.below(4));
}

// A score with every kind of object in its variants, from the seed.
std::unique_ptr<SvScore> generatedScore(uint64_t seed)
{
    Rng rng(seed);
    auto score = std::make_unique<SvScore>(QStringLiteral("gen"), rng.below(100),
                                           10 + rng.below(500), 10 + rng.below(300));
    SvEnv env = score->env();
    env.visualMode = rng.chance(50);
    env.oscOutMode = rng.chance(50);
    env.oscInMode = rng.chance(50);
    env.showTrajects = rng.chance(50);
    env.showCursors = rng.chance(50);
    env.showCurves = rng.chance(50);
    env.showTriggers = rng.chance(50);
    env.defaultScanPeriod = rng.below(100);
    env.defaultIntValue = rng.below(50) - 10;
    env.mappingDefaultMin = rng.real();
    env.mappingDefaultMax = rng.real();
    env.displayStep = rng.below(100);
    env.schedulerStep = rng.below(20);
    env.backgroundColor = colorOf(rng);
    env.scoreColor = colorOf(rng);
    env.gridColor = colorOf(rng);
    env.zoom = rng.real();
    env.showGrid = rng.chance(50);
    env.crossesDraw = rng.chance(50);
    env.scoreDraw = rng.chance(50);
    env.displayOn = rng.chance(50);
    env.circlesDraw = rng.chance(50);
    env.rectDraw = rng.chance(50);
    env.snapGrid = rng.chance(50);
    env.autoGridStep = rng.chance(50);
    env.gridStep = rng.real();
    env.showCursorsArea = rng.chance(50);
    env.circlesAlgo = rng.chance(50);
    env.globalTempo = rng.real();
    env.startTime = rng.real();
    env.stopTime = rng.real();
    env.broadcastMode = rng.chance(50);
    env.sendIFmessages = rng.chance(50);
    env.host = rng.chance(50) ? QStringLiteral("localhost") : nameOf(rng);
    env.outPort = rng.below(70000);
    env.inPort = rng.below(70000);
    env.curvesOSC = rng.chance(50) ? QStringLiteral("/sorvan/curves") : nameOf(rng);
    env.triggersOSC = rng.chance(50) ? QStringLiteral("/sorvan/triggers") : nameOf(rng);
    for (int k = 0; k < SvCurveArgs::Count; ++k)
        env.curvesArgs.setOn(k, rng.chance(50));
    for (int k = 0; k < SvTriggerArgs::Count; ++k)
        env.triggersArgs.setOn(k, rng.chance(50));
    for (int n = rng.below(4); n > 0; --n)
        env.comments.append(nameOf(rng));
    env.nbComments = int32_t(env.comments.size());
    score->setEnv(env);

    static const int drawTypes[] = {SplinesDraw, LinesDraw, 0, 3};
    for (int i = 0, n = rng.below(5); i < n; ++i) {
        QVector<SvPoint> points;
        float x = rng.real();
        for (int p = 0, np = rng.pick((const int[]){0, 1, 2, 3, 5, 8}); p < np; ++p) {
            x += 1.0f + float(rng.below(40)) / 4.0f;
            points.append(SvPoint{p, x, rng.real(), 0.0f});
        }
        SvCurve *c = score->addCurve(pointOf(rng), i * (1 + rng.below(3)), rng.below(10),
                                     rng.below(5), rng.below(3), nameOf(rng), colorOf(rng),
                                     colorOf(rng), points, int32_t(points.size()), rng.real(),
                                     rng.real(), rng.real(), rng.real(), rng.below(200),
                                     nameOf(rng), rng.below(70000));
        c->setDrawType(rng.pick(drawTypes));
        shared(rng, c);
    }

    static const int shapes[] = {CircleShape, LineShape, 0, 3};
    static const int orientations[] = {FreeOrientation, HorizontalOrientation,
                                       VerticalOrientation, 0};
    QList<SvTraject *> trajects;
    for (int i = 0, n = rng.below(4); i < n; ++i) {
        const int shape = rng.pick(shapes);
        SvTraject *t = score->addTraject(pointOf(rng), i + rng.below(2) * 10, rng.below(10),
                                         rng.below(5), rng.below(3), nameOf(rng), colorOf(rng),
                                         shape);
        if (shape == CircleShape) {
            const SvCircle circle{1.0f + float(rng.below(100)), pointOf(rng)};
            t->setCircle(circle);
            t->setPosition(circle.center);
            t->updateBounds(circle.center, 1.0f);
        } else if (shape == LineShape) {
            const SvPoint start = pointOf(rng);
            t->setLine(start, pointOf(rng));
            t->setOrientation(rng.pick(orientations));
            t->updateBounds(start, 1.0f);
        }
        shared(rng, t);
        trajects.append(t);
    }

    static const int modes[] = {SingleMode, RepeatMode, FwdBckwdMode, 5};
    for (int i = 0, n = trajects.isEmpty() ? 0 : rng.below(5); i < n; ++i) {
        SvTraject *parent = trajects.value(rng.below(int(trajects.size())));
        SvCursor *c = score->addCursor(pointOf(rng), i, rng.below(10), parent, rng.below(5),
                                       rng.below(3), nameOf(rng), colorOf(rng), rng.chance(50),
                                       rng.pick(modes), rng.real(), rng.real(), rng.real());
        c->setOffset(rng.real());
        c->setSpeedFactor(rng.real());
        c->setPlayFinished(rng.chance(30));
        shared(rng, c);
    }

    for (int i = 0, n = rng.below(4); i < n; ++i) {
        SvTrigger *t = score->addTrigger(pointOf(rng), i * 2, rng.below(10), rng.below(5),
                                         rng.below(3), nameOf(rng), colorOf(rng), nameOf(rng),
                                         rng.below(70000), rng.below(200) - 100);
        shared(rng, t);
    }
    score->updateNextIDs();
    return score;
}

// The writer always writes 0.639b; older versions are made by editing the
// version element and the scan period's attribute name as those files had it.
QByteArray asVersion(QByteArray bytes, const char *version, bool older)
{
    const QByteArray from = "<XMLVersion v=\"0.639b\"/>";
    if (older) {
        bytes.replace(from, QByteArray("<Version v=\"") + version + "\"/>\n\t\t" + from);
    } else {
        bytes.replace(from, QByteArray("<XMLVersion v=\"") + version + "\"/>");
    }
    if (QByteArray(version) <= QByteArray("0.635b"))
        bytes.replace("defaultScanPeriod=", "defaultSpatialPeriod=");
    return bytes;
}

// Files for the corners of XML the writer never touches.
std::vector<std::pair<QString, QByteArray>> edgeFiles(const QByteArray &base)
{
    std::vector<std::pair<QString, QByteArray>> files;
    const auto add = [&](const char *name, const QByteArray &bytes) {
        files.emplace_back(QString::fromLatin1(name), bytes);
    };
    QByteArray body = base;
    add("declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
    add("latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                  + QByteArray(body).replace("name=\"", "name=\"\xe9t\xe9 "));
    add("bom", "\xef\xbb\xbf" + body);
    {
        const QString text = QString::fromUtf8(body);
        QByteArray utf16("\xff\xfe");
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        add("utf16", utf16);
    }
    add("crlf", QByteArray(body).replace("\n", "\r\n"));
    add("doctype", "<!DOCTYPE SvScore [\n<!ENTITY who \"entity text\">\n]>\n"
                       + QByteArray(body).replace("name=\"", "name=\"&who;"));
    add("external-entity", "<!DOCTYPE SvScore [\n<!ENTITY ext SYSTEM \"/etc/hostname\">\n]>\n"
                               + QByteArray(body).replace("<SvEnv>", "<SvEnv>&ext;"));
    add("undeclared-entity", QByteArray(body).replace("name=\"", "name=\"&nope;"));
    add("char-refs", QByteArray(body).replace("name=\"", "name=\"&#65;&#x42;&#10;&#9;"));
    add("namespace-default",
        QByteArray(body).replace("<SvScore>", "<SvScore xmlns=\"urn:sorvan\">"));
    add("namespace-prefix",
        QByteArray(body)
            .replace("<SvScore>", "<s:SvScore xmlns:s=\"urn:sorvan\">")
            .replace("</SvScore>", "</s:SvScore>")
            .replace("<SvCurve", "<s:SvCurve")
            .replace("</SvCurve>", "</s:SvCurve>")
            .replace(" ID=\"", " s:ID=\""));
    add("namespace-undeclared", QByteArray(body).replace("<SvTrigger", "<q:SvTrigger")
                                    .replace("</SvTrigger>", "</q:SvTrigger>"));
    add("comments-pi-cdata",
        QByteArray(body)
            .replace("<SvEnv>", "<!-- a comment --><?target data?><SvEnv><![CDATA[<SvCurve>]]>"));
    add("text-content", QByteArray(body).replace("</SvEnv>", "some text</SvEnv>"));
    add("two-roots", body + "<SvScore></SvScore>\n");
    add("trailing-garbage", body + "garbage");
    add("empty", QByteArray());
    add("blank", "   \n");
    add("not-xml", "hello world\n");
    add("raw-ampersand", QByteArray(body).replace("name=\"", "name=\"&"));
    add("lt-in-attribute", QByteArray(body).replace("name=\"", "name=\"<"));
    add("single-quotes", QByteArray(body).replace("ID=\"0\"", "ID='0'"));
    add("attribute-whitespace", QByteArray(body).replace(" ID=\"", "\n\t ID = \""));
    add("nul-byte", QByteArray(body).replace("name=\"", QByteArray("name=\"\0x", 8)));
    add("xml11", "<?xml version=\"1.1\"?>\n" + body);
    add("standalone", "<?xml version=\"1.0\" standalone=\"yes\"?>\n" + body);
    add("wrong-root", QByteArray(body).replace("SvScore>", "Other>"));
    add("only-root", "<SvScore/>");
    add("mismatched-end", QByteArray(body).replace("</SvEnv>", "</SvEnvx>"));

    // Nestings the writer never makes: an element inside one of its own kind,
    // and wrappers of other names around whole objects.
    add("curve-in-curve", QByteArray(body).replace("</SvCurve>", "<SvCurve ID=\"77\"><SvPoint ID=\"9\" x=\"1\" y=\"2\" z=\"3\"/><color ID=\"3\" r=\"1\" g=\"2\" b=\"3\" a=\"4\"/></SvCurve></SvCurve>"));
    add("cursor-in-cursor", QByteArray(body).replace("</SvCursor>", "<SvCursor ID=\"55\" parentID=\"0\"><factor coeff=\"2\"/></SvCursor></SvCursor>"));
    add("env-in-env", QByteArray(body).replace("<SvEnv>", "<SvEnv><SvEnv><ID name=\"inner\" ID=\"42\"/></SvEnv>"));
    add("point-in-point", QByteArray(body).replace("<SvPoint ID=\"0\" x=\"0\" y=\"0\" z=\"0\"/>", "<SvPoint ID=\"0\" x=\"0\" y=\"0\" z=\"0\"><SvPoint ID=\"5\" x=\"5\" y=\"5\" z=\"5\"/></SvPoint>"));
    {
        QByteArray wrapped = body;
        wrapped.replace("\t<SvTrigger", "\t<a><b><c><SvTrigger").replace("</SvTrigger>", "</SvTrigger></c></b></a>");
        add("wrapped-objects", wrapped);
    }
    for (const int depth : {62, 63, 64, 65, 200}) {
        // depth elements in all, the root counted.
        const QByteArray open = QByteArray("<w>").repeated(depth - 3);
        const QByteArray close = QByteArray("</w>").repeated(depth - 3);
        add(qPrintable(QStringLiteral("depth-%1").arg(depth)),
            QByteArray(body).replace("<SvEnv>", "<SvEnv>" + open + "<x/>" + close));
    }
    return files;
}

// Attribute spans ` name="value"` and the lines of a file, for the mutator.
struct Span {
    qsizetype start;
    qsizetype length;
    qsizetype valueStart;
    qsizetype valueLength;
    QByteArray name;
};

std::vector<Span> attributes(const QByteArray &bytes)
{
    static const QRegularExpression re(QStringLiteral("[ \\t]([A-Za-z_:]+)=\"([^\"]*)\""));
    std::vector<Span> spans;
    // Byte offsets: the file is searched as Latin-1 so that they match.
    const QString text = QString::fromLatin1(bytes);
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        spans.push_back(Span{m.capturedStart(0), m.capturedLength(0), m.capturedStart(2),
                             m.capturedLength(2), m.captured(1).toLatin1()});
    }
    return spans;
}

QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &l : lines)
        l.append('\n');
    if (!lines.isEmpty())
        lines.last().chop(1);
    return lines;
}

int depthOf(const QByteArray &line)
{
    int d = 0;
    while (d < line.size() && line[d] == '\t')
        ++d;
    return d;
}

bool isStartLine(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    return t.startsWith('<') && !t.startsWith("</") && t.endsWith('>') && !t.endsWith("/>");
}

// The lines [first, end) of the element that starts at line first: up to its
// closing line at the same depth, or the one line of an empty element.
qsizetype blockEnd(const QList<QByteArray> &lines, qsizetype first)
{
    const int depth = depthOf(lines[first]);
    if (!isStartLine(lines[first]) && !lines[first].contains('<'))
        return first + 1;
    if (lines[first].trimmed().endsWith("/>"))
        return first + 1;
    for (qsizetype i = first + 1; i < lines.size(); ++i) {
        if (depthOf(lines[i]) == depth && lines[i].trimmed().startsWith("</"))
            return i + 1;
    }
    return first + 1;
}

QByteArray mutate(QByteArray bytes, Rng &rng)
{
    static const char *const wrongNumbers[] = {"", "abc", "1.5", "1e+06", "-1", "0x10", " 5",
                                               "5 ", "1x", "10", "true", "+3", "1e39", "-1e39",
                                               "1e-50", "3.4028235e38", "007", "1,5", "-0"};
    static const char *const nonFinite[] = {"nan", "NaN", "inf", "-inf", "Infinity", "+inf",
                                            "-nan", "INF"};
    static const char *const counts[] = {"2147483647", "-2147483648", "-1", "99999999999",
                                         "2147483648", "1000000", "0"};
    static const char *const limits[] = {"2147483647", "-2147483648", "2147483648",
                                         "-2147483649", "0", "1"};

    // Truncation and doubled attributes always break the file: rarer.
    static const int ops[] = {0, 1, 1, 2, 3, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8,
                              9, 9, 10, 11, 12, 12, 13, 13, 13};
    const int op = rng.pick(ops);
    std::vector<Span> spans = attributes(bytes);
    const auto someSpan = [&](auto accept) -> const Span * {
        std::vector<const Span *> ok;
        for (const Span &s : spans)
            if (accept(s))
                ok.push_back(&s);
        return ok.empty() ? nullptr : ok[size_t(rng.below(int(ok.size())))];
    };
    const auto setValue = [&](const Span *s, const QByteArray &value) {
        if (s)
            bytes.replace(s->valueStart, s->valueLength, value);
    };

    switch (op) {
    case 0: // truncation
        bytes.truncate(rng.below(int(bytes.size()) + 1));
        break;
    case 1: // dropped attribute
        if (const Span *s = someSpan([](const Span &) { return true; }))
            bytes.remove(s->start, s->length);
        break;
    case 2: // doubled attribute
        if (const Span *s = someSpan([](const Span &) { return true; }))
            bytes.insert(s->start + s->length, bytes.mid(s->start, s->length));
        break;
    case 3: // wrong number
        setValue(someSpan([](const Span &) { return true; }), rng.pick(wrongNumbers));
        break;
    case 4: // NaN and inf
        setValue(someSpan([](const Span &) { return true; }), rng.pick(nonFinite));
        break;
    case 5: // huge and negative counts
        setValue(someSpan([](const Span &s) { return s.name.startsWith("nb"); }),
                 rng.pick(counts));
        break;
    case 6: // IDs at the int32 limits
        setValue(someSpan([](const Span &s) { return s.name.endsWith("ID"); }),
                 rng.pick(limits));
        break;
    case 7: // cursors naming missing trajectories
        setValue(someSpan([](const Span &s) { return s.name == "parentID"; }),
                 rng.pick((const char *const[]){"999", "-1", "2147483647", "x"}));
        break;
    case 8: // non-UTF-8 bytes
        if (!bytes.isEmpty()) {
            QByteArray junk;
            for (int n = 1 + rng.below(3); n > 0; --n)
                junk.append(char(0x80 + rng.below(128)));
            const Span *s = someSpan([](const Span &) { return true; });
            bytes.insert(s && rng.chance(80) ? s->valueStart : rng.below(int(bytes.size())), junk);
        }
        break;
    default: {
        QList<QByteArray> lines = linesOf(bytes);
        // Elements start on lines that begin with "<" after the TABs; tags
        // end on lines that end with ">".
        std::vector<qsizetype> starts;
        std::vector<qsizetype> tagEnds;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray t = lines[i].trimmed();
            if (t.startsWith('<') && !t.startsWith("</"))
                starts.push_back(i);
            if (t.endsWith('>'))
                tagEnds.push_back(i);
        }
        if (starts.empty())
            break;
        const qsizetype first = starts[size_t(rng.below(int(starts.size())))];
        const qsizetype end = blockEnd(lines, first);
        const QList<QByteArray> block = lines.mid(first, end - first);
        if (op == 9) { // dropped element
            lines.remove(first, end - first);
        } else if (op == 10 || op == 11) { // doubled element, so also duplicate IDs
            for (qsizetype i = block.size() - 1; i >= 0; --i)
                lines.insert(end, block[i]);
        } else { // element moved into another element
            if (tagEnds.empty())
                break;
            qsizetype after = tagEnds[size_t(rng.below(int(tagEnds.size())))];
            if (after >= first && after < end)
                break;
            QList<QByteArray> moved = block;
            QByteArray &host = lines[after];
            if (op == 13 && host.trimmed().endsWith("/>") && host.trimmed().startsWith('<')) {
                // Into an empty element, which then gets a closing tag.
                const qsizetype slash = host.lastIndexOf("/>");
                const QByteArray tag = host.trimmed().mid(1).split(' ').first();
                host.replace(slash, 2, ">");
                moved.append("</" + tag + ">\n");
            }
            for (qsizetype i = moved.size() - 1; i >= 0; --i)
                lines.insert(after + 1, moved[i]);
            if (after < first)
                lines.remove(first + moved.size(), end - first);
            else
                lines.remove(first, end - first);
        }
        bytes = lines.join();
        break;
    }
    }
    return bytes;
}

// The deepest nesting of elements before the end or the first error, the
// root counted.
int nestingOf(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    int deepest = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            deepest = qMax(deepest, ++depth);
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return deepest;
}

// True when the document type declares anything inside the file (quoted
// literals aside, which the corpus does not need).
bool declaresInSubset(const QByteArray &bytes)
{
    static const QRegularExpression subset(QStringLiteral("<!DOCTYPE[^\\[>]*\\[\\s*[^\\s\\]]"));
    return subset.match(QString::fromLatin1(bytes)).hasMatch();
}

// True when the toolkit's reader takes the file for UTF-16 or UTF-32 by its
// first bytes: the writer writes UTF-8 only.
bool wideEncoding(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return false;
    const auto encoding = QStringConverter::encodingForData(bytes, u'<');
    return encoding && *encoding != QStringConverter::Utf8;
}

// True when an object element stands inside another of its own kind, at any
// depth: a nesting the writer never makes.
bool nestsOwnKind(const QByteArray &bytes)
{
    static const QStringList kinds{QStringLiteral("SvCurve"), QStringLiteral("SvTraject"),
                                   QStringLiteral("SvCursor"), QStringLiteral("SvTrigger")};
    QXmlStreamReader reader(bytes);
    QStringList open;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            if (kinds.contains(name) && open.contains(name))
                return true;
            open.append(name);
        } else if (token == QXmlStreamReader::EndElement && !open.isEmpty()) {
            open.removeLast();
        }
    }
    return false;
}

QByteArray hashOf(const QByteArray &dump)
{
    return QCryptographicHash::hash(dump, QCryptographicHash::Sha1).toHex().left(20);
}

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Row name -> hash, from lines "name hash".
std::map<QString, QByteArray> readHashes(const QString &fileName)
{
    std::map<QString, QByteArray> hashes;
    for (const QByteArray &line : readAll(fileName).split('\n')) {
        const qsizetype blank = line.lastIndexOf(' ');
        if (blank > 0)
            hashes[QString::fromUtf8(line.left(blank))] = line.mid(blank + 1);
    }
    return hashes;
}

// Row name -> dump, from blocks "== name" followed by the dump's lines.
std::map<QString, QByteArray> readDumps(const QString &fileName)
{
    std::map<QString, QByteArray> dumps;
    QString current;
    for (const QByteArray &line : readAll(fileName).split('\n')) {
        if (line.startsWith("== ")) {
            current = QString::fromUtf8(line.mid(3));
            dumps[current];
        } else if (!current.isEmpty() && !line.isEmpty()) {
            dumps[current] += line + '\n';
        }
    }
    return dumps;
}

QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        if (a.value(i) != e.value(i))
            return QStringLiteral("line %1: actual \"%2\", recorded \"%3\"")
                .arg(i + 1)
                .arg(QString::fromUtf8(a.value(i)), QString::fromUtf8(e.value(i)));
    }
    return {};
}

} // namespace

void tst_SvLoadOracle::initTestCase()
{
    QVERIFY(m_dir.isValid());
    buildCorpus();
    QVERIFY(m_rows.size() > 2000);
}

void tst_SvLoadOracle::buildCorpus()
{
    // The repository's own score files.
    const QDir source(QStringLiteral(SV_SOURCE_DIR));
    QStringList repo;
    for (const char *folder : {"tests", "examples", "bench/data"}) {
        QDirIterator it(source.filePath(QLatin1String(folder)), {QStringLiteral("*.xml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            repo.append(source.relativeFilePath(it.next()));
    }
    repo.sort();
    for (const QString &file : std::as_const(repo))
        m_rows.push_back(Row{QStringLiteral("repo:") + file, readAll(source.filePath(file)), true});

    // Written by the writer, in every version the reader distinguishes.
    struct Version {
        const char *text;
        bool older;
    };
    static const Version versions[] = {{"0.631b", true},  {"0.635b", false}, {"0.636b", false},
                                       {"0.637b", false}, {"0.638b", false}, {"0.639b", false}};
    std::vector<QByteArray> seeds;
    for (int s = 0; s < 24; ++s) {
        const QString file = m_dir.filePath(QStringLiteral("writer.xml"));
        QVERIFY(generatedScore(0x5eed0000u + uint64_t(s))->writeFile(file));
        const QByteArray written = readAll(file);
        for (const Version &v : versions) {
            const QByteArray bytes = asVersion(written, v.text, v.older);
            m_rows.push_back(Row{QStringLiteral("writer:%1:%2").arg(s).arg(QLatin1String(v.text)),
                                 bytes, s < 2});
            seeds.push_back(bytes);
        }
    }

    const auto edges = edgeFiles(seeds[7 * 6 + 5]);
    for (const auto &[name, bytes] : edges) {
        m_rows.push_back(Row{QStringLiteral("edge:") + name, bytes, true});
        seeds.push_back(bytes);
    }

    // Mutated from the writer's files and the edge files.
    Rng rng(0x0AC1E);
    for (int m = 0; m < 3000; ++m) {
        QByteArray bytes = seeds[size_t(rng.below(int(seeds.size())))];
        for (int n = rng.chance(70) ? 1 : 2; n > 0; --n)
            bytes = mutate(bytes, rng);
        m_rows.push_back(Row{QStringLiteral("mutated:%1").arg(m), bytes, false});
    }
}

QByteArray tst_SvLoadOracle::dumpOf(const Row &row)
{
    // Named after the row's own file so that the loaded name stays as it is.
    QString base = row.name.section(QLatin1Char(':'), 1).section(QLatin1Char('/'), -1);
    if (!row.name.startsWith(QLatin1String("repo:")))
        base = QStringLiteral("row.xml");
    const QString file = m_dir.filePath(base);
    if (!writeAll(file, row.bytes) && !row.bytes.isEmpty())
        return "<could not write the file>";
    const QByteArray dump = SvScoreDump::load(file);
    QFile::remove(file);
    return dump;
}

void tst_SvLoadOracle::corpusReadsAsRecorded()
{
    const QString hashFile = dataDir + QStringLiteral("/hashes.txt");
    const QString dumpFile = dataDir + QStringLiteral("/dumps.txt");
    const QString deviationFile = dataDir + QStringLiteral("/deviations.txt");

    // Rows whose files nest an object in one of its own kind read as the
    // reader now does, recorded apart from the others' original reading.
    if (qEnvironmentVariable("SV_ORACLE_RECORD") == QLatin1String("deviations")) {
        QByteArray deviations;
        for (const Row &row : m_rows)
            if (nestsOwnKind(row.bytes) && nestingOf(row.bytes) <= SvParser::maxDepth)
                deviations += row.name.toUtf8() + ' ' + hashOf(dumpOf(row)) + '\n';
        QVERIFY(writeAll(deviationFile, deviations));
        QSKIP("recorded the deviations");
    }
    if (qEnvironmentVariableIsSet("SV_ORACLE_RECORD")) {
        QByteArray hashes;
        QByteArray dumps;
        for (const Row &row : m_rows) {
            const QByteArray dump = dumpOf(row);
            hashes += row.name.toUtf8() + ' ' + hashOf(dump) + '\n';
            if (row.full)
                dumps += "== " + row.name.toUtf8() + '\n' + dump;
        }
        QVERIFY(QDir().mkpath(dataDir));
        QVERIFY(writeAll(hashFile, hashes));
        QVERIFY(writeAll(dumpFile, dumps));
        QSKIP("recorded");
    }

    const std::map<QString, QByteArray> hashes = readHashes(hashFile);
    const std::map<QString, QByteArray> dumps = readDumps(dumpFile);
    const std::map<QString, QByteArray> deviations = readHashes(deviationFile);
    QVERIFY2(!hashes.empty(), qPrintable(QStringLiteral("no recorded data in ") + hashFile));

    // Files nested deeper than the reader accepts (the writer nests five
    // deep) were read before the limit came; now they read as a failed load,
    // as the empty file does. So do files whose document type declares
    // anything, and files in UTF-16 or UTF-32, which the writer never writes.
    const QByteArray failed = dumpOf(Row{QStringLiteral("edge:empty"), QByteArray(), false});
    QVERIFY(failed.startsWith("fileRead 0"));

    const QString dumpDir = qEnvironmentVariable("SV_ORACLE_DUMPS");
    QStringList failures;
    QStringList unrecorded;
    QStringList tooDeep;
    QStringList declaring;
    QStringList wide;
    QStringList ownKind;
    for (const Row &row : m_rows) {
        const auto recorded = hashes.find(row.name);
        if (recorded == hashes.end()) {
            // A score file added to the repository since the data was made.
            unrecorded.append(row.name);
            continue;
        }
        const QByteArray dump = dumpOf(row);
        const bool deep = nestingOf(row.bytes) > SvParser::maxDepth;
        const bool declares = declaresInSubset(row.bytes);
        const bool refused = wideEncoding(row.bytes);
        const bool nested = !deep && !declares && !refused && nestsOwnKind(row.bytes);
        if (deep)
            tooDeep.append(row.name);
        if (declares)
            declaring.append(row.name);
        if (refused)
            wide.append(row.name);
        if (nested)
            ownKind.append(row.name);
        const auto deviation = deviations.find(row.name);
        if (deep || declares || refused ? dump == failed
                 : nested ? deviation != deviations.end() && hashOf(dump) == deviation->second
                          : hashOf(dump) == recorded->second)
            continue;
        QString why = row.name;
        const auto full = dumps.find(row.name);
        if (full != dumps.end())
            why += QStringLiteral(": ") + firstDifference(dump, full->second);
        failures.append(why);
        if (!dumpDir.isEmpty()) {
            const QString base = dumpDir + QLatin1Char('/')
                                 + QString(row.name).replace(QLatin1Char('/'), QLatin1Char('_'));
            writeAll(base + QStringLiteral(".dump"), dump);
            writeAll(base + QStringLiteral(".xml"), row.bytes);
        }
    }
    qInfo("%d rows nest deeper than %d and read as a failed load: %s", int(tooDeep.size()),
          SvParser::maxDepth, qPrintable(tooDeep.join(QStringLiteral(", "))));
    qInfo("%d rows declare in their document type and read as a failed load: %s",
          int(declaring.size()), qPrintable(declaring.join(QStringLiteral(", "))));
    qInfo("%d rows are in UTF-16 or UTF-32 and read as a failed load: %s", int(wide.size()),
          qPrintable(wide.join(QStringLiteral(", "))));
    qInfo("%d rows nest an object in one of its own kind: %s", int(ownKind.size()),
          qPrintable(ownKind.join(QStringLiteral(", "))));
    if (!unrecorded.isEmpty())
        qInfo("%d rows have no recorded dump (new files): %s", int(unrecorded.size()),
              qPrintable(unrecorded.join(QStringLiteral(", "))));
    QVERIFY2(failures.isEmpty(),
             qPrintable(QStringLiteral("%1 of %2 rows read differently:\n")
                            .arg(failures.size())
                            .arg(m_rows.size())
                        + failures.mid(0, 40).join(QLatin1Char('\n'))));
}

void tst_SvLoadOracle::plantedFieldChangeIsCaught()
{
    // The dump itself must tell a changed field: a copy of a writer's file
    // with one value edited gives another dump.
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [](const Row &r) {
        return r.name == QLatin1String("writer:0:0.639b");
    });
    QVERIFY(it != m_rows.end());
    const Row &row = *it;
    Row changed = row;
    changed.bytes.replace("<Bounds length=\"", "<Bounds length=\"1");
    QVERIFY(changed.bytes != row.bytes);
    QVERIFY(dumpOf(changed) != dumpOf(row));
}

QTEST_GUILESS_MAIN(tst_SvLoadOracle)
#include "tst_SvLoadOracle.moc"
