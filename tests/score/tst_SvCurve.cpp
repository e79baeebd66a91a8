/*
 * Checks the geometry, value read-outs and spline handling of SvCurve on small curves whose
 * expected numbers can be worked out by hand. The helpers build a fresh curve for each test, so no
 * state passes from one slot to the next. A slot with a _data partner runs once per row, fetching
 * its columns by name. Most tests change a curve through a setter, then compare its box, range or
 * spline with the result. Setters may replace the spline object, so tests fetch the pointer again
 * after a change and compare old pointers only by address.
 */
#include "SvCurve.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

SvPoint pt(float x, float y, float z = 0.0f)
{
    return SvPoint{0, x, y, z};
}

// Builds a curve from the values the tests vary and fixed values for the rest. A negative nbPoints
// means the real number of points is passed; passedCountIsIgnored supplies other counts to show
// that they have no effect.
std::unique_ptr<SvCurve> makeCurve(SvPoint position, const QVector<SvPoint> &points,
                                   float realMin = 0.0f, float realMax = 10.0f,
                                   float scale = 0.5f, float angle = 0.0f,
                                   int32_t nbPoints = -1)
{
    return std::make_unique<SvCurve>(
        4, 40, 2, 1, QStringLiteral("curve"), true, position, SvColor{1, QColor(10, 20, 30)},
        points, nbPoints < 0 ? int32_t(points.size()) : nbPoints,
        SvColor{2, QColor(40, 50, 60)}, true, QStringLiteral("default"),
        QStringLiteral("default"), realMin, realMax, scale, angle, 20,
        QStringLiteral("localhost"), 7000);
}

// The curve at (2, 3) through (0, 0) and (4, 10), range 0 to 10, scale 0.5.
std::unique_ptr<SvCurve> sample(float angle = 0.0f)
{
    return makeCurve(pt(2, 3), {pt(0, 0), pt(4, 10)}, 0.0f, 10.0f, 0.5f, angle);
}

// Moves the curve and then has its bounds computed for the same position. Tests that expect a new
// box after a move or a scale change go through both calls, in this order.
void placeAt(SvCurve &curve, SvPoint position)
{
    curve.setPosition(position);
    curve.updateBounds(position, 1.0f);
}

} // namespace

// Lets Qt's meta-type system carry SvPoint, and with it QVector<SvPoint>, in the data columns
// below. The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SvPoint)

class tst_SvCurve : public QObject
{
    Q_OBJECT

private slots:
    void constructionComputesBox();
    void placingMovesBoxAndSpline();
    void setPointsRecomputes();
    void valueAt_data();
    void valueAt();
    void equalXReadsSecondPoint_data();
    void equalXReadsSecondPoint();
    void rangeSetters();
    void rangeSettersFollowSpline();
    void contains_data();
    void contains();
    void drawTypeSwitch();
    void scaleRebuildsSplineOnly();
    void zeroScaleSplineReadsMiddle();
    void fewerThanTwoPoints_data();
    void fewerThanTwoPoints();
    void passedCountIsIgnored_data();
    void passedCountIsIgnored();
    void lineAndSplineReadOutsAgree_data();
    void lineAndSplineReadOutsAgree();
    void splineReadsFromFirstPoint();
};

// The box runs from the position plus the first x to the position plus the last x, so 2 to 6. Its
// height is range times scale, 10 * 0.5 = 5, centred on the position's y: 3 + 2.5 = 5.5 at the top
// and 0.5 at the bottom.
void tst_SvCurve::constructionComputesBox()
{
    const auto curve = sample();
    QCOMPARE(curve->type(), int32_t(CurveObject));
    QCOMPARE(curve->width(), 4.0f);
    QCOMPARE(curve->halfWidth(), 2.0f);
    QCOMPARE(curve->center(), pt(4, 3));
    QCOMPARE(curve->range(), 10.0f);
    QCOMPARE(curve->boundingBox().topLeft, pt(2, 5.5f));
    QCOMPARE(curve->boundingBox().bottomRight, pt(6, 0.5f));
    QCOMPARE(curve->nbPoints(), 2);
    QVERIFY(!curve->isEdited());
    // No spline exists until the draw type is set to SplinesDraw.
    QVERIFY(curve->spline() == nullptr);
    QCOMPARE(curve->color2().ID, 2);
    QCOMPARE(curve->host(), QStringLiteral("localhost"));
    QCOMPARE(curve->port(), 7000);
    QCOMPARE(curve->spatialPeriod(), 20);
}

