/*
 * Checks a spline laid through a list of points: the mapping of values to heights, the tangents
 * and chord ratios, the drawn vertices, and the reading of values along x. The tests get their
 * splines from computed(), which runs computeOpen() before anything is read. Reads share a walk
 * position inside the spline that moves forward until rewind(), so the order of valueAt() calls
 * decides the results. ReferenceWalk repeats that walk sample by sample from the spline's points
 * and segments, and the fast walk tests demand the same bits from both. Where floats must match
 * exactly, the tests use == or bit patterns, since QCOMPARE accepts nearly equal floats.
 */
#include "SvSpline.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

// The first field of SvPoint is an ID, which is 0 for the points made here; the coordinates follow
// it.
SvPoint pt(float x, float y, float z = 0.0f)
{
    return SvPoint{0, x, y, z};
}

// Runs computeOpen() before handing the spline out, so tangents, ratios and segments are there
// when a test reads them. The caller owns the result: the tests hold it in owner and work through
// a reference, which is valid only while owner lives.
std::unique_ptr<SvSpline> computed(SvPoint position, const QVector<SvPoint> &points, float min,
                                   float max, float scale)
{
    auto spline = std::make_unique<SvSpline>(position, points, min, max, scale);
    spline->computeOpen();
    return spline;
}

// An empty list counts as finite, so a caller that expects vertices has to check for them
// separately, as zeroLengthChord() does.
bool allFinite(const std::vector<SvVertex> &vertices)
{
    for (const SvVertex &v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return false;
    }
    return true;
}

// One sample per iteration, stopping at the last sample of the last segment:
// the walk the spline's segment-skipping walk must reproduce bit for bit.
class ReferenceWalk
{
public:
    // Keeps a reference, so the spline must outlive the walk. It needs at least two points,
    // because rewind() reads point 0 and segment 0, and it must already be computed, because
    // segments are copied from it.
    explicit ReferenceWalk(const SvSpline &spline)
        : m_spline(spline)
    {
        rewind();
    }

    // Puts the walk on the first point without evaluating a sample: the current position is point
    // 0 itself, so a read at x = 0 returns that point's value at step 0.
    void rewind()
    {
        m_segment = 0;
        m_step = 0;
        m_startX = m_currentX = m_spline.pointX(0);
        m_startY = m_currentY = m_spline.pointY(0);
        m_current = m_spline.segment(0);
    }

    // Advances to the first sample whose x is not below the target and returns its value. The
    // state stays between calls, so a target behind the current sample makes no step and returns
    // the current value again. A NaN target does the same, since a comparison with NaN is false.
    float valueAt(float x)
    {
        // x counts from the first point, not from the origin. The sum is rounded to float, and
        // that rounding is part of the result that has to match.
        const float target = m_spline.pointX(0) + x;
        while (target > m_currentX) {
            // Ends the walk on step 1000 of the last segment. Without this a target past the end,
            // such as infinity, would run on to a segment that does not exist.
            if (m_step == 1000 && m_segment == m_spline.segmentCount() - 1)
                break;
            ++m_step;
            // After step 1000 comes step 0 of the next segment, not step 1. Each boundary is
            // therefore sampled twice, once as the end of one segment and once as the start of the
            // next, and a read can stop on either, which shows in segment() and step().
            if (m_step > 1000) {
                ++m_segment;
                m_current = m_spline.segment(m_segment);
                m_step = 0;
                m_startX = m_spline.pointX(m_segment);
                m_startY = m_spline.pointY(m_segment);
            }
            // The product is formed in double and only then rounded to float. The tests that
            // compute sample positions themselves use the same expression; another rounding of the
            // parameter would give other bits.
            const float t = static_cast<float>(m_step * 0.001);
            m_current.pointAt(m_startX, m_startY, t, m_currentX, m_currentY);
        }
        // Turns a height back into a value: take off the position's y, divide by the scale, then
        // add min and half the range. With y = -2, position y 2, scale 2, min 0 and max 10 this
        // gives -4 / 2 + 0 + 5 = 3. The scale must not be 0, as this has no special case for it.
        return (m_currentY - m_spline.position().y) / m_spline.scale() + m_spline.min()
            + std::fabs(m_spline.max() - m_spline.min()) / 2.0f;
    }

