/*
 * Checks the arithmetic helpers of SvEditMath, and SvGLScore::hundredthsOf where a grid step is
 * turned into hundredths, with plain numbers and without opening a view. Most tests are pairs: the
 * _data method names columns and fills rows, and Qt Test then runs the partner once per row, which
 * reads the columns back with QFETCH under the same names and types. valuesAt and valuesOf carry y
 * values into and out of point lists, so the tables can hold bare floats. The tests share no
 * changing state, and the random ones pass fixed seeds, so a failure repeats on the next run.
 */
#include "SvEditMath.h"
#include "SvGLScore.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace SvEditMath;

// Qt Test looks a column's type up in the meta-type system, so the list type used in the tables is
// declared to it.
Q_DECLARE_METATYPE(QVector<float>)

namespace {

// Gives point i the ID i, the x i and a z of 0. The distinct x values let a test notice points
// that were moved or reordered while their y values were changed.
QVector<SvPoint> valuesAt(const QVector<float> &values)
{
    QVector<SvPoint> points;
    for (int i = 0; i < values.size(); ++i)
        points.append(SvPoint{i, float(i), values[i], 0.0f});
    return points;
}

// Keeps the y values alone; a test that cares about x has to look at the points themselves, as
// rescale does.
QVector<float> valuesOf(const QVector<SvPoint> &points)
{
    QVector<float> values;
    for (const SvPoint &p : points)
        values.append(p.y);
    return values;
}

// The value at which the slider and scan period helpers have to stop instead of wrapping round.
constexpr int32_t intMax = std::numeric_limits<int32_t>::max();
constexpr float inf = std::numeric_limits<float>::infinity();

} // namespace

class tst_SvEditMath : public QObject
{
    Q_OBJECT

private slots:
    void rescale_data();
    void rescale();
    void keptAspect_data();
    void keptAspect();
    void aspectMove();
    void flatten_data();
    void flatten();
    void offsets_data();
    void offsets();
    void gridStepFromText_data();
    void gridStepFromText();
    void gridStepFromSlider_data();
    void gridStepFromSlider();
    void sliderMaximum_data();
    void sliderMaximum();
    void playbackWindow_data();
    void playbackWindow();
    void scanPeriods_data();
    void scanPeriods();
    void randomPositions_data();
    void randomPositions();
    void randomValues_data();
    void randomValues();
    void randomSeed();
};

void tst_SvEditMath::rescale_data()
{
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<float>("lower");
    QTest::addColumn<float>("upper");
    QTest::addColumn<QVector<float>>("expected");

    // The spread is 4, so 4 lands at (4 - 2) / 4 = 0.5 of the new range.
    QTest::newRow("2 to 6 onto 0 to 1") << QVector<float>{2, 4, 6} << 0.0f << 1.0f
                                        << QVector<float>{0, 0.5f, 1};
    // Equal values have a spread of 0, which cannot be divided by; the lower bound is expected in
    // place of NaN.
    QTest::newRow("one value goes to the lower bound")
        << QVector<float>{3, 3, 3} << 5.0f << 9.0f << QVector<float>{5, 5, 5};
    QTest::newRow("Min = Max") << QVector<float>{1, 2} << 4.0f << 4.0f << QVector<float>{4, 4};
    QTest::newRow("no points") << QVector<float>{} << 0.0f << 1.0f << QVector<float>{};
}

void tst_SvEditMath::rescale()
{
    QFETCH(QVector<float>, values);
    QFETCH(float, lower);
    QFETCH(float, upper);
    QFETCH(QVector<float>, expected);
    const QVector<SvPoint> result = rescaledValues(valuesAt(values), lower, upper);
    QCOMPARE(valuesOf(result), expected);
    for (int i = 0; i < result.size(); ++i)
        QCOMPARE(result[i].x, float(i));
}

// The expected scale is the drawn height divided by the new range, 4 / 1 = 4, which keeps the
// curve as tall on screen as before.
void tst_SvEditMath::keptAspect_data()
{
    QTest::addColumn<float>("drawnHeight");
    QTest::addColumn<float>("newRange");
    QTest::addColumn<float>("oldScale");
    QTest::addColumn<float>("expected");

    // Values 2 to 6 at scale 1 onto 0 to 1.
    QTest::newRow("spread 4 over range 1") << 4.0f << 1.0f << 1.0f << 4.0f;
    // A height of 0 is no special case: 0 / 1 gives scale 0, and the old scale 2 is not kept.
    QTest::newRow("points of one value") << 0.0f << 1.0f << 2.0f << 0.0f;
    QTest::newRow("Min = Max keeps the old scale") << 4.0f << 0.0f << 2.5f << 2.5f;
    // 3e38 / 1e-10 is far beyond the largest float, about 3.4e38, so the quotient would be
    // infinite.
    QTest::newRow("overflowing quotient keeps the old scale") << 3e38f << 1e-10f << 1.5f << 1.5f;
}

