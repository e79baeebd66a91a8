#include "SvCurve.h"
#include "SvCurveVertices.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Shape = std::function<SvPoint(int)>;

std::unique_ptr<SvCurve> curveOf(int count, const Shape &shape, int32_t drawType)
{
    QVector<SvPoint> points;
    for (int i = 0; i < count; ++i) {
        SvPoint p = shape(i);
        p.ID = i;
        points.append(p);
    }
    auto c = std::make_unique<SvCurve>(1, 1, 0, 0, QStringLiteral("c"), true, SvPoint{0, 2.0f, 3.0f, 0.0f},
                                       SvColor{}, points, count, SvColor{}, false, QString(), QString(), 0.0f,
                                       10.0f, 1.0f, 0.0f, 50, QString(), 0);
    c->setDrawType(drawType);
    c->updateBounds(c->position(), 0.1f);
    return c;
}

// The strip drawn without leaving anything out, repeats dropped.
std::vector<SvVertex> fullStrip(const SvCurve &c)
{
    std::vector<SvVertex> raw;
    if (c.drawType() == SplinesDraw) {
        c.spline()->drawOpen(raw);
    } else {
        const SvPoint p = c.position();
        const float m = c.realMin();
        const float r = std::fabs(c.realMax() - m);
        for (const SvPoint &pt : c.points())
            raw.push_back({p.x + pt.x, (pt.y - m - r / 2.0f) * c.scale() + p.y, p.z});
    }
    raw.erase(std::unique(raw.begin(), raw.end()), raw.end());
    return raw;
}

double toSegment(const SvVertex &p, const SvVertex &a, const SvVertex &b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double px = double(p.x) - a.x, py = double(p.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0.0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * dx, py - t * dy);
}

double toPolyline(const SvVertex &p, const std::vector<SvVertex> &line)
{
    double best = line.size() == 1 ? toSegment(p, line[0], line[0]) : HUGE_VAL;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, toSegment(p, line[i], line[i + 1]));
    return best;
}

