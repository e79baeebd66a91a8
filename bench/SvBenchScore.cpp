/*
 * Builds synthetic scores for the benchmarks and can silence standard output meanwhile. Both
 * generators fill a fresh score in plain loops, and positions, ids, values and draw types are
 * computed from the loop indices without random numbers, so runs measure the same data. A
 * trajectory gets its shape and bounds before its cursor is added, because the cursor is given the
 * trajectory's length. Next ids are updated last, once the objects stand in the score under
 * explicit ids, and the caller then owns the result.
 */
#include "SvBenchScore.h"

#include "SvCurve.h"
#include "SvCursor.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace SvBenchScore {

namespace {

constexpr int pointsPerCurve = 20;

SvColor color(int r, int g, int b)
{
    return SvColor{0, QColor(r, g, b, 255)};
}

} // namespace

// Objects stand on a grid of 100 columns 10 apart, with rows 20 apart: i = 250 lands at x = 500, y
// = 40. The default count fills 25 rows, down to y = 480. Ids start from 0 for each kind.
std::unique_ptr<SvScore> generateScore(int count, bool allSplines)
{
    auto score = std::make_unique<SvScore>(QStringLiteral("bench"), 1, 1000, 500);
    for (int i = 0; i < count; ++i) {
        const float x = float(i % 100) * 10.0f;
        const float y = float(i / 100) * 20.0f;

        // Heights stay within 0 to 10, the range given to addCurve: with i = 5, point 3 gets (21 +
        // 5) % 11 = 4.
        QVector<SvPoint> points;
        for (int p = 0; p < pointsPerCurve; ++p)
            points.append(SvPoint{p, float(p) * 0.5f, float((p * 7 + i) % 11), 0.0f});
        SvCurve *curve = score->addCurve(SvPoint{0, x, y, 0.0f}, i, i, i % 7, i % 3,
                                         QStringLiteral("curve %1").arg(i), color(0, 200, 0),
                                         color(255, 255, 0), points, pointsPerCurve, 0.0f, 10.0f,
                                         1.0f, 0.0f, 20, QStringLiteral("localhost"), 1979);
        curve->setDrawType(allSplines || i % 2 ? SplinesDraw : LinesDraw);
        if (allSplines)
            continue;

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
            // The ends differ in both x and y, so this line is slanted and takes the free
            // orientation, unlike the level lines of generatePieceScore.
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
// The parameter pointsPerCurve hides the constant of the same name above, so the caller decides
// the length. A count of zero just skips the loop of that kind.
std::unique_ptr<SvScore> generatePieceScore(int curves, int pointsPerCurve, int cursors,
                                            int triggers)
{
    auto score = std::make_unique<SvScore>(QStringLiteral("piece"), 1, 1000, 500);
    for (int i = 0; i < curves; ++i) {
        const float x = float(i % 20) * 50.0f;
        const float y = float(i / 20) * 10.0f;
        QVector<SvPoint> points;
        points.reserve(pointsPerCurve);
        // A slow wave: each spline segment spans less than a unit, as in
        // a hand-drawn curve, and has shape everywhere.
        for (int p = 0; p < pointsPerCurve; ++p) {
            // The sine keeps values between 1 and 9, and neighbouring points differ by at most 4 *
            // 0.1 = 0.4. The term in i shifts the phase from curve to curve.
            const float value = 5.0f + 4.0f * std::sin(float(p) * 0.1f + float(i) * 0.7f);
            points.append(SvPoint{p, float(p) * 0.1f, value, 0.0f});
        }
        SvCurve *curve = score->addCurve(SvPoint{0, x, y, 0.0f}, i, i, i % 7, i % 3,
                                         QStringLiteral("curve %1").arg(i), color(0, 200, 0),
                                         color(255, 255, 0), points, pointsPerCurve, 0.0f, 10.0f,
                                         1.0f, 0.0f, 20, QStringLiteral("localhost"), 1979);
        curve->setDrawType(i % 2 ? SplinesDraw : LinesDraw);
    }
    for (int i = 0; i < cursors; ++i) {
        const float x = float(i % 20) * 50.0f;
        const float y = float(i / 20) * 30.0f;
        SvTraject *traject = score->addTraject(SvPoint{0, x, y, 0.0f}, i, i, 0, i % 3,
                                               QStringLiteral("line %1").arg(i), color(255, 0, 0),
                                               LineShape);
        traject->setLine(SvPoint{0, x, y, 0.0f}, SvPoint{0, x + 40.0f, y, 0.0f});
        traject->setOrientation(HorizontalOrientation);
        traject->updateBounds(traject->position(), 1.0f);
        score->addCursor(SvPoint{0, x, y, 0.0f}, i, i, traject, 0, i % 3,
                         QStringLiteral("cursor %1").arg(i), color(0, 0, 255), i % 2 == 0, i % 3,
                         1.0f, 0.0f, traject->length());
    }
    for (int i = 0; i < triggers; ++i) {
        // Rows hold 1,000 triggers and lie 50 apart: i = 2345 lands at (345.5, 100.5). The
        // remainder by 500 wraps the eleventh row onto the first, so i = 10000 stands where i = 0
        // does.
        const SvPoint p{0, float(i % 1000) + 0.5f, float((i / 1000) * 50 % 500) + 0.5f, 0.0f};
        score->addTrigger(p, i, i, 0, i % 3, QStringLiteral("trigger %1").arg(i),
                          color(255, 255, 255), QStringLiteral("localhost"), 1979, i);
    }
    score->updateNextIDs();
    return score;
}

QuietStdout::QuietStdout()
{
    // Text still buffered belongs to the real output and must leave before the descriptor is
    // redirected.
    std::fflush(stdout);
    m_saved = ::dup(STDOUT_FILENO);
    if (FILE *null = std::fopen("/dev/null", "w")) {
        ::dup2(::fileno(null), STDOUT_FILENO);
        // Descriptor 1 is a duplicate by now, so closing the stream leaves the redirection in
        // place.
        std::fclose(null);
    }
}

QuietStdout::~QuietStdout()
{
    // Flushed before the restore, or text printed meanwhile would surface on the real output.
    std::fflush(stdout);
    ::dup2(m_saved, STDOUT_FILENO);
    ::close(m_saved);
}

} // namespace SvBenchScore