// Everything follows the new position: the centre is -1 + 2 = 1, the box spans 7 plus and minus
// 2.5, and the spline's second point lands at -1 + 4 = 3. The centre keeps the z of the position.
void tst_SvCurve::placingMovesBoxAndSpline()
{
    const auto curve = sample();
    curve->setDrawType(SplinesDraw);
    placeAt(*curve, pt(-1, 7, 2));
    QCOMPARE(curve->center(), pt(1, 7, 2));
    QCOMPARE(curve->boundingBox().topLeft, pt(-1, 9.5f));
    QCOMPARE(curve->boundingBox().bottomRight, pt(3, 4.5f));
    QVERIFY(curve->spline() != nullptr);
    QCOMPARE(curve->spline()->position(), pt(-1, 7, 2));
    QCOMPARE(curve->spline()->pointX(1), 3.0f);
}

// New points replace the count, the box and the spline together. With x from 1 to 5 the width is
// 4, but the box starts at 2 + 1 = 3, because the first point need not lie at the position.
void tst_SvCurve::setPointsRecomputes()
{
    const auto curve = sample();
    curve->setDrawType(SplinesDraw);
    const SvSpline *before = curve->spline();
    curve->setPoints({pt(1, 2), pt(3, 8), pt(5, 10)});
    QCOMPARE(curve->nbPoints(), 3);
    QCOMPARE(curve->points().size(), 3);
    // The centre lies midway between the first and the last point here.
    QCOMPARE(curve->center(), pt(5, 3));
    QCOMPARE(curve->halfWidth(), 2.0f);
    QCOMPARE(curve->width(), 4.0f);
    QCOMPARE(curve->boundingBox().topLeft, pt(3, 5.5f));
    QCOMPARE(curve->boundingBox().bottomRight, pt(7, 0.5f));
    QVERIFY(curve->spline() != before);
    QCOMPARE(curve->spline()->count(), 3);
}

// Inside the curve the value is interpolated: x = 2 is halfway from 0 to 10, so 5. A negative x,
// an x past the last point and non-finite input read 0. QCOMPARE on floats has a relative
// tolerance, so an expected 0 must be met exactly.
void tst_SvCurve::valueAt_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("value");

    QTest::newRow("-1") << -1.0f << 0.0f;
    QTest::newRow("0") << 0.0f << 0.0f;
    QTest::newRow("2") << 2.0f << 5.0f;
    QTest::newRow("4") << 4.0f << 10.0f;
    QTest::newRow("4.5") << 4.5f << 0.0f;
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0.0f;
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << 0.0f;
}

void tst_SvCurve::valueAt()
{
    QFETCH(float, x);
    QFETCH(float, value);
    QCOMPARE(sample()->valueAt(x), value);
}

// Points sharing an x give a piece of zero width, where interpolating would divide by zero. When
// the first two points coincide in x the second one's y is read, even for an x before them. On a
// later pair the piece ending at that x answers first, hence 4 and not 8.
void tst_SvCurve::equalXReadsSecondPoint_data()
{
    QTest::addColumn<QVector<SvPoint>>("points");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("value");

    QTest::newRow("first two at 0") << QVector<SvPoint>{pt(0, 1), pt(0, 7), pt(4, 0)} << 0.0f
                                    << 7.0f;
    QTest::newRow("first two at 3, read at 1")
        << QVector<SvPoint>{pt(3, 1), pt(3, 7), pt(5, 0)} << 1.0f << 7.0f;
    QTest::newRow("all at 2") << QVector<SvPoint>{pt(2, 4), pt(2, 6), pt(2, 9)} << 2.0f << 6.0f;
    QTest::newRow("on a later pair, segment ending there")
        << QVector<SvPoint>{pt(0, 0), pt(2, 4), pt(2, 8), pt(4, 0)} << 2.0f << 4.0f;
}

void tst_SvCurve::equalXReadsSecondPoint()
{
    QFETCH(QVector<SvPoint>, points);
    QFETCH(float, x);
    QFETCH(float, value);

    const auto curve = makeCurve(pt(0, 0), points);
    QCOMPARE(curve->valueAt(x), value);
    // Steps of 0.25 are exact in binary, so the probes hit the shared x values themselves as well
    // as the places around them.
    for (float probe = -0.5f; probe <= 5.0f; probe += 0.25f)
        QVERIFY(std::isfinite(curve->valueAt(probe)));
}