// Douglas-Peucker as the strips were always simplified: what a curve of
// ordinary size must still keep, vertex for vertex, so that it draws the
// same pixels.
std::vector<SvVertex> classic(std::vector<SvVertex> v, double tolerance)
{
    if (v.size() < 3)
        return v;
    std::vector<char> keep(v.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> stack{{0, v.size() - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        double worst = -1.0;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double d = toSegment(v[i], v[a], v[b]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        if (worst > tolerance) {
            keep[at] = 1;
            stack.emplace_back(a, at);
            stack.emplace_back(at, b);
        }
    }
    std::vector<SvVertex> kept;
    for (size_t i = 0; i < v.size(); ++i) {
        if (keep[i])
            kept.push_back(v[i]);
    }
    return kept;
}

SvPoint at(double x, double y)
{
    return SvPoint{0, float(x), float(y), 0.0f};
}

// Twice the chords that 5 + 5 sin x needs from 0 to x1 within the tolerance
// (the sagitta of a chord of length L is L^2 curvature / 8), and the ends.
int sineChords(double x1, double tolerance)
{
    const int n = 100000;
    const double dx = x1 / n;
    double chords = 0.0;
    for (int k = 0; k < n; ++k) {
        const double x = (k + 0.5) * dx;
        const double slope = 5.0 * std::cos(x);
        const double stretch = std::sqrt(1.0 + slope * slope);
        const double curvature = 5.0 * std::fabs(std::sin(x)) / (stretch * stretch * stretch);
        chords += std::sqrt(curvature / (8.0 * tolerance)) * stretch * dx;
    }
    return 2 * int(std::ceil(chords)) + 2;
}

} // namespace

class tst_SvCurveVertices : public QObject
{
    Q_OBJECT

private slots:
    void withinTolerance_data();
    void withinTolerance();
    void sawtoothInLinearTime();
    void smallCurvesKeepWhatTheyAlwaysKept_data();
    void smallCurvesKeepWhatTheyAlwaysKept();
    void rebuiltStripsHoldOnlyTheirVertices();
};

Q_DECLARE_METATYPE(Shape)

void tst_SvCurveVertices::withinTolerance_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("drawType");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<int>("mostKept");

    const Shape sawtooth = [](int i) { return at(i * 0.001, (7 * i) % 10); };
    const Shape sparseSawtooth = [](int i) { return at(i * 0.5, (7 * i) % 10); };
    const Shape sine = [](int i) { return at(i * 0.01, 5.0 + 5.0 * std::sin(i * 0.01)); };
    // Lone points far above and below a flat line.
    const Shape spikes = [](int i) { return at(i * 0.01, i % 97 == 0 ? 10.0 : i % 89 == 0 ? -4.0 : 2.0); };
    // Runs of one point, and returns to points already passed.
    const Shape duplicates = [](int i) { return at((i / 5) * 0.02, (i / 5) % 7 == 3 ? 9.0 : 4.0); };
    // Several points at one x going up and down: they fall behind an
    // anchor and beyond a segment's end along the same line.
    const Shape upAndDown = [](int i) { return at((i / 6) * 0.3, (i * 37) % 11); };
    const Shape straight = [](int i) { return at(i * 0.003, 0.25 + i * 0.002); };

    // Each row's bound is what its shape needs, with a margin, well under
    // what keeping every vertex of the full strip gives.

    // 3 units wide: about two vertices for each tolerance-wide slab, at most three.
    QTest::newRow("sawtooth, dense") << sawtooth << 3000 << int(LinesDraw) << 0.05f << 3 * 60 + 2;
    // Finer than the teeth: of each ten points (heights 0 7 4 1 8 5 2 9 6 3)
    // four lie inside a straight run and go, six corners stay.
    QTest::newRow("sawtooth, dense, fine") << sawtooth << 3000 << int(LinesDraw) << 0.0004f << 1800 + 10;
    QTest::newRow("sawtooth, sparse") << sparseSawtooth << 2000 << int(LinesDraw) << 0.05f << 1200 + 10;
    // A smooth curve needs chords of length sqrt(8 tolerance / curvature);
    // twice the chords that take, over the whole curve.
    QTest::newRow("sine") << sine << 3000 << int(LinesDraw) << 0.002f << sineChords(29.99, 0.002);
    QTest::newRow("sine, coarse") << sine << 3000 << int(LinesDraw) << 0.3f << sineChords(29.99, 0.3);
    QTest::newRow("sine, splines") << sine << 400 << int(SplinesDraw) << 0.01f << sineChords(3.99, 0.01);
    // Three vertices a spike: 31 spikes up (every 97th point), 33 down (every 89th).
    QTest::newRow("spikes") << spikes << 3000 << int(LinesDraw) << 0.05f << 3 * 64 + 2;
    // 600 distinct points, one in seven a spike of three vertices.
    QTest::newRow("duplicates") << duplicates << 3000 << int(LinesDraw) << 0.01f << 3 * 86 + 10;
    // Of the six heights at one x the path turns at four (37 i mod 11: 0 4 8 1 5 9).
    QTest::newRow("up and down at one x") << upAndDown << 3000 << int(LinesDraw) << 0.05f << 4 * 500 + 10;
    // The spline bends once between two points, so about one vertex a point.
    QTest::newRow("up and down, splines") << upAndDown << 300 << int(SplinesDraw) << 0.05f << 2 * 300;
    QTest::newRow("straight line") << straight << 3000 << int(LinesDraw) << 0.01f << 2;
}

// Every vertex of the full strip lies within the tolerance of the kept one,
// which keeps the ends and only vertices of the full strip, in order.
void tst_SvCurveVertices::withinTolerance()
{
    QFETCH(Shape, shape);
    QFETCH(int, count);
    QFETCH(int, drawType);
    QFETCH(float, tolerance);
    QFETCH(int, mostKept);

    const auto curve = curveOf(count, shape, drawType);
    const std::vector<SvVertex> full = fullStrip(*curve);
    SvCurveVertices vertices;
    const std::vector<SvVertex> &kept = vertices.strip(*curve, 0, tolerance).vertices;
    QVERIFY(kept.size() >= 2);
    QVERIFY(kept.size() <= size_t(mostKept));
    // Nothing held beyond the vertices kept.
    QCOMPARE(kept.capacity(), kept.size());
    QVERIFY(kept.front() == full.front());
    QVERIFY(kept.back() == full.back());
    size_t k = 0;
    for (const SvVertex &v : full) {
        if (k < kept.size() && v == kept[k])
            ++k;
    }
    QCOMPARE(k, kept.size());

    double worst = 0.0;
    for (const SvVertex &v : full)
        worst = std::max(worst, toPolyline(v, kept));
    QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("%1 away, %2 of %3 kept")
                                                .arg(worst)
                                                .arg(kept.size())
                                                .arg(full.size())));
}