void tst_SvEditMath::keptAspect()
{
    QFETCH(float, drawnHeight);
    QFETCH(float, newRange);
    QFETCH(float, oldScale);
    QFETCH(float, expected);
    QCOMPARE(keptAspectScale(drawnHeight, newRange, oldScale), expected);
}

void tst_SvEditMath::aspectMove()
{
    // Values 2 to 6 (mid 4) in bounds 0 to 10 (mid 5), scale 2: down by 2.
    QCOMPARE(aspectMoveY(ValueSpan{2, 6}, 0.0f, 10.0f, 2.0f), -2.0f);
    // Both middles are 5, so nothing moves whatever the scale is.
    QCOMPARE(aspectMoveY(ValueSpan{0, 10}, 0.0f, 10.0f, 3.0f), 0.0f);
}

// A flattened value is the position plus the scaled distance from the middle of the range:
// positionY + (y - realMin - range / 2) * scale.
void tst_SvEditMath::flatten_data()
{
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<float>("positionY");
    QTest::addColumn<float>("realMin");
    QTest::addColumn<float>("range");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QVector<float>>("expected");
    QTest::addColumn<float>("lower");
    QTest::addColumn<float>("upper");

    QTest::newRow("scale 1, bounds centred on the position")
        << QVector<float>{4, 5, 6} << 5.0f << 4.0f << 2.0f << 1.0f << QVector<float>{4, 5, 6}
        << 4.0f << 6.0f;
    // The middle of the range is 1, so 0 becomes 10 + (0 - 1) * 2 = 8 and 2 becomes 12. The bounds
    // are 10 plus and minus half of 2 * 2.
    QTest::newRow("scale 2 around y 10")
        << QVector<float>{0, 1, 2} << 10.0f << 0.0f << 2.0f << 2.0f
        << QVector<float>{8, 10, 12} << 8.0f << 12.0f;
}

void tst_SvEditMath::flatten()
{
    QFETCH(QVector<float>, values);
    QFETCH(float, positionY);
    QFETCH(float, realMin);
    QFETCH(float, range);
    QFETCH(float, scale);
    QFETCH(QVector<float>, expected);
    QFETCH(float, lower);
    QFETCH(float, upper);
    QCOMPARE(valuesOf(flattenedValues(valuesAt(values), positionY, realMin, range, scale)),
             expected);
    QCOMPARE(flattenedBounds(positionY, range, scale), std::make_pair(lower, upper));
}

// Forward offsets are the positions themselves, the smaller one first. Backward offsets are
// measured from the far end: 10 - 2 = 8 comes first, then 10 - 8 = 2. The order in which the two
// positions are given does not matter.
void tst_SvEditMath::offsets_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<float>("length");
    QTest::addColumn<float>("initial");
    QTest::addColumn<float>("final");

    QTest::newRow("forward, 8 and 2") << 8.0f << 2.0f << true << 10.0f << 2.0f << 8.0f;
    QTest::newRow("backward on length 10, 2 and 8")
        << 2.0f << 8.0f << false << 10.0f << 8.0f << 2.0f;
    QTest::newRow("backward, swapped input") << 8.0f << 2.0f << false << 10.0f << 8.0f << 2.0f;
}

void tst_SvEditMath::offsets()
{
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(bool, forward);
    QFETCH(float, length);
    QFETCH(float, initial);
    QFETCH(float, final);
    QCOMPARE(offsetsFromPositions(a, b, forward, length), std::make_pair(initial, final));
    // "Set Initial Offset" on a backward cursor at 3 of 10 stores 7.
    QCOMPARE(offsetAlongTravel(3.0f, false, 10.0f), 7.0f);
    QCOMPARE(offsetAlongTravel(3.0f, true, 10.0f), 3.0f);
}

// Typed steps lose their sign and are cut, not rounded, to hundredths: 0.257 becomes 0.25. The
// third column is what hundredthsOf makes of the result, and it is at least 1 even for a step of
// 0.
void tst_SvEditMath::gridStepFromText_data()
{
    QTest::addColumn<double>("typed");
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("hundredths");

    QTest::newRow("0.257") << 0.257 << 0.25f << 25;
    QTest::newRow("-2") << -2.0 << 2.0f << 200;
    QTest::newRow("0") << 0.0 << 0.0f << 1;
    QTest::newRow("below a hundredth") << 0.004 << 0.0f << 1;
    QTest::newRow("NaN") << std::nan("") << 0.0f << 1;
    // The step stops at 21474836, whose 2147483600 hundredths still fit in an int32_t. A float
    // cannot hold that product exactly, so the expected number also needs it to be formed in a
    // wider type.
    QTest::newRow("huge") << 1e30 << maxGridStep << 2147483600;
    QTest::newRow("huge negative") << -1e12 << maxGridStep << 2147483600;
}