    int32_t segment() const { return m_segment; }
    int32_t step() const { return m_step; }
    float currentX() const { return m_currentX; }
    float currentY() const { return m_currentY; }

private:
    const SvSpline &m_spline;
    int32_t m_segment = 0;
    // Runs from 0 to 1000 within a segment.
    int32_t m_step = 0;
    // Start of the current segment, handed to pointAt() for each of its samples; it changes only
    // together with m_current.
    float m_startX = 0.0f;
    float m_startY = 0.0f;
    // The last sample taken, or the first point after a rewind.
    float m_currentX = 0.0f;
    float m_currentY = 0.0f;
    SvSplineSegment m_current;
};

// Points with x rising from 0 by a random gap and values spread evenly around 0. The generator is
// passed by reference and moves on, so successive calls give different points, and adding,
// removing or reordering calls changes those made later.
QVector<SvPoint> randomPoints(std::mt19937 &rng, int count, float minGap, float maxGap,
                              float valueSpread)
{
    std::uniform_real_distribution<float> gap(minGap, maxGap);
    std::uniform_real_distribution<float> value(-valueSpread, valueSpread);
    QVector<SvPoint> points;
    float x = 0.0f;
    for (int i = 0; i < count; ++i) {
        // Each point takes its value first and the gap to its successor second. The order fixes
        // which random number goes where, so swapping the two would change the test data.
        points.append(pt(x, value(rng)));
        x += gap(rng);
    }
    return points;
}

// True when some segment's samples go backwards in x somewhere.
bool hasNonMonotoneSegment(const SvSpline &spline)
{
    // In such a segment an inner sample can reach a target that the segment's end does not, so the
    // x of the end alone cannot tell whether a walk stops inside. Samples are compared only within
    // a segment, beginning with its start point; k starts at 1 because step 0 is that start.
    for (int32_t s = 0; s < spline.segmentCount(); ++s) {
        float previous = spline.pointX(s);
        for (int k = 1; k <= 1000; ++k) {
            float x = 0.0f;
            float y = 0.0f;
            spline.segment(s).pointAt(spline.pointX(s), spline.pointY(s),
                                      static_cast<float>(k * 0.001), x, y);
            if (x < previous)
                return true;
            previous = x;
        }
    }
    return false;
}

} // namespace

// Lets the data tables carry SvPoint in addColumn() and QFETCH. It stands outside the unnamed
// namespace because the macro has to be used at global scope.
Q_DECLARE_METATYPE(SvPoint)

class tst_SvSpline : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared. A slot ending in _data is not a test of its
    // own: it fills the table for the slot named without the ending, which then runs once per row.
    void twoPointsMakeStraightLine();
    void readAtStartMakesNoStep();
    void walkOnlyGoesForward();
    void valueMapping_data();
    void valueMapping();
    void segmentSteps_data();
    void segmentSteps();
    void drawingEmitsSegmentsInOrder();
    void zeroLengthChord_data();
    void zeroLengthChord();
    void wellFormedRatiosUnchanged();
    void fewerThanTwoPoints_data();
    void fewerThanTwoPoints();
    void readBeyondLastPointStops_data();
    void readBeyondLastPointStops();
    void zeroScaleReadsMiddle_data();
    void zeroScaleReadsMiddle();
    void fastWalkMatchesSampleWalk_data();
    void fastWalkMatchesSampleWalk();
    void fastWalkStopsOnRoundedSegmentEnd();
};