// The range can't cut off a point: with y from 0 to 10, a maximum below 10 or a minimum above 0
// stops at that bound. Setting the minimum also refreshes the box, here to 3 plus and minus 12 *
// 0.5 / 2, so 6 and 0.
void tst_SvCurve::rangeSetters()
{
    const auto curve = sample();
    curve->setRealMax(5.0f);
    QCOMPARE(curve->realMax(), 10.0f);
    curve->setRealMin(-2.0f);
    QCOMPARE(curve->realMin(), -2.0f);
    QCOMPARE(curve->range(), 12.0f);
    QCOMPARE(curve->boundingBox().topLeft, pt(2, 6));
    QCOMPARE(curve->boundingBox().bottomRight, pt(6, 0));

    curve->setRealMin(3.0f);
    QCOMPARE(curve->realMin(), 0.0f);
    curve->setRealMax(20.0f);
    QCOMPARE(curve->realMax(), 20.0f);
    QCOMPARE(curve->range(), 20.0f);
}

void tst_SvCurve::rangeSettersFollowSpline()
{
    const auto curve = sample();
    curve->setDrawType(SplinesDraw);
    curve->setRealMin(-2.0f);
    QCOMPARE(curve->spline()->min(), -2.0f);
    QCOMPARE(curve->spline()->max(), 10.0f);
    // Rebuilt with the new range: the value 0 lies 4 below the middle (4),
    // at scale 0.5 that is 2 below the position.
    QCOMPARE(curve->spline()->pointY(0), 1.0f);
    curve->setRealMax(12.0f);
    QCOMPARE(curve->spline()->max(), 12.0f);

    // Puts the spline's range out of step with the curve on purpose; updateSplineRange must copy
    // the curve's own limits back.
    curve->spline()->setRange(1.0f, 2.0f);
    curve->updateSplineRange();
    QCOMPARE(curve->spline()->min(), -2.0f);
    QCOMPARE(curve->spline()->max(), 12.0f);
}

// The box has half width 2 and half height 2.5 around the centre (4, 3), and its edges count as
// inside. A turn of 90 degrees swaps the two reaches: (4, 5.2) is 2.2 above the centre, inside at
// 0 but outside at 90, while (6.3, 3) is 2.3 to the right and does the reverse.
void tst_SvCurve::contains_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<bool>("hit");

    QTest::newRow("0: (4, 5.2)") << 0.0f << 4.0f << 5.2f << true;
    QTest::newRow("90: (4, 5.2)") << 90.0f << 4.0f << 5.2f << false;
    QTest::newRow("0: (6.3, 3)") << 0.0f << 6.3f << 3.0f << false;
    QTest::newRow("90: (6.3, 3)") << 90.0f << 6.3f << 3.0f << true;
    QTest::newRow("0: top left corner") << 0.0f << 2.0f << 5.5f << true;
    QTest::newRow("0: bottom right corner") << 0.0f << 6.0f << 0.5f << true;
    QTest::newRow("0: just left") << 0.0f << 1.99f << 3.0f << false;
    QTest::newRow("90: centre") << 90.0f << 4.0f << 3.0f << true;
    QTest::newRow("90: (4, 4.9)") << 90.0f << 4.0f << 4.9f << true;
    QTest::newRow("90: (6.6, 3)") << 90.0f << 6.6f << 3.0f << false;
}

void tst_SvCurve::contains()
{
    QFETCH(float, angle);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(bool, hit);

    const auto curve = sample();
    curve->setAngle(angle);
    QCOMPARE(curve->angle(), angle);
    QCOMPARE(curve->contains(x, y), hit);
}

