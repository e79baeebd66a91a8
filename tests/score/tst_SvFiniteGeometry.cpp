/*
 * Checks that the finiteness tests for trajectories and curves foretell whether a change would
 * overflow a float, whose largest value is about 3.4028e38. For trajectories, each data row builds
 * an object, asks for the prediction, then makes the change and compares the outcome. For curves,
 * a trial change is run through staysFinite, and the curve must keep its values, box and spline
 * afterwards.
 */
#include "SvCurve.h"
#include "SvFiniteGeometry.h"
#include "SvTraject.h"

#include "SvModelTestUtil.h"

#include <QTest>

#include <cmath>
#include <memory>

// The checks that refuse overflowing geometry predict exactly what the
// change itself would give, and trying a change leaves the object alone.

class tst_SvFiniteGeometry : public QObject
{
    Q_OBJECT

private slots:
    void trajectChecksPredictTheChange_data();
    void trajectChecksPredictTheChange();
    void curveTrialLeavesTheCurve();
};

namespace {

// Builds a finite starting object: a circle of the given radius around a, or a line from a to b.
// The orientation is set to free before the line is given, and the bounds come last so that they
// cover the final shape.
std::unique_ptr<SvTraject> makeTraject(int shape, SvPoint a, SvPoint b, float radius)
{
    auto t = std::make_unique<SvTraject>(0, 0, 0, 0, QStringLiteral("t"), true, a,
                                         SvColor{0, QColor(0, 0, 0, 255)}, shape, 0,
                                         QList<int32_t>());
    if (shape == CircleShape) {
        t->setCircle(SvCircle{radius, a});
    } else {
        t->setOrientation(FreeOrientation);
        t->setLine(a, b);
    }
    t->updateBounds(a, 0.1f);
    return t;
}

} // namespace

// Each row picks one change: with place true only `to` is used, otherwise only `value`. Starting
// shapes are finite, so an overflow comes from the change alone.
void tst_SvFiniteGeometry::trajectChecksPredictTheChange_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<SvPoint>("a");
    QTest::addColumn<SvPoint>("b");
    QTest::addColumn<float>("radius");
    // "place" at `to`, or "length" `value`.
    QTest::addColumn<bool>("place");
    QTest::addColumn<SvPoint>("to");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("fits");

    const SvPoint o = svPt(0, 0);
    // Placing shifts the end along with the start: 3e38 + 3e37 = 3.3e38 still fits, while a shift
    // of 1e38 in the next row gives 4e38.
    QTest::newRow("line placed") << int(LineShape) << o << svPt(3e38f, 0) << 0.0f << true
                                 << svPt(3e37f, 0) << 0.0f << true;
    QTest::newRow("line placed past the range") << int(LineShape) << o << svPt(3e38f, 0) << 0.0f
                                                << true << svPt(1e38f, 0) << 0.0f << false;
    // Both the start and the target fit, but the shift between them is 6e38.
    QTest::newRow("line placed below the range") << int(LineShape) << svPt(-3e38f, 0) << o
                                                 << 0.0f << true << svPt(3e38f, 5) << 0.0f
                                                 << false;
    // The diagonal's length is about 3.25e38 and fits; after the move the end's y would be 4.3e38.
    QTest::newRow("diagonal placed: its end overflows")
        << int(LineShape) << o << svPt(2.3e38f, 2.3e38f) << 0.0f << true << svPt(0, 2e38f)
        << 0.0f << false;
    // The end lies at start plus length: 1e38 + 2e38 = 3e38 fits, and a length of 3e38 gives 4e38.
    QTest::newRow("line lengthened") << int(LineShape) << svPt(1e38f, 0) << svPt(2e38f, 0)
                                     << 0.0f << false << o << 2e38f << true;
    QTest::newRow("line lengthened past the range") << int(LineShape) << svPt(1e38f, 0)
                                                    << svPt(2e38f, 0) << 0.0f << false << o
                                                    << 3e38f << false;
    // The end would fit at 3e38, but stretching 1e-30 to that length takes a factor of 3e68,
    // beyond a float.
    QTest::newRow("tiny line lengthened hugely") << int(LineShape) << o << svPt(1e-30f, 0)
                                                 << 0.0f << false << o << 3e38f << false;
    // A line without length has no direction to grow in, so the request changes nothing and fits.
    QTest::newRow("zero line keeps its length") << int(LineShape) << o << o << 0.0f << false << o
                                                << 3e38f << true;
    QTest::newRow("circle placed") << int(CircleShape) << o << o << 5e37f << true
                                   << svPt(2e38f, 0) << 0.0f << true;
    // The centre fits, but the box reaches 3e38 + 5e37 = 3.5e38.
    QTest::newRow("circle placed: box overflows") << int(CircleShape) << o << o << 5e37f << true
                                                  << svPt(3e38f, 0) << 0.0f << false;
    // A circle's length is its circumference, so 3.4e38 means a radius of about 5.4e37. That fits
    // around the origin but not around x = 3e38 in the next row.
    QTest::newRow("circle lengthened") << int(CircleShape) << o << o << 1.0f << false << o
                                       << 3.4e38f << true;
    QTest::newRow("circle of a huge length, far out") << int(CircleShape) << svPt(3e38f, 0) << o
                                                      << 1.0f << false << o << 3.4e38f << false;
}