void tst_SvSpline::twoPointsMakeStraightLine()
{
    // Value 0 in the range 0 to 10 lies 5 below the middle, so with scale 1 and position y 0 both
    // points sit at y = -5.
    const auto owner = computed(pt(0, 0), {pt(0, 0), pt(10, 0)}, 0, 10, 1);
    SvSpline &spline = *owner;
    QCOMPARE(spline.count(), 2);
    QCOMPARE(spline.segmentCount(), 1);
    QCOMPARE(spline.pointY(0), -5.0f);
    QCOMPARE(spline.pointY(1), -5.0f);
    QCOMPARE(spline.lowestY(), -5.0f);
    QCOMPARE(spline.highestY(), -5.0f);

    // Ten sweeps from 1.5 d leave the tangents at 2049/2048 of the chord.
    const float expected = 10.0f * 2049.0f / 2048.0f;
    QVERIFY(spline.tangentX(0) == expected);
    QVERIFY(spline.tangentX(1) == expected);
    QVERIFY(spline.tangentY(0) == 0.0f);
    QVERIFY(spline.tangentY(1) == 0.0f);
    // Five steps for each whole unit of the chord plus four: 5 * 10 + 4 = 54. Each step draws a
    // line of two vertices, which makes the 108 below.
    QCOMPARE(spline.segment(0).steps(), 54);

    std::vector<SvVertex> vertices;
    spline.drawOpen(vertices);
    QCOMPARE(vertices.size(), size_t(108));
    QVERIFY(vertices.front() == (SvVertex{0.0f, -5.0f, 0.0f}));
    QVERIFY(vertices.back() == (SvVertex{10.0f, -5.0f, 0.0f}));
    for (size_t i = 0; i < vertices.size(); ++i) {
        QVERIFY(vertices[i].y == -5.0f);
        if (i + 1 < vertices.size())
            QVERIFY(vertices[i].x <= vertices[i + 1].x);
    }
}

void tst_SvSpline::readAtStartMakesNoStep()
{
    // Value 3 maps to y = (3 - 5) * 2 + 2 = -2, and reading it has to undo the scale and the
    // position to get 3 back.
    const auto owner = computed(pt(1, 2), {pt(0, 3), pt(4, 7), pt(9, 1)}, 0, 10, 2);
    SvSpline &spline = *owner;
    QCOMPARE(spline.valueAt(0.0f), 3.0f);
    QCOMPARE(spline.stepIndex(), 0);
    QCOMPARE(spline.segmentIndex(), 0);

    // Moves the walk into a later segment first; otherwise the checks after rewind() would pass
    // even if it reset nothing.
    spline.valueAt(6.0f);
    QVERIFY(spline.segmentIndex() > 0);
    spline.rewind();
    QCOMPARE(spline.lastQuery(), 0.0f);
    QCOMPARE(spline.valueAt(0.0f), 3.0f);
    QCOMPARE(spline.stepIndex(), 0);
    QCOMPARE(spline.segmentIndex(), 0);
}

void tst_SvSpline::walkOnlyGoesForward()
{
    const auto owner = computed(pt(0, 0), {pt(0, 2), pt(5, 8), pt(10, 2)}, 0, 10, 1);
    SvSpline &spline = *owner;
    // The read returns the first sample at or past x = 5, which need not be the point itself,
    // hence the tolerance.
    const float atPeak = spline.valueAt(5.0f);
    QVERIFY(std::fabs(atPeak - 8.0f) < 1e-3f);
    QCOMPARE(spline.lastQuery(), 5.0f);
    // x = 2 lies behind the walk, so the value at the peak comes back unchanged. lastQuery() still
    // records the 2, so it tells what was asked for and not where the walk stands.
    QVERIFY(spline.valueAt(2.0f) == atPeak);
    QCOMPARE(spline.lastQuery(), 2.0f);

    spline.rewind();
    // From the start again, the same x now gives a value on the rising part between the first two
    // points.
    const float early = spline.valueAt(2.0f);
    QVERIFY(early > 2.0f && early < 8.0f);
}