// Switching to lines keeps the spline, and switching back to splines builds a new one whose
// reading position starts at zero.
void tst_SvCurve::drawTypeSwitch()
{
    const auto curve = sample();
    curve->setDrawType(SplinesDraw);
    SvSpline *first = curve->spline();
    QVERIFY(first != nullptr);
    // Reading a value moves the spline's step index forward, which gives the later reset something
    // to undo.
    first->valueAt(3.0f);
    QVERIFY(first->stepIndex() > 0);

    curve->setDrawType(LinesDraw);
    QCOMPARE(curve->drawType(), int32_t(LinesDraw));
    QVERIFY(curve->spline() == first);

    curve->setDrawType(SplinesDraw);
    SvSpline *second = curve->spline();
    QVERIFY(second != nullptr);
    QVERIFY(second != first);
    QCOMPARE(second->stepIndex(), 0);
    QCOMPARE(second->segmentIndex(), 0);
    QCOMPARE(second->count(), 2);
}

// A scale change reaches the spline at once, but the box keeps its old height until the curve is
// placed again: then its top is 3 + 10 * 2 / 2 = 13.
void tst_SvCurve::scaleRebuildsSplineOnly()
{
    const auto curve = sample();
    curve->setDrawType(SplinesDraw);
    const SvSpline *before = curve->spline();
    curve->setScale(2.0f);
    QCOMPARE(curve->scale(), 2.0f);
    QVERIFY(curve->spline() != before);
    QCOMPARE(curve->spline()->scale(), 2.0f);
    QCOMPARE(curve->boundingBox().topLeft, pt(2, 5.5f));
    placeAt(*curve, curve->position());
    QCOMPARE(curve->boundingBox().topLeft, pt(2, 13));
}

// At scale 0 all points collapse onto the position's y, so the value can't be recovered by
// dividing by the scale. The spline then reads the middle of the range, (-2 + 10) / 2 = 4.
void tst_SvCurve::zeroScaleSplineReadsMiddle()
{
    const auto curve = makeCurve(pt(2, 3), {pt(0, 1), pt(4, 9), pt(6, 2)}, -2.0f, 10.0f, 0.0f);
    curve->setDrawType(SplinesDraw);
    QCOMPARE(curve->spline()->valueAt(0.0f), 4.0f);
    QCOMPARE(curve->spline()->valueAt(3.0f), 4.0f);
}

void tst_SvCurve::fewerThanTwoPoints_data()
{
    QTest::addColumn<QVector<SvPoint>>("points");
    QTest::addColumn<float>("value");

    QTest::newRow("no point") << QVector<SvPoint>{} << 0.0f;
    QTest::newRow("one point") << QVector<SvPoint>{pt(3, 6)} << 6.0f;
}

// Without two points there is no width and no spline, and the box shrinks to the position. The
// value is the lone point's y at each x tried, or 0 with no points. The setters must still be
// callable in this state.
void tst_SvCurve::fewerThanTwoPoints()
{
    QFETCH(QVector<SvPoint>, points);
    QFETCH(float, value);

    const SvPoint position = pt(2, 3);
    const auto curve = makeCurve(position, points);
    QCOMPARE(curve->width(), 0.0f);
    QCOMPARE(curve->halfWidth(), 0.0f);
    QCOMPARE(curve->center(), position);
    QCOMPARE(curve->boundingBox().topLeft, position);
    QCOMPARE(curve->boundingBox().bottomRight, position);
    QCOMPARE(curve->valueAt(0.0f), value);
    QCOMPARE(curve->valueAt(3.0f), value);
    QCOMPARE(curve->valueAt(-1.0f), value);
    QVERIFY(curve->contains(2.0f, 3.0f));
    QVERIFY(!curve->contains(2.5f, 3.0f));

    curve->setDrawType(SplinesDraw);
    QVERIFY(curve->spline() == nullptr);
    curve->setRealMin(-1.0f);
    curve->setRealMax(50.0f);
    curve->setScale(3.0f);
    placeAt(*curve, pt(5, 5));
    QCOMPARE(curve->boundingBox().topLeft, pt(5, 5));
    QCOMPARE(curve->boundingBox().bottomRight, pt(5, 5));
    curve->updateSplineRange();
    curve->setAngle(30.0f);
    // Once turned by 30 degrees, the empty box no longer contains even its own position, unlike
    // the unturned one above.
    QVERIFY(!curve->contains(5.0f, 5.0f));
    QVERIFY(curve->spline() == nullptr);

    // A spline curve that loses its points loses its spline.
    const auto shrinking = makeCurve(position, {pt(0, 1), pt(4, 2)});
    shrinking->setDrawType(SplinesDraw);
    QVERIFY(shrinking->spline() != nullptr);
    shrinking->setPoints(points);
    QVERIFY(shrinking->spline() == nullptr);
    QCOMPARE(shrinking->nbPoints(), int32_t(points.size()));
    QCOMPARE(shrinking->width(), 0.0f);
    QCOMPARE(shrinking->boundingBox().bottomRight, position);
}

