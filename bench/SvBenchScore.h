#pragma once

#include <memory>

class SvScore;

namespace SvBenchScore {

// Objects per kind of the large benchmark score.
constexpr int perKind = 2500;

// count objects of each kind (10,000 in all by default): curves of 20 points,
// half of them splines (all of them with allSplines, and then nothing else);
// every trajectory carries one cursor.
std::unique_ptr<SvScore> generateScore(int count = perKind, bool allSplines = false);

// A score shaped like a long piece: curves of pointsPerCurve points, every
// other one a spline, each cursor on a trajectory of its own, and triggers.
std::unique_ptr<SvScore> generatePieceScore(int curves, int pointsPerCurve, int cursors,
                                            int triggers);

// Sends stdout to /dev/null while it lives: loading prints a version line on
// every run, which would bury the report.
class QuietStdout
{
public:
    QuietStdout();
    ~QuietStdout();
    QuietStdout(const QuietStdout &) = delete;
    QuietStdout &operator=(const QuietStdout &) = delete;

private:
    int m_saved = -1;
};

} // namespace SvBenchScore