void tst_SvSpline::valueMapping_data()
{
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("y");

    // The middle of the range maps to y 0: (7 - 0 - 5) * 1 = 2.
    QTest::newRow("0 to 10, value 7") << 0.0f << 10.0f << 1.0f << 7.0f << 2.0f;
    QTest::newRow("0 to 10, scale 0.5") << 0.0f << 10.0f << 0.5f << 0.0f << -2.5f;
    // Half the range is taken as an absolute value, so min stays the reference even when it is the
    // larger end: (7 - 10 - 5) * 1 = -8. A signed half range would give 2 instead.
    QTest::newRow("max below min") << 10.0f << 0.0f << 1.0f << 7.0f << -8.0f;
    QTest::newRow("max below min, scale 2") << 4.0f << -4.0f << 2.0f << 1.0f << -14.0f;
    // A negative scale flips the curve: (3 + 1 - 2) * -3 = -6. Reading back divides by the same
    // -3, so the sign cancels.
    QTest::newRow("negative scale") << -1.0f << 3.0f << -3.0f << 3.0f << -6.0f;
}

// Position y 0: y = (value - min - |max - min| / 2) * scale and back.
void tst_SvSpline::valueMapping()
{
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(float, scale);
    QFETCH(float, value);
    QFETCH(float, y);

    // Both points have the same value, so reads at the start and between the points must return it
    // too. Position x 3 moves the points to 3 and 13, while reads still count from the first
    // point.
    const auto owner = computed(pt(3, 0), {pt(0, value), pt(10, value)}, min, max, scale);
    SvSpline &spline = *owner;
    QCOMPARE(spline.pointX(0), 3.0f);
    QCOMPARE(spline.pointX(1), 13.0f);
    QCOMPARE(spline.pointY(0), y);
    QCOMPARE(spline.valueOfY(spline.pointY(0)), value);
    QCOMPARE(spline.valueAt(0.0f), value);
    QCOMPARE(spline.valueAt(4.0f), value);
}

void tst_SvSpline::segmentSteps_data()
{
    QTest::addColumn<float>("dx");
    QTest::addColumn<float>("dy");
    QTest::addColumn<int>("steps");

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The larger of |dx| and |dy| counts, cut to a whole number: 10.9 becomes 10, and 5 * 10 + 4 =
    // 54.
    QTest::newRow("(10.9, 3)") << 10.9f << 3.0f << 54;
    QTest::newRow("(-10.9, 3)") << -10.9f << 3.0f << 54;
    QTest::newRow("(0.4, -0.7)") << 0.4f << -0.7f << 4;
    QTest::newRow("zero chord") << 0.0f << 0.0f << 4;
    // Although this chord is about 1.4 long, neither component reaches 1, so only the base of 4
    // steps remains.
    QTest::newRow("(-0.99, 0.99)") << -0.99f << 0.99f << 4;
    QTest::newRow("(1, 0)") << 1.0f << 0.0f << 9;
    QTest::newRow("y larger (3, -12.99)") << 3.0f << -12.99f << 64;
    // Without the cap, 5 * 1e9 steps would not fit into a 32-bit integer.
    QTest::newRow("huge chord capped") << 1e9f << 2.0f << 5 * SvSplineSegment::maxChordSteps + 4;
    // A float this large does not fit into an int at all, so the limit has to apply before the
    // conversion.
    QTest::newRow("largest float capped") << -std::numeric_limits<float>::max() << 0.0f
                                          << 5 * SvSplineSegment::maxChordSteps + 4;
    // Chords that are not finite fall back to the 4 steps of a zero chord, even when the other
    // component is a usable number.
    QTest::newRow("infinite chord") << inf << 1.0f << 4;
    QTest::newRow("NaN chord") << 1.0f << nan << 4;
}

void tst_SvSpline::segmentSteps()
{
    QFETCH(float, dx);
    QFETCH(float, dy);
    QFETCH(int, steps);

    SvSplineSegment segment;
    segment.set(dx, dy, 1.0f, 2.0f, 3.0f, 4.0f);
    QCOMPARE(segment.steps(), steps);
    QCOMPARE(segment.dx(), dx);
    QCOMPARE(segment.tangent2Y(), 4.0f);

    // One vertex is already in the list, so the size afterwards also shows that draw() appends and
    // does not replace.
    std::vector<SvVertex> vertices(1);
    segment.draw(0.0f, 0.0f, 0.0f, vertices);
    QCOMPARE(vertices.size(), size_t(1 + 2 * steps));
}