void tst_SvCurve::passedCountIsIgnored_data()
{
    QTest::addColumn<int32_t>("passed");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("5") << 5;
    QTest::newRow("1000") << 1000;
}

// The count passed by a creator (a file's nbPoints) neither indexes the
// points nor is reported: the curve has the points it was given.
void tst_SvCurve::passedCountIsIgnored()
{
    QFETCH(int32_t, passed);
    const auto curve = makeCurve(pt(2, 3), {pt(0, 0), pt(4, 10)}, 0, 10, 0.5f, 0, passed);
    QCOMPARE(curve->nbPoints(), 2);
    QCOMPARE(curve->boundingBox().bottomRight, pt(6, 0.5f));
    QCOMPARE(curve->valueAt(4.0f), 10.0f);
    curve->setDrawType(SplinesDraw);
    QCOMPARE(curve->spline()->count(), 2);
    placeAt(*curve, pt(0, 0));
    QCOMPARE(curve->boundingBox().bottomRight, pt(4, -2.5f));
    // The limit is taken from the two real points whatever count was passed, so the maximum stays
    // at the highest y, 10.
    curve->setRealMax(0.0f);
    QCOMPARE(curve->realMax(), 10.0f);
}

void tst_SvCurve::lineAndSplineReadOutsAgree_data()
{
    QTest::addColumn<QVector<SvPoint>>("points");
    QTest::addColumn<float>("tolerance");

    QTest::newRow("collinear, uneven gaps")
        << QVector<SvPoint>{pt(0, 1), pt(2, 2), pt(3, 2.5f), pt(8, 5)} << 0.01f;
    QTest::newRow("constant") << QVector<SvPoint>{pt(0, 3), pt(1, 3), pt(7, 3)} << 0.0f;
    QTest::newRow("two points") << QVector<SvPoint>{pt(0, 9), pt(6, 1)} << 0.01f;
}

// With the first point at the origin both read-outs measure x from the same place.
void tst_SvCurve::lineAndSplineReadOutsAgree()
{
    QFETCH(QVector<SvPoint>, points);
    QFETCH(float, tolerance);

    const auto curve = makeCurve(pt(10, 4), points, 0.0f, 10.0f, 0.75f);
    curve->setDrawType(SplinesDraw);
    SvSpline *spline = curve->spline();
    const float last = points.last().x;
    // The last x values are 8, 7 and 6, so a step of one 64th is exact and the loop also reads the
    // last point itself.
    for (float x = 0.0f; x <= last; x += last / 64.0f) {
        const float line = curve->valueAt(x);
        const float read = spline->valueAt(x);
        QVERIFY2(std::fabs(line - read) <= tolerance + 1e-5f,
                 qPrintable(QStringLiteral("x %1: line %2, spline %3").arg(x).arg(line).arg(read)));
    }
    // The reads above left the spline at its end; rewinding lets it be read from the first point
    // again.
    spline->rewind();
    for (const SvPoint &p : points)
        QVERIFY(std::fabs(spline->valueAt(p.x) - curve->valueAt(p.x)) <= 1e-4f);
}

// The line read-out measures x from the origin, the spline from the first point.
void tst_SvCurve::splineReadsFromFirstPoint()
{
    // Here x = 3 on the line is 1 past the first point at 2, halfway up a piece rising from 0 to
    // 4, so both give 2.
    const auto curve = makeCurve(pt(0, 0), {pt(2, 0), pt(4, 4), pt(6, 8)}, 0.0f, 10.0f, 1.0f);
    curve->setDrawType(SplinesDraw);
    QCOMPARE(curve->valueAt(3.0f), 2.0f);
    QVERIFY(std::fabs(curve->spline()->valueAt(1.0f) - curve->valueAt(3.0f)) < 0.01f);
    // Before the first point the line read-out extends the first piece.
    QCOMPARE(curve->valueAt(1.0f), -2.0f);
}

// Runs the slots without creating an application object. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(tst_SvCurve)

#include "tst_SvCurve.moc"