void tst_SvFiniteGeometry::trajectChecksPredictTheChange()
{
    QFETCH(int, shape);
    QFETCH(SvPoint, a);
    QFETCH(SvPoint, b);
    QFETCH(float, radius);
    QFETCH(bool, place);
    QFETCH(SvPoint, to);
    QFETCH(float, value);
    QFETCH(bool, fits);

    auto t = makeTraject(shape, a, b, radius);
    QVERIFY(t->isFinite());
    if (place) {
        // The predictions have to be asked before the change, and placeFits gets the same 0.1 as
        // the updateBounds call that follows.
        QCOMPARE(t->fitsAt(to), fits);
        QCOMPARE(SvFiniteGeometry::placeFits(*t, to, 0.1f), fits);
        t->setPosition(to);
        t->updateBounds(to, 0.1f);
    } else {
        QCOMPARE(t->fitsLength(value), fits);
        t->setLength(value);
        t->updateBounds(t->position(), 0.1f);
    }
    QCOMPARE(t->isFinite(), fits);
    // The length must be finite when the change fits; otherwise nothing is required of it.
    QCOMPARE(std::isfinite(t->length()) || !fits, true);
}

void tst_SvFiniteGeometry::curveTrialLeavesTheCurve()
{
    SvCurve curve(0, 0, 0, 0, QStringLiteral("c"), true, svPt(1, 2),
                  SvColor{0, QColor(1, 2, 3, 255)},
                  {SvPoint{0, 0, 1, 0}, SvPoint{1, 2, 3, 0}, SvPoint{2, 4, 2, 0}}, 3,
                  SvColor{0, QColor(7, 8, 9, 255)}, false, QString(), QString(), 0.0f, 4.0f,
                  2.0f, 10.0f, 20, QStringLiteral("localhost"), 1979);
    // Gives the curve a spline, so that the test can tell whether a trial replaces it.
    curve.setDrawType(SplinesDraw);
    const SvBounds box = curve.boundingBox();
    const SvSpline *spline = curve.spline();

    // The height is range times scale: 4 * 3.4e38 overflows, and so does the range 6.8e38 in the
    // next trial, while 4 * 4e37 = 1.6e38 fits. Changes must go through the parameter c, not the
    // outer curve.
    QVERIFY(!curve.staysFinite([](SvCurve &c) { c.setScale(3.4e38f); }));
    QVERIFY(!curve.staysFinite([](SvCurve &c) { c.setRealMax(3.4e38f); c.setRealMin(-3.4e38f); }));
    QVERIFY(curve.staysFinite([](SvCurve &c) { c.setScale(4e37f); }));
    QCOMPARE(curve.scale(), 2.0f);
    QCOMPARE(curve.realMin(), 0.0f);
    QCOMPARE(curve.realMax(), 4.0f);
    QCOMPARE(curve.boundingBox(), box);
    QCOMPARE(curve.spline(), spline);
    QVERIFY(curve.isFinite());

    // The static check needs no curve object. The last point lies at position plus x, 3e38 here
    // and 4e38 in the second call.
    QVERIFY(SvCurve::finiteGeometry(svPt(0, 0), {SvPoint{0, 0, 0, 0}, SvPoint{1, 3e38f, 0, 0}},
                                    0.0f, 1.0f, 1.0f));
    QVERIFY(!SvCurve::finiteGeometry(svPt(1e38f, 0),
                                     {SvPoint{0, 0, 0, 0}, SvPoint{1, 3e38f, 0, 0}}, 0.0f, 1.0f,
                                     1.0f));
}

QTEST_GUILESS_MAIN(tst_SvFiniteGeometry)
#include "tst_SvFiniteGeometry.moc"