// Pairs of consecutive samples, segment after segment, each segment starting
// exactly at its point, all at the position's height.
void tst_SvSpline::drawingEmitsSegmentsInOrder()
{
    const QVector<SvPoint> points{pt(0, 1), pt(0.5f, 9), pt(3, -4), pt(25, 2)};
    const auto owner = computed(pt(-2, 1, 0.75f), points, -5, 10, 1.5f);
    SvSpline &spline = *owner;

    // Three marker vertices stand in front of both lists; comparing the whole lists later proves
    // that drawOpen() leaves existing entries alone.
    std::vector<SvVertex> expected(3, SvVertex{7, 7, 7});
    std::vector<SvVertex> vertices = expected;
    for (int32_t i = 0; i < spline.segmentCount(); ++i) {
        const size_t first = expected.size();
        spline.segment(i).draw(spline.pointX(i), spline.pointY(i), 0.75f, expected);
        QVERIFY(expected[first] == (SvVertex{spline.pointX(i), spline.pointY(i), 0.75f}));
        QCOMPARE(expected.size() - first, size_t(2 * spline.segment(i).steps()));
        // The end of each line is the start of the next, so inner samples appear twice and a
        // segment has no gaps. The first and last vertex of the segment have no partner and are
        // left out of the loop.
        for (size_t k = first + 1; k + 1 < expected.size(); k += 2)
            QVERIFY(expected[k] == expected[k + 1]);
    }
    spline.drawOpen(vertices);
    QCOMPARE(vertices.size(), expected.size());
    QVERIFY(vertices == expected);
    // Steps follow from the scaled chords. Their larger sides are 8 * 1.5 = 12, 13 * 1.5 = 19.5
    // and 25 - 3 = 22, which gives 5 * 12 + 4 = 64, 5 * 19 + 4 = 99 and 5 * 22 + 4 = 114.
    QCOMPARE(vertices.size(), size_t(3 + 2 * (64 + 99 + 114)));
}

void tst_SvSpline::zeroLengthChord_data()
{
    QTest::addColumn<QVector<SvPoint>>("points");

    // A chord of length 0 would make its ratio to a neighbour 0 or a division by zero, depending
    // on the side. The rows put it at the start, in the middle, at the end and everywhere.
    QTest::newRow("first two coincide") << QVector<SvPoint>{pt(0, 1), pt(0, 1), pt(4, 6), pt(9, 2)};
    QTest::newRow("middle two coincide")
        << QVector<SvPoint>{pt(0, 1), pt(5, 5), pt(5, 5), pt(9, 0)};
    QTest::newRow("last two coincide") << QVector<SvPoint>{pt(0, 1), pt(4, 6), pt(9, 2), pt(9, 2)};
    QTest::newRow("all coincide") << QVector<SvPoint>{pt(2, 3), pt(2, 3), pt(2, 3)};
    QTest::newRow("two coincide") << QVector<SvPoint>{pt(2, 3), pt(2, 3)};
}

void tst_SvSpline::zeroLengthChord()
{
    QFETCH(QVector<SvPoint>, points);

    const auto owner = computed(pt(1, 1), points, 0, 10, 1);
    SvSpline &spline = *owner;
    for (int32_t i = 0; i < spline.count(); ++i) {
        QVERIFY(std::isfinite(spline.tangentX(i)));
        QVERIFY(std::isfinite(spline.tangentY(i)));
    }
    // A ratio compares a chord with the next one, so it falls back to 1 when either has no length,
    // and for the last chord, which has no successor.
    for (int32_t i = 0; i + 1 < spline.count(); ++i) {
        const bool zero = points[i].x == points[i + 1].x && points[i].y == points[i + 1].y;
        const bool nextZero = i + 2 < spline.count() && points[i + 1].x == points[i + 2].x
            && points[i + 1].y == points[i + 2].y;
        if (zero || nextZero || i + 2 == spline.count())
            QCOMPARE(spline.chordRatio(i), 1.0f);
        QVERIFY(spline.chordRatio(i) > 0.0f && std::isfinite(spline.chordRatio(i)));
    }

    std::vector<SvVertex> vertices;
    spline.drawOpen(vertices);
    QVERIFY(!vertices.empty());
    QVERIFY(allFinite(vertices));

    // 20 lies beyond the last point in each row, so the walk must pass the zero chords and still
    // finish on the last sample of the last segment.
    const float end = spline.valueAt(20.0f);
    QVERIFY(std::isfinite(end));
    QCOMPARE(end, points.last().y);
    QCOMPARE(spline.segmentIndex(), spline.segmentCount() - 1);
    QCOMPARE(spline.stepIndex(), 1000);
}