void tst_SvEditMath::gridStepFromText()
{
    QFETCH(double, typed);
    QFETCH(float, step);
    QFETCH(int, hundredths);
    // The namespace is spelled out because inside the class the bare name finds the test method
    // first. The same holds for gridStepFromSlider and playbackWindow below.
    const float result = SvEditMath::gridStepFromText(typed);
    QCOMPARE(result, step);
    QCOMPARE(SvGLScore::hundredthsOf(result), hundredths);
}

void tst_SvEditMath::gridStepFromSlider_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("hundredths");

    // The float 0.29 times 100 lies just below 29.
    QTest::newRow("29") << 29 << 0.29f << 28;
    QTest::newRow("25") << 25 << 0.25f << 25;
    // The float 0.01 times 100 lies just under 1 and would be cut to 0; the lower limit of 1 holds
    // here.
    QTest::newRow("1") << 1 << 0.01f << 1;
    QTest::newRow("int maximum") << intMax << 21474836.0f << 2147483600;
}

void tst_SvEditMath::gridStepFromSlider()
{
    QFETCH(int, position);
    QFETCH(float, step);
    QFETCH(int, hundredths);
    const float result = SvEditMath::gridStepFromSlider(position);
    QCOMPARE(result, step);
    QCOMPARE(SvGLScore::hundredthsOf(result), hundredths);
}

// The maximum is the length in hundredths, kept between 1 and the int maximum. A length of
// 30000000 would give 3000000000, which a 32-bit product cannot hold.
void tst_SvEditMath::sliderMaximum_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("maximum");

    QTest::newRow("20 s") << 20 << 2000;
    QTest::newRow("product beyond 32 bits") << 30000000 << intMax;
    QTest::newRow("int maximum") << intMax << intMax;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("negative") << -5 << 1;
}

void tst_SvEditMath::sliderMaximum()
{
    QFETCH(int, length);
    QFETCH(int, maximum);
    QCOMPARE(gridSliderMaximum(length), maximum);
}

// Negative times become 0, and a start after the stop is swapped with it, unless the stop is 0.
void tst_SvEditMath::playbackWindow_data()
{
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("stop");
    QTest::addColumn<float>("newStart");
    QTest::addColumn<float>("newStop");

    QTest::newRow("-5 and 0") << -5.0f << 0.0f << 0.0f << 0.0f;
    QTest::newRow("8 and 3") << 8.0f << 3.0f << 3.0f << 8.0f;
    QTest::newRow("8 and 0") << 8.0f << 0.0f << 8.0f << 0.0f;
    // The order of the steps shows here: -3 becomes 0 first and then counts as a stop of 0.
    // Swapping first would give 0 and 8.
    QTest::newRow("8 and -3") << 8.0f << -3.0f << 8.0f << 0.0f;
    QTest::newRow("in order") << 1.0f << 2.0f << 1.0f << 2.0f;
}

void tst_SvEditMath::playbackWindow()
{
    QFETCH(float, start);
    QFETCH(float, stop);
    QFETCH(float, newStart);
    QFETCH(float, newStop);
    QCOMPARE(SvEditMath::playbackWindow(start, stop), std::make_pair(newStart, newStop));
}

// Periods stay between 5 and the int maximum, whether they are set or shifted. The period column
// is not used by the rows that set one.
void tst_SvEditMath::scanPeriods_data()
{
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("set 4") << false << 0 << 4 << 5;
    QTest::newRow("set 5") << false << 0 << 5 << 5;
    QTest::newRow("set 100000") << false << 0 << 100000 << 100000;
    QTest::newRow("20 shifted by -1000") << true << 20 << -1000 << 5;
    QTest::newRow("20 shifted by 0") << true << 20 << 0 << 20;
    QTest::newRow("9 shifted by -4") << true << 9 << -4 << 5;
    // The plain sum would overflow a signed int, so the limit has to apply before the result is
    // narrowed to 32 bits.
    QTest::newRow("near the int maximum") << true << intMax - 10 << 100000 << intMax;
    QTest::newRow("int maximum by the most") << true << intMax << 100000 << intMax;
}

void tst_SvEditMath::scanPeriods()
{
    QFETCH(bool, shift);
    QFETCH(int, period);
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(shift ? scanPeriodShift(period, value) : scanPeriodSet(value), expected);
}

