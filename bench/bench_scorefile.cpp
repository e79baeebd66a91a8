#include "SvCurve.h"
#include "SvCursor.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int perKind = 2500;
constexpr int pointsPerCurve = 20;

SvColor color(int r, int g, int b)
{
    return SvColor{0, QColor(r, g, b, 255)};
}

// 10,000 objects: 2,500 of each kind, curves of 20 points, half of them
// splines; every trajectory carries one cursor.
std::unique_ptr<SvScore> generateScore()
{
    auto score = std::make_unique<SvScore>(QStringLiteral("bench"), 1, 1000, 500);
    for (int i = 0; i < perKind; ++i) {
        const float x = float(i % 100) * 10.0f;
        const float y = float(i / 100) * 20.0f;

        QVector<SvPoint> points;
        for (int p = 0; p < pointsPerCurve; ++p)
            points.append(SvPoint{p, float(p) * 0.5f, float((p * 7 + i) % 11), 0.0f});
        SvCurve *curve = score->addCurve(SvPoint{0, x, y, 0.0f}, i, i, i % 7, i % 3,
                                         QStringLiteral("curve %1").arg(i), color(0, 200, 0),
                                         color(255, 255, 0), points, pointsPerCurve, 0.0f, 10.0f,
                                         1.0f, 0.0f, 20, QStringLiteral("localhost"), 1979);
        curve->setDrawType(i % 2 ? SplinesDraw : LinesDraw);

        SvTraject *traject = nullptr;
        if (i % 2) {
            traject = score->addTraject(SvPoint{0, x, y, 0.0f}, i, i, 0, i % 3,
                                        QStringLiteral("circle %1").arg(i), color(255, 0, 0),
                                        CircleShape);
            traject->setCircle(SvCircle{3.0f, SvPoint{0, x, y, 0.0f}});
        } else {
            traject = score->addTraject(SvPoint{0, x, y, 0.0f}, i, i, 0, i % 3,
                                        QStringLiteral("line %1").arg(i), color(255, 0, 0),
                                        LineShape);
            traject->setLine(SvPoint{0, x, y, 0.0f}, SvPoint{0, x + 8.0f, y + 3.0f, 0.0f});
            traject->setOrientation(FreeOrientation);
        }
        traject->updateBounds(traject->position(), 1.0f);

        score->addCursor(SvPoint{0, x, y, 0.0f}, i, i, traject, 0, i % 3,
                         QStringLiteral("cursor %1").arg(i), color(0, 0, 255), i % 3 != 0,
                         i % 3, 1.0f, 0.0f, traject->length());

        score->addTrigger(SvPoint{0, x + 5.0f, y + 1.0f, 0.0f}, i, i, 0, i % 3,
                          QStringLiteral("trigger %1").arg(i), color(255, 255, 255),
                          QStringLiteral("localhost"), 1979, i);
    }
    score->updateNextIDs();
    return score;
}

QTemporaryDir &benchDir()
{
    static QTemporaryDir dir;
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

// Loading prints its version line on every run; it goes to /dev/null while
// the benchmark loop runs so the report stays readable.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        if (FILE *null = std::fopen("/dev/null", "w")) {
            ::dup2(::fileno(null), STDOUT_FILENO);
            std::fclose(null);
        }
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved = -1;
};

void saveScore(benchmark::State &state)
{
    const auto score = generateScore();
    const QString name = benchDir().filePath(QStringLiteral("saved.xml"));
    for (auto _ : state) {
        if (!score->writeFile(name))
            state.SkipWithError("save failed");
    }
}

void loadScore(benchmark::State &state)
{
    const QString name = scoreFile();
    QuietStdout quiet;
    for (auto _ : state) {
        SvScore score(name);
        benchmark::DoNotOptimize(score.env().nbCurves);
    }
}

// The same file through libxml2's command-line checker, as a yardstick.
void xmllintNoout(benchmark::State &state)
{
    const QByteArray file = scoreFile().toLocal8Bit();
    char tool[] = "xmllint";
    char option[] = "--noout";
    char *argv[] = {tool, option, const_cast<char *>(file.constData()), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, tool, nullptr, nullptr, argv, environ) != 0
            || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("xmllint --noout failed or is not installed");
            break;
        }
    }
}

} // namespace

BENCHMARK(saveScore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(loadScore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(xmllintNoout)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