void tst_SvSpline::wellFormedRatiosUnchanged()
{
    // Chords of length 5, 10 and 2.5.
    const auto owner = computed(pt(0, 0), {pt(0, 5), pt(3, 9), pt(9, 17), pt(11, 15.5f)}, 0, 10, 1);
    SvSpline &spline = *owner;
    // Each ratio is a chord's length divided by the next one's: 5 / 10 = 0.5 and 10 / 2.5 = 4. The
    // last chord has no successor and gets 1.
    QCOMPARE(spline.chordRatio(0), 0.5f);
    QCOMPARE(spline.chordRatio(1), 4.0f);
    QCOMPARE(spline.chordRatio(2), 1.0f);
}

void tst_SvSpline::fewerThanTwoPoints_data()
{
    QTest::addColumn<QVector<SvPoint>>("points");
    QTest::addColumn<float>("value");

    // With no point there is nothing to map, and reads give 0; with one point they give its value
    // wherever they are made.
    QTest::newRow("no point") << QVector<SvPoint>{} << 0.0f;
    QTest::newRow("one point") << QVector<SvPoint>{pt(3, 4.5f)} << 4.5f;
}

void tst_SvSpline::fewerThanTwoPoints()
{
    QFETCH(QVector<SvPoint>, points);
    QFETCH(float, value);

    const auto owner = computed(pt(1, 2), points, 0, 10, 1);
    SvSpline &spline = *owner;
    QCOMPARE(spline.count(), int32_t(points.size()));
    QCOMPARE(spline.segmentCount(), 0);
    QCOMPARE(spline.valueAt(0.0f), value);
    QCOMPARE(spline.valueAt(100.0f), value);
    QCOMPARE(spline.valueAt(-1.0f), value);

    // With no segment to draw, the two vertices already in the list must remain the only ones.
    std::vector<SvVertex> vertices(2);
    spline.drawOpen(vertices);
    QCOMPARE(vertices.size(), size_t(2));

    spline.rewind();
    QCOMPARE(spline.segmentIndex(), 0);
    QCOMPARE(spline.stepIndex(), 0);
    QCOMPARE(spline.valueAt(5.0f), value);
}

void tst_SvSpline::readBeyondLastPointStops_data()
{
    QTest::addColumn<float>("x");

    QTest::newRow("just past the end") << 10.5f;
    QTest::newRow("far past the end") << 1e7f;
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity();
}

void tst_SvSpline::readBeyondLastPointStops()
{
    QFETCH(float, x);

    const auto owner = computed(pt(0, 0), {pt(0, 2), pt(5, 8), pt(10, 4)}, 0, 10, 1);
    SvSpline &spline = *owner;
    const float value = spline.valueAt(x);
    // Three points make two segments, so index 1 at step 1000 is the very last sample. Reading
    // again, even at infinity, must not move the walk.
    QCOMPARE(spline.segmentIndex(), 1);
    QCOMPARE(spline.stepIndex(), 1000);
    QCOMPARE(value, 4.0f);
    QVERIFY(spline.valueAt(x) == value);
    QVERIFY(spline.valueAt(std::numeric_limits<float>::infinity()) == value);
    QCOMPARE(spline.stepIndex(), 1000);

    // A NaN query makes no step.
    spline.rewind();
    QCOMPARE(spline.valueAt(std::numeric_limits<float>::quiet_NaN()), 2.0f);
    QCOMPARE(spline.stepIndex(), 0);
}