// A sawtooth of 200,000 points at the least point spacing, simplified as a
// view the width of the score draws it, in time proportional to its points
// (about 40 s when the time grew with their square; limit generous for
// instrumented builds).
void tst_SvCurveVertices::sawtoothInLinearTime()
{
    const auto curve = curveOf(200000, [](int i) { return at(i * 0.001, (7 * i) % 10); }, LinesDraw);
    SvCurveVertices vertices;
    QElapsedTimer timer;
    timer.start();
    const SvCurveVertices::Strip &strip = vertices.strip(*curve, 0, 0.05f);
    const qint64 ms = timer.elapsed();
    QVERIFY2(ms < 5000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    // Far fewer vertices than points: about four per pixel column.
    QVERIFY2(strip.vertices.size() < 20000, qPrintable(QString::number(strip.vertices.size())));
}

void tst_SvCurveVertices::smallCurvesKeepWhatTheyAlwaysKept_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("drawType");
    QTest::addColumn<float>("tolerance");

    const Shape sawtooth = [](int i) { return at(i * 0.001, (7 * i) % 10); };
    const Shape sine = [](int i) { return at(i * 0.01, 5.0 + 5.0 * std::sin(i * 0.01)); };
    const Shape spikes = [](int i) { return at(i * 0.01, i % 97 == 0 ? 10.0 : i % 89 == 0 ? -4.0 : 2.0); };
    const Shape noisy = [](int i) { return at(i * 0.2, (i * 7919) % 13 * 0.37); };
    QTest::newRow("sawtooth of 600") << sawtooth << 600 << int(LinesDraw) << 0.05f;
    QTest::newRow("sine") << sine << 3000 << int(LinesDraw) << 0.002f;
    QTest::newRow("sine, splines") << sine << 200 << int(SplinesDraw) << 0.01f;
    QTest::newRow("spikes") << spikes << 3000 << int(LinesDraw) << 0.05f;
    QTest::newRow("20 noisy points") << noisy << 20 << int(LinesDraw) << 0.1f;
    QTest::newRow("20 noisy points, splines") << noisy << 20 << int(SplinesDraw) << 0.02f;
}

void tst_SvCurveVertices::smallCurvesKeepWhatTheyAlwaysKept()
{
    QFETCH(Shape, shape);
    QFETCH(int, count);
    QFETCH(int, drawType);
    QFETCH(float, tolerance);

    const auto curve = curveOf(count, shape, drawType);
    const std::vector<SvVertex> expected = classic(fullStrip(*curve), tolerance);
    SvCurveVertices vertices;
    const std::vector<SvVertex> &kept = vertices.strip(*curve, 0, tolerance).vertices;
    QCOMPARE(kept.size(), expected.size());
    QVERIFY(kept == expected);
}

// A strip rebuilt for another zoom band, or after its curve changed, holds
// no more than its own vertices, whatever the one before held; the full
// strip of a spline, repeats dropped, none either.
void tst_SvCurveVertices::rebuiltStripsHoldOnlyTheirVertices()
{
    const auto curve = curveOf(400, [](int i) { return at(i * 0.1, 5.0 + 4.0 * std::sin(i * 0.1)); },
                               SplinesDraw);
    SvCurveVertices vertices;
    const std::vector<SvVertex> &full = vertices.strip(*curve, 0, 0.0f).vertices;
    QVERIFY(full == fullStrip(*curve));
    QCOMPARE(full.capacity(), full.size());
    const size_t fullSize = full.size();

    const std::vector<SvVertex> &coarse = vertices.strip(*curve, 1, 0.05f).vertices;
    QVERIFY(coarse.size() * 10 < fullSize);
    QCOMPARE(coarse.capacity(), coarse.size());

    curve->setDrawType(LinesDraw);
    const std::vector<SvVertex> &lines = vertices.strip(*curve, 1, 0.05f).vertices;
    QVERIFY(lines.size() < 400);
    QCOMPARE(lines.capacity(), lines.size());
    QCOMPARE(vertices.rebuilds(), int64_t(3));
}

QTEST_APPLESS_MAIN(tst_SvCurveVertices)
#include "tst_SvCurveVertices.moc"
