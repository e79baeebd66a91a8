#include "SvBenchScore.h"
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

using SvBenchScore::generateScore;
using SvBenchScore::QuietStdout;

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