void tst_SvSpline::zeroScaleReadsMiddle_data()
{
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<float>("middle");

    // With scale 0 all points collapse onto the position's y, and undoing the scale would be 0 /
    // 0. Reads return the middle of the range instead: -4 + 10 / 2 = 1 in the second row.
    QTest::newRow("0 to 10") << 0.0f << 10.0f << 5.0f;
    QTest::newRow("-4 to 6") << -4.0f << 6.0f << 1.0f;
    QTest::newRow("empty range") << 3.0f << 3.0f << 3.0f;
}

void tst_SvSpline::zeroScaleReadsMiddle()
{
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(float, middle);

    const auto owner = computed(pt(0, 1), {pt(0, 2), pt(5, 8), pt(10, 4)}, min, max, 0.0f);
    SvSpline &spline = *owner;
    QCOMPARE(spline.valueAt(0.0f), middle);
    QCOMPARE(spline.valueAt(3.0f), middle);
    QCOMPARE(spline.valueAt(30.0f), middle);
    QCOMPARE(spline.pointY(1), 1.0f);
}

void tst_SvSpline::fastWalkMatchesSampleWalk_data()
{
    QTest::addColumn<QVector<SvPoint>>("points");
    QTest::addColumn<SvPoint>("position");
    QTest::addColumn<float>("scale");
    QTest::addColumn<bool>("nonMonotone");

    // The fixed seed makes the rows repeatable. They share one generator, so changing an earlier
    // random row changes the points of the later ones.
    std::mt19937 rng(20240611);
    QTest::newRow("200 even points")
        << randomPoints(rng, 200, 0.5f, 3.0f, 10.0f) << pt(0, 0) << 1.0f << false;
    QTest::newRow("300 points far from the origin")
        << randomPoints(rng, 300, 0.01f, 20.0f, 50.0f) << pt(12345.5f, -20) << 0.25f << false;
    QTest::newRow("uneven gaps, steep values")
        << randomPoints(rng, 150, 0.001f, 8.0f, 400.0f) << pt(-3, 2) << 2.0f << true;
    QTest::newRow("clustered points loop back")
        << QVector<SvPoint>{pt(0, 0),   pt(0.02f, 9),  pt(10, -9), pt(10.05f, 9),
                            pt(20, 0),  pt(20.001f, -30), pt(35, 3), pt(35.5f, 40),
                            pt(36, -40), pt(80, 0)}
        << pt(1, 0) << 1.0f << true;
    // Reads count from the first point, so a first x of 2 shows up any mix-up with the position's
    // x.
    QTest::newRow("first x not zero, zero chord")
        << QVector<SvPoint>{pt(2, 1), pt(4, 5), pt(4, 5), pt(4.1f, -6), pt(12, 3)} << pt(5, 5)
        << -1.5f << true;
}

