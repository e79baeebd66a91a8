// Saving and loading score files: the 10,000-object score, 100,000 objects,
// one curve of 1.2 million points and files nested 10,000 (cursors), 100,000
// and (with SV_BENCH_NESTED_300K set) 300,000 deep, 100,000 cursors whose
// trajectory is missing, one curve start tag of 100,000 attributes (refused
// unread) and small files whose document type would cost seconds or hundreds
// of megabytes if it were read (refused unread), each beside xmllint
// --noout on the same file where xmllint can read it. Hostile files in other
// encodings (UTF-16, UTF-7: refused unread), with many namespace
// declarations in scope and with long namespace URIs (4 MB of tags of 64
// attributes of one local name, under 64 URIs of 30,000 or 1,000 bytes,
// refused, or at the bound on their bytes), each beside a plain UTF-8 file
// of its size
// (plainFor/...). loadProcess is a process that only loads the file; its
// counter peakMiB is its peak memory.
//   bench_scorefile --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "SvBenchScore.h"
#include "SvCurve.h"
#include "SvCursor.h"
#include "SvParser.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <vector>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using SvBenchScore::generateScore;
using SvBenchScore::QuietStdout;

// SV_BENCH_DIR keeps the generated files there, to look at or load by hand.
struct BenchDir {
    QTemporaryDir temporary;
    QString path = qEnvironmentVariable("SV_BENCH_DIR");
    QString filePath(const QString &name) const
    {
        return path.isEmpty() ? temporary.filePath(name) : path + QLatin1Char('/') + name;
    }
};

BenchDir &benchDir()
{
    static BenchDir dir;
    return dir;
}

// The generated score, written once; every benchmark reads or writes it.
const QString &scoreFile()
{
    static const QString fileName = [] {
        const QString name = benchDir().filePath(QStringLiteral("bench.xml"));
        generateScore()->writeFile(name);
        return name;
    }();
    return fileName;
}

// 100,000 objects, 25,000 of each kind.
const QString &bigFile()
{
    static const QString fileName = [] {
        const QString name = benchDir().filePath(QStringLiteral("big.xml"));
        generateScore(25000)->writeFile(name);
        return name;
    }();
    return fileName;
}

// One line curve of 1.2 million points (about 55 MB).
const QString &longCurveFile()
{
    static const QString fileName = [] {
        const QString name = benchDir().filePath(QStringLiteral("curve.xml"));
        SvScore score(QStringLiteral("curve"), 0, 1000, 1000);
        QVector<SvPoint> points;
        points.reserve(1200000);
        for (int i = 0; i < 1200000; ++i)
            points.append(SvPoint{i, float(i) * 0.01f, float(i % 1000) * 0.5f, 0.0f});
        SvCurve *curve = score.addCurve(SvPoint{}, 0, 0, 0, 0, QStringLiteral("long"),
                                        SvColor{}, SvColor{}, points, int32_t(points.size()),
                                        0.0f, 10.0f, 1.0f, 0.0f, 20, QStringLiteral("localhost"),
                                        1979);
        curve->setDrawType(LinesDraw);
        score.writeFile(name);
        return name;
    }();
    return fileName;
}