// Point i lies at i * seconds / n, with the duration cut to whole seconds: 4 points over 2 s are
// 0.5 apart and the last one is a step short of the end. 999 ms counts as 0 s, which puts each
// point at 0.
void tst_SvEditMath::randomPositions_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QVector<float>>("xs");

    QTest::newRow("4 points over 2000 ms") << 4 << 2000 << QVector<float>{0, 0.5f, 1, 1.5f};
    QTest::newRow("under a second") << 3 << 999 << QVector<float>{0, 0, 0};
    QTest::newRow("negative duration passed on") << 2 << -4000 << QVector<float>{0, -2};
    QTest::newRow("no points") << 0 << 2000 << QVector<float>{};
    QTest::newRow("negative count") << -3 << 2000 << QVector<float>{};
}

void tst_SvEditMath::randomPositions()
{
    QFETCH(int, n);
    QFETCH(int, duration);
    QFETCH(QVector<float>, xs);
    const QVector<SvPoint> points = randomCurvePoints(n, 0.0f, 10.0f, duration, 7u);
    // A failed comparison leaves the method, so the loop below cannot index past the end of xs.
    QCOMPARE(points.size(), xs.size());
    for (int i = 0; i < points.size(); ++i) {
        QCOMPARE(points[i].ID, i);
        QCOMPARE(points[i].x, xs[i]);
        QCOMPARE(points[i].z, 0.0f);
    }
}

// The difference of the bounds is cut to a whole number k, and values run upwards from min in
// hundredths, staying below min + |k|. For 5 to 3 that is 5 to 6.99, above both bounds.
void tst_SvEditMath::randomValues_data()
{
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<double>("low");  // inclusive
    QTest::addColumn<double>("high"); // inclusive

    QTest::newRow("0 to 2.7: k = 2") << 0.0f << 2.7f << 0.0 << 1.99;
    QTest::newRow("5 to 3: k = -2") << 5.0f << 3.0f << 5.0 << 6.99;
    QTest::newRow("1 to 1.5: k = 0") << 1.0f << 1.5f << 1.0 << 1.0;
    // The difference overflows a float. At this size even a double cannot tell -3e38 from -3e38 +
    // 4.3e7, so low equals high and the points are expected to share one value.
    QTest::newRow("whole float range") << -3e38f << 3e38f << -3e38 << -3e38 + 4.3e7;
    QTest::newRow("infinite bound") << 0.0f << inf << 0.0 << 0.0;
}

void tst_SvEditMath::randomValues()
{
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(double, low);
    QFETCH(double, high);
    const QVector<SvPoint> points = randomCurvePoints(500, min, max, 1000, 12345u);
    QCOMPARE(points.size(), 500);
    bool spread = false;
    for (const SvPoint &p : points) {
        QVERIFY(std::isfinite(p.y));
        // The limits are narrowed to float like the values, or a point at 1.99 could fail through
        // rounding alone.
        QVERIFY2(p.y >= float(low) && p.y <= float(high), qPrintable(QString::number(p.y)));
        // Steps of 0.01 from min.
        const double steps = (double(p.y) - min) * 100.0;
        // Far from zero neighbouring floats are more than 0.01 apart, so steps cannot be checked
        // there.
        if (std::fabs(min) < 100.0f)
            QVERIFY(std::fabs(steps - std::round(steps)) < 1e-3);
        spread = spread || p.y != points.first().y;
    }
    // Works both ways: a range with several steps must vary, and a range of one value must not.
    QCOMPARE(spread, high > low);
}

// Equal seeds give equal curves, other seeds give other curves, and the largest unsigned seed is
// accepted. A huge count is cut to maxRandomPoints, on which randomCurvePoints and
// randomPointCount must agree.
void tst_SvEditMath::randomSeed()
{
    const auto a = randomCurvePoints(20, 0.0f, 100.0f, 1000, 1u);
    QCOMPARE(randomCurvePoints(20, 0.0f, 100.0f, 1000, 1u), a);
    QVERIFY(randomCurvePoints(20, 0.0f, 100.0f, 1000, 2u) != a);
    QCOMPARE(randomCurvePoints(20, 0.0f, 100.0f, 1000, 0xffffffffu).size(), 20);
    QCOMPARE(randomCurvePoints(std::numeric_limits<int32_t>::max(), 0.0f, 1.0f, 1000, 1u).size(),
             maxRandomPoints);
    QCOMPARE(randomPointCount(std::numeric_limits<int32_t>::max()), maxRandomPoints);
}

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; without
// it the class has no meta-object and the test does not link.
QTEST_MAIN(tst_SvEditMath)
#include "tst_SvEditMath.moc"