void tst_SvSpline::fastWalkMatchesSampleWalk()
{
    QFETCH(QVector<SvPoint>, points);
    QFETCH(SvPoint, position);
    QFETCH(float, scale);
    QFETCH(bool, nonMonotone);

    // The range -10 to 10 has its middle at 0, so a height is simply value * scale + position y.
    const auto owner = computed(position, points, -10, 10, scale);
    SvSpline &spline = *owner;
    // Makes sure a row meant to have segments that run backwards really has one. A row marked
    // false is not checked, so false claims nothing.
    if (nonMonotone)
        QVERIFY(hasNonMonotoneSegment(spline));
    ReferenceWalk reference(spline);

    const float length = points.last().x - points.first().x;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);

    // Targets: exact sample positions, small and large forward moves, backward
    // reads, reads beyond the end and rewinds.
    QVector<float> targets;
    // Targets that hit a sample exactly test the stop condition at its edge: the walk must stop on
    // that sample and not one later. Steps 0 and 1000 cover the shared segment boundaries.
    for (int32_t s = 0; s < spline.segmentCount(); s += 3) {
        for (int k : {0, 1, 500, 999, 1000}) {
            float x = 0.0f;
            float y = 0.0f;
            spline.segment(s).pointAt(spline.pointX(s), spline.pointY(s),
                                      static_cast<float>(k * 0.001), x, y);
            targets.append(x - spline.pointX(0));
        }
    }
    for (int i = 0; i < 3000; ++i) {
        // About 2 percent each are NaN, behind the start and far past the end. The rest reach up
        // to 1.01 times the length, so a few of them also end just beyond the last point.
        const float r = unit(rng);
        if (r < 0.02f)
            targets.append(std::nanf(""));
        else if (r < 0.04f)
            targets.append(-1.0f);
        else if (r < 0.06f)
            targets.append(length * 2.0f);
        else
            targets.append(unit(rng) * length * 1.01f);
    }

    // Pass 0 takes the targets in list order and rewinds only at its start. Pass 1 replaces them
    // with a slow forward walk and uses only their number.
    for (int pass = 0; pass < 2; ++pass) {
        spline.rewind();
        reference.rewind();
        float walked = 0.0f;
        for (int i = 0; i < targets.size(); ++i) {
            float x = targets[i];
            if (pass == 1) {
                // Mostly forward, as playback reads.
                walked += unit(rng) * length / 400.0f;
                x = walked;
                // x keeps the distance already walked while the walk itself goes back to the
                // start. The next read is therefore one long jump, on average 700 / 800 of the
                // length, across many segments at once.
                if (i % 700 == 699) {
                    spline.rewind();
                    reference.rewind();
                    walked = 0.0f;
                }
            }
            const float fast = spline.valueAt(x);
            const float slow = reference.valueAt(x);
            // Bit patterns demand identical results, down to the sign of a zero. Segment, step and
            // current sample are compared as well, since two walks can give the same value from
            // different places and drift apart later.
            QCOMPARE(std::bit_cast<uint32_t>(fast), std::bit_cast<uint32_t>(slow));
            QCOMPARE(spline.segmentIndex(), reference.segment());
            QCOMPARE(spline.stepIndex(), reference.step());
            QCOMPARE(std::bit_cast<uint32_t>(spline.currentX()),
                     std::bit_cast<uint32_t>(reference.currentX()));
            QCOMPARE(std::bit_cast<uint32_t>(spline.currentY()),
                     std::bit_cast<uint32_t>(reference.currentY()));
        }
    }
}

// The last sample of a segment, start + chord in float, can round above the
// exact end of the segment; a target there must still stop in that segment.
void tst_SvSpline::fastWalkStopsOnRoundedSegmentEnd()
{
    float a = 0.0f;
    float b = 0.0f;
    bool found = false;
    // Searches for a start and an end whose float sum comes out above the same sum in double. The
    // loop ends before a and b are changed again, so they still hold the pair that was found.
    for (int i = 1; i < 1000 && !found; ++i) {
        a = 0.1f * static_cast<float>(i);
        b = 1000.3f + 0.7f * static_cast<float>(i);
        const float chord = b - a;
        found = a + chord > static_cast<double>(a) + static_cast<double>(chord);
    }
    QVERIFY(found);

    // The pair forms segment 1, with another segment after it, so a walk that ran past the end
    // would show up as segment 2. The first point is at x = 0, so the target is not rounded again
    // when it is added.
    const auto owner = computed(pt(0, 0), {pt(0, 0), pt(a, 1), pt(b, 2), pt(b + 5, 3)}, 0, 10, 1);
    SvSpline &spline = *owner;
    float endX = 0.0f;
    float endY = 0.0f;
    spline.segment(1).pointAt(spline.pointX(1), spline.pointY(1), 1.0f, endX, endY);
    // Confirms that the spline's own last sample shows the rounding, not just the pair found by
    // the search.
    QVERIFY(endX > static_cast<double>(spline.pointX(1)) + spline.segment(1).dx());

    ReferenceWalk reference(spline);
    const float slow = reference.valueAt(endX);
    QCOMPARE(reference.segment(), 1);
    QCOMPARE(reference.step(), 1000);
    const float fast = spline.valueAt(endX);
    QCOMPARE(std::bit_cast<uint32_t>(fast), std::bit_cast<uint32_t>(slow));
    QCOMPARE(spline.segmentIndex(), 1);
    QCOMPARE(spline.stepIndex(), 1000);
}

// No application object is created. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_APPLESS_MAIN(tst_SvSpline)

#include "tst_SvSpline.moc"