bool writeText(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 10,000 cursor elements, each inside the one before, in one trajectory.
const QString &nestedCursorsFile()
{
    static const QString fileName = [] {
        const QString name = benchDir().filePath(QStringLiteral("nested-cursors.xml"));
        QByteArray text = "<SvScore>\n<SvTraject ID=\"0\" name=\"t\" active=\"1\">\n"
                          "<shape type=\"0\">\n</shape>\n";
        for (int i = 0; i < 10000; ++i)
            text += "<SvCursor ID=\"" + QByteArray::number(i) + "\" parentID=\"0\">\n";
        for (int i = 0; i < 10000; ++i)
            text += "</SvCursor>\n";
        text += "</SvTraject>\n</SvScore>\n";
        writeText(name, text);
        return name;
    }();
    return fileName;
}

// 100,000 cursors in one trajectory, each naming a trajectory the file lacks.
const QString &orphanCursorsFile()
{
    static const QString fileName = [] {
        const QString name = benchDir().filePath(QStringLiteral("orphans.xml"));
        QByteArray text = "<SvScore>\n<SvTraject ID=\"0\" name=\"t\" active=\"1\">\n"
                          "<shape type=\"0\">\n</shape>\n";
        for (int i = 0; i < 100000; ++i)
            text += "<SvCursor ID=\"" + QByteArray::number(i) + "\" parentID=\"9\"/>\n";
        text += "</SvTraject>\n</SvScore>\n";
        writeText(name, text);
        return name;
    }();
    return fileName;
}

// One curve whose start tag holds 100,000 attributes (about 1.1 MB).
const QString &wideTagFile()
{
    static const QString fileName = [] {
        const QString name = benchDir().filePath(QStringLiteral("wide-tag.xml"));
        QByteArray text = "<SvScore>\n\t<SvCurve ID=\"0\"";
        for (int i = 0; i < 100000; ++i)
            text += " a" + QByteArray::number(i) + "=\"1\"";
        text += ">\n\t</SvCurve>\n</SvScore>\n";
        writeText(name, text);
        return name;
    }();
    return fileName;
}

// Small files whose document type declares what would blow up in the reader.
QByteArray doctypeBytes(const QByteArray &kind)
{
    QByteArray subset;
    QByteArray body;
    if (kind == "entityTag100k") {
        // One entity holds a start tag of 100,000 attributes (about 1 MB).
        QByteArray tag = "<SvCurve ID='0'";
        for (int i = 0; i < 100000; ++i)
            tag += " a" + QByteArray::number(i) + "='1'";
        subset = "<!ENTITY t \"" + tag + "/>\">";
        body = "&t;";
    } else if (kind == "attlist50k") {
        // 50,000 attribute names declared for one element (1.1 MB).
        subset = "<!ATTLIST SvTrigger";
        for (int i = 0; i < 50000; ++i)
            subset += "\n a" + QByteArray::number(i) + " CDATA #IMPLIED";
        subset += ">";
        body = "<SvTrigger ID=\"0\"/>";
    } else if (kind == "defaults2000x10k") {
        // 2,000 defaulted attributes on each of 10,000 empty triggers (160 KB).
        subset = "<!ATTLIST SvTrigger";
        for (int i = 0; i < 2000; ++i)
            subset += " a" + QByteArray::number(i) + " CDATA '1'";
        subset += ">";
        body = QByteArray("<SvTrigger/>\n").repeated(10000);
    } else if (kind == "entityRefs50k") {
        // A 4,000-character entity referenced 50,000 times in a name (155 KB).
        subset = "<!ENTITY e '" + QByteArray(4000, 'n') + "'>";
        body = "<SvTrigger ID=\"0\" name=\"" + QByteArray("&e;").repeated(50000) + "\"/>";
    } else if (kind == "billionLaughs") {
        subset = "<!ENTITY l0 'lol'>";
        for (int i = 1; i < 10; ++i)
            subset += "\n<!ENTITY l" + QByteArray::number(i) + " '"
                      + ("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "'>";
        body = "<SvTrigger ID=\"0\" name=\"&l9;\"/>";
    }
    return "<!DOCTYPE SvScore [\n" + subset + "\n]>\n<SvScore>\n" + body + "\n</SvScore>\n";
}

template <const char *Kind>
const QString &doctypeFile()
{
    static const QString fileName = [] {
        const QString name = benchDir().filePath(QStringLiteral("doctype-%1.xml").arg(QLatin1String(Kind)));
        writeText(name, doctypeBytes(Kind));
        return name;
    }();
    return fileName;
}

constexpr char entityTag100k[] = "entityTag100k";
constexpr char attlist50k[] = "attlist50k";
constexpr char defaults2000x10k[] = "defaults2000x10k";
constexpr char entityRefs50k[] = "entityRefs50k";
constexpr char billionLaughs[] = "billionLaughs";

// UTF-7 with "<" and ">" in base 64, "+ADw-" and "+AD4-", the rest as it is:
// the markup the reader decodes never shows in the bytes.
QByteArray utf7(const QByteArray &ascii)
{
    QByteArray out;
    out.reserve(ascii.size() + ascii.size() / 4);
    for (const char c : ascii) {
        if (c == '<')
            out += "+ADw-";
        else if (c == '>')
            out += "+AD4-";
        else if (c == '+')
            out += "+-";
        else
            out += c;
    }
    return out;
}

QByteArray utf16(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// The hostile files of other encodings, at the sizes they were found at.
QByteArray encodedBytes(const QByteArray &kind)
{
    const QByteArray utf7Declaration = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n";
    const auto doctype = [](const QByteArray &subset, const QByteArray &body) {
        return "<!DOCTYPE SvScore [\n" + subset + "\n]>\n<SvScore>\n" + body + "\n</SvScore>\n";
    };
    // A 4,000-character entity referenced 300,000 times in a name.
    const QByteArray refs = doctype("<!ENTITY e '" + QByteArray(4000, 'n') + "'>",
                                    "<SvTrigger ID=\"0\" name=\"" + QByteArray("&e;").repeated(300000)
                                        + "\"/>");
    // 20,000 defaulted attributes on a curve's point.
    QByteArray defaults = "<!ATTLIST SvPoint";
    for (int i = 0; i < 20000; ++i)
        defaults += " a" + QByteArray::number(i) + " CDATA '1'";
    const QByteArray attlist = doctype(defaults + ">", "<SvCurve ID=\"0\"><SvPoint ID=\"0\"/></SvCurve>");
    // A start tag of 100,000 attributes, a value holding U+2200.
    QByteArray tag = "<SvScore>\n<SvCurve ID=\"0\" name=\"\xe2\x88\x80\"";
    for (int i = 0; i < 100000; ++i)
        tag += " a" + QByteArray::number(i) + "=\"1\"";
    tag += ">\n</SvCurve>\n</SvScore>\n";
    if (kind == "utf16EntityRefs300k")
        return utf16(QString::fromLatin1(refs));
    if (kind == "utf7EntityRefs300k")
        return utf7Declaration + utf7(refs);
    if (kind == "utf16Attlist20k")
        return utf16(QString::fromLatin1(attlist));
    if (kind == "utf16Attributes100k")
        return utf16(QString::fromUtf8(tag));
    if (kind == "utf7Attributes100k")
        return utf7Declaration + utf7(QByteArray(tag).replace("\xe2\x88\x80", "x"));
    return {};
}

// 62 elements each inside the one before, each declaring 256 prefixes, then
// 2,000 elements of 256 attributes that use the outermost ones (6.6 MB).
// In the plain twin the same names carry no prefix and nothing is declared;
// at the bound, 64 are declared in all and every attribute uses the first.
// The worst found at the bound: 64 on the root, then 75,000 elements of 16
// attributes that use the first (12 MB).
QByteArray namespaceBytes(const QByteArray &kind)
{
    const bool plain = kind.endsWith("Plain");
    if (kind.startsWith("namespacesShortTags")) {
        QByteArray text = "<SvScore";
        for (int j = 0; j < 64 && !plain; ++j)
            text += " xmlns:p" + QByteArray::number(j) + "=\"urn:" + QByteArray::number(j) + "\"";
        text += ">\n";
        for (int e = 0; e < 75000; ++e) {
            text += "<e";
            for (int j = 0; j < 16; ++j)
                text += (plain ? " pa" : " p0:a") + QByteArray::number(j) + "=\"1\"";
            text += "/>\n";
        }
        return text + "</SvScore>\n";
    }
    const bool atBound = kind.startsWith("namespacesAtBound");
    QByteArray text = "<SvScore>\n";
    for (int level = 0; level < 62; ++level) {
        text += "<a";
        const int declared = atBound ? (level == 0 ? 3 : 1) : 256;
        for (int j = 0; j < declared && !plain; ++j) {
            const QByteArray id = QByteArray::number(level) + "_" + QByteArray::number(j);
            text += " xmlns:" + (level == 0 ? "p" + QByteArray::number(j) : "q" + id) + "=\"urn:"
                    + id + "\"";
        }
        text += ">\n";
    }
    for (int e = 0; e < 2000; ++e) {
        text += "<e";
        for (int j = 0; j < 256; ++j) {
            const QByteArray prefix = plain ? "p" : atBound ? "p0:" : "p" + QByteArray::number(j) + ":";
            text += " " + prefix + "a" + QByteArray::number(j) + "=\"1\"";
        }
        text += "/>\n";
    }
    text += QByteArray("</a>\n").repeated(62) + "</SvScore>\n";
    return text;
}

// 64 prefixes bound to URIs alike but for their ends, then tags of 64
// attributes of one local name, one per prefix, to 4 MB: the reader compares
// the URIs of every two of them in full. At the bound the prefixes are one
// letter or two, so that the tags are as short as they can be.
QByteArray namespaceUriBytes(const QByteArray &kind)
{
    const bool atBound = kind.endsWith("AtBound");
    const int uri = atBound ? SvParser::maxNamespaceBytes / 64 : kind.mid(13).toInt();
    QList<QByteArray> prefixes;
    for (char c = 'a'; c <= 'z' && atBound; ++c)
        prefixes << QByteArray(1, c) << QByteArray(1, char(c - 'a' + 'A'));
    for (int i = 0; prefixes.size() < 64; ++i)
        prefixes << "p" + QByteArray::number(i, atBound ? 36 : 10);
    QByteArray text = "<SvScore";
    QByteArray tag = "<g";
    for (int i = 0; i < 64; ++i) {
        const QByteArray end = QByteArray::number(i);
        text += " xmlns:" + prefixes[i] + "=\"" + QByteArray(uri - end.size(), 'u') + end + '"';
        tag += " " + prefixes[i] + ":a=\"1\"";
    }
    text += ">\n";
    tag += "/>\n";
    const qsizetype size = 4 << 20;
    text += tag.repeated((size - text.size() - 11) / tag.size());
    return text + "</SvScore>\n";
}

template <const char *Kind>
const QString &encodedFile()
{
    static const QString fileName = [] {
        const QString name = benchDir().filePath(QStringLiteral("%1.xml").arg(QLatin1String(Kind)));
        const QByteArray kind(Kind);
        writeText(name, kind.startsWith("namespaceUris") ? namespaceUriBytes(kind)
                        : kind.startsWith("namespaces")  ? namespaceBytes(kind)
                                                         : encodedBytes(kind));
        return name;
    }();
    return fileName;
}

// A plain UTF-8 score of triggers, as large as that file.
template <const char *Kind>
const QString &plainFor()
{
    static const QString fileName = [] {
        const QString name = benchDir().filePath(QStringLiteral("plain-for-%1.xml").arg(QLatin1String(Kind)));
        const qint64 size = QFile(encodedFile<Kind>()).size();
        QByteArray text = "<SvScore>\n";
        for (int i = 0; text.size() + 11 < size; ++i)
            text += "\t<SvTrigger ID=\"" + QByteArray::number(i) + "\" name=\"trigger "
                    + QByteArray::number(i) + "\"/>\n";
        writeText(name, text + "</SvScore>\n");
        return name;
    }();
    return fileName;
}

constexpr char utf16EntityRefs300k[] = "utf16EntityRefs300k";
constexpr char utf7EntityRefs300k[] = "utf7EntityRefs300k";
constexpr char utf16Attlist20k[] = "utf16Attlist20k";
constexpr char utf16Attributes100k[] = "utf16Attributes100k";
constexpr char utf7Attributes100k[] = "utf7Attributes100k";
constexpr char namespaces62x256[] = "namespaces62x256";
constexpr char namespaces62x256Plain[] = "namespaces62x256Plain";
constexpr char namespacesAtBound[] = "namespacesAtBound";
constexpr char namespacesAtBoundPlain[] = "namespacesAtBoundPlain";
constexpr char namespacesShortTags[] = "namespacesShortTags";
constexpr char namespacesShortTagsPlain[] = "namespacesShortTagsPlain";
constexpr char namespaceUris30000[] = "namespaceUris30000";
constexpr char namespaceUris1000[] = "namespaceUris1000";
constexpr char namespaceUrisAtBound[] = "namespaceUrisAtBound";

// depth elements of one name, each inside the one before.
QString nestedFile(int depth)
{
    const QString name = benchDir().filePath(QStringLiteral("nested-%1.xml").arg(depth));
    if (!QFile::exists(name))
        writeText(name, "<SvScore>\n" + QByteArray("<a>\n").repeated(depth - 1)
                            + QByteArray("</a>\n").repeated(depth - 1) + "</SvScore>\n");
    return name;
}

void saveScore(benchmark::State &state)
{
    const auto score = generateScore();
    const QString name = benchDir().filePath(QStringLiteral("saved.xml"));
    for (auto _ : state) {
        if (!score->writeFile(name))
            state.SkipWithError("save failed");
    }
}

void load(benchmark::State &state, const QString &name)
{
    QuietStdout quiet;
    for (auto _ : state) {
        SvScore score(name);
        benchmark::DoNotOptimize(score.env().nbCurves);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(name).size());
}

// Runs a program to its end under /usr/bin/time; its peak resident memory in
// MiB, or -1. Not from wait4: a child spawned from this large process starts
// with this process's high-water mark, and time's own child does not.
double runChild(const char *tool, const QByteArray &file, bool mustSucceed)
{
    static const QByteArray report = benchDir().filePath(QStringLiteral("time.txt")).toLocal8Bit();
    std::vector<const char *> argv{"/usr/bin/time", "-f", "%M", "-o", report.constData(), tool};
    if (QByteArray(tool) == "xmllint")
        argv.push_back("--noout");
    argv.push_back(file.constData());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    const bool ran = posix_spawn(&pid, argv[0], &actions, nullptr,
                                 const_cast<char *const *>(argv.data()), environ)
                         == 0
                     && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    posix_spawn_file_actions_destroy(&actions);
    if (!ran || (mustSucceed && WEXITSTATUS(status) != 0))
        return -1.0;
    QFile result(QString::fromLocal8Bit(report));
    if (!result.open(QIODevice::ReadOnly))
        return -1.0;
    // The last line: time reports a child's failure on a line of its own.
    const QList<QByteArray> lines = result.readAll().trimmed().split('\n');
    return lines.last().toDouble() / 1024.0;
}

// The same file through libxml2's command-line checker, as a yardstick.
void xmllintNoout(benchmark::State &state, const QString &name)
{
    const QByteArray file = name.toLocal8Bit();
    double peak = 0.0;
    for (auto _ : state) {
        peak = runChild("xmllint", file, true);
        if (peak < 0) {
            state.SkipWithError("xmllint --noout failed or is not installed");
            break;
        }
    }
    state.counters["peakMiB"] = peak;
}

// A process that only loads the file (loadscore), for its peak memory.
void loadProcess(benchmark::State &state, const QString &name, bool mustLoad)
{
    const QByteArray file = name.toLocal8Bit();
    // SV_LOADSCORE picks another build of the loader, to compare two.
    const QByteArray tool = qEnvironmentVariableIsSet("SV_LOADSCORE")
                                ? qgetenv("SV_LOADSCORE")
                                : QByteArray(SV_LOADSCORE);
    double peak = 0.0;
    for (auto _ : state) {
        peak = runChild(tool.constData(), file, mustLoad);
        if (peak < 0) {
            state.SkipWithError("loadscore failed");
            break;
        }
    }
    state.counters["peakMiB"] = peak;
    state.counters["fileMiB"] = double(QFile(name).size()) / (1024.0 * 1024.0);
}

void registerFile(const char *label, const QString &(*file)(), bool flat, int iterations)
{
    const auto once = [iterations](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (iterations > 0)
            b->Iterations(iterations);
    };
    once(benchmark::RegisterBenchmark((std::string("load/") + label).c_str(),
                                      [file](benchmark::State &s) { load(s, file()); }));
    if (flat)
        once(benchmark::RegisterBenchmark((std::string("xmllint/") + label).c_str(),
                                          [file](benchmark::State &s) { xmllintNoout(s, file()); }));
    once(benchmark::RegisterBenchmark((std::string("loadProcess/") + label).c_str(),
                                      [file, flat](benchmark::State &s) {
                                          loadProcess(s, file(), flat);
                                      }));
}

const QString &nested100k()
{
    static const QString name = nestedFile(100000);
    return name;
}

const QString &nested300k()
{
    static const QString name = nestedFile(300000);
    return name;
}

} // namespace

BENCHMARK(saveScore)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The heavy files run once per repetition: ask for several with
    // --benchmark_repetitions and read the medians.
    registerFile("score10k", scoreFile, true, 0);
    registerFile("score100k", bigFile, true, 1);
    registerFile("curve1.2M", longCurveFile, true, 1);
    registerFile("nestedCursors10k", nestedCursorsFile, false, 1);
    registerFile("orphanCursors100k", orphanCursorsFile, true, 1);
    registerFile("nested100k", nested100k, false, 1);
    registerFile("attributes100k", wideTagFile, false, 1);
    registerFile("doctypeEntityTag100k", doctypeFile<entityTag100k>, false, 1);
    registerFile("doctypeAttlist50k", doctypeFile<attlist50k>, false, 1);
    registerFile("doctypeDefaults2000x10k", doctypeFile<defaults2000x10k>, false, 1);
    registerFile("doctypeEntityRefs50k", doctypeFile<entityRefs50k>, false, 1);
    registerFile("doctypeBillionLaughs", doctypeFile<billionLaughs>, false, 1);
    registerFile("utf16EntityRefs300k", encodedFile<utf16EntityRefs300k>, false, 1);
    registerFile("plainFor/utf16EntityRefs300k", plainFor<utf16EntityRefs300k>, false, 1);
    registerFile("utf7EntityRefs300k", encodedFile<utf7EntityRefs300k>, false, 1);
    registerFile("plainFor/utf7EntityRefs300k", plainFor<utf7EntityRefs300k>, false, 1);
    registerFile("utf16Attlist20k", encodedFile<utf16Attlist20k>, false, 1);
    registerFile("plainFor/utf16Attlist20k", plainFor<utf16Attlist20k>, false, 1);
    registerFile("utf16Attributes100k", encodedFile<utf16Attributes100k>, false, 1);
    registerFile("plainFor/utf16Attributes100k", plainFor<utf16Attributes100k>, false, 1);
    registerFile("utf7Attributes100k", encodedFile<utf7Attributes100k>, false, 1);
    registerFile("plainFor/utf7Attributes100k", plainFor<utf7Attributes100k>, false, 1);
    registerFile("namespaces62x256", encodedFile<namespaces62x256>, false, 1);
    registerFile("namespaces62x256Plain", encodedFile<namespaces62x256Plain>, false, 1);
    registerFile("namespacesAtBound", encodedFile<namespacesAtBound>, false, 1);
    registerFile("namespacesAtBoundPlain", encodedFile<namespacesAtBoundPlain>, false, 1);
    registerFile("namespacesShortTags", encodedFile<namespacesShortTags>, false, 1);
    registerFile("namespacesShortTagsPlain", encodedFile<namespacesShortTagsPlain>, false, 1);
    registerFile("namespaceUris30000", encodedFile<namespaceUris30000>, false, 1);
    registerFile("namespaceUris1000", encodedFile<namespaceUris1000>, false, 1);
    registerFile("namespaceUrisAtBound", encodedFile<namespaceUrisAtBound>, false, 1);
    registerFile("plainFor/namespaceUrisAtBound", plainFor<namespaceUrisAtBound>, false, 1);
    if (qEnvironmentVariableIsSet("SV_BENCH_NESTED_300K"))
        registerFile("nested300k", nested300k, false, 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
