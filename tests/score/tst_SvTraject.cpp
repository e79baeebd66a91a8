/*
 * Checks a trajectory that is either a line or a circle: its length and angle, its bounding box,
 * hit tests, resizing and the list of cursor IDs. The helpers build an object and set the fields
 * for its shape, then a test changes it and reads the results back. updateBounds() moves the shape
 * to a position and rebuilds the box, so the box and hit tests call it before they look. Shapes
 * and orientations outside the known values are tested too, since each operation has its own
 * fallback for them.
 */
#include "SvTraject.h"

#include "SvModelTestUtil.h"

#include <cmath>
#include <memory>
#include <numbers>

class tst_SvTraject : public QObject
{
    Q_OBJECT

private slots:
    void lineGeometry_data();
    void lineGeometry();
    void circleReadsIgnoreLineFields();
    void lineBox_data();
    void lineBox();
    void placingMovesBothEnds();
    void circleBox();
    void unknownShapeIsLeftAlone();
    void setLength_data();
    void setLength();
    void setLengthOnCircle();
    void contains_data();
    void contains();
    void cursorCountFollowsList();
};

namespace {

// The constructor takes the cursor count and the ID list separately, which lets
// cursorCountFollowsList() pass a pair that disagrees.
std::unique_ptr<SvTraject> makeTraject(int32_t shape, const QList<int32_t> &ids = {},
                                       int32_t nbCursors = 0)
{
    return std::make_unique<SvTraject>(1, 10, 2, 0, QStringLiteral("path"), true, svPt(0, 0),
                                       SvColor{}, shape, nbCursors, ids);
}

std::unique_ptr<SvTraject> makeLine(SvPoint start, SvPoint end, int32_t orientation)
{
    auto t = makeTraject(LineShape);
    t->setLine(start, end);
    t->setOrientation(orientation);
    return t;
}

// Sets only the circle; line fields keep what the constructor gave them.
std::unique_ptr<SvTraject> makeCircle(float radius, SvPoint center)
{
    auto t = makeTraject(CircleShape);
    t->setCircle(SvCircle{radius, center});
    return t;
}

} // namespace

void tst_SvTraject::lineGeometry_data()
{
    QTest::addColumn<SvPoint>("start");
    QTest::addColumn<SvPoint>("end");
    QTest::addColumn<float>("length");
    QTest::addColumn<float>("angle");

    // The angle is in degrees between the line and the +x axis: atan(4 / 3) is 53.130104.
    QTest::newRow("3-4-5") << svPt(0, 0) << svPt(3, 4) << 5.0f << 53.130104f;
    QTest::newRow("leftwards") << svPt(0, 0) << svPt(-2, 0) << 2.0f << 180.0f;
    // Angles run from 0 to 180 without a sign, so a rising and a falling line of the same slope
    // share one. Code that needs to tell them apart has to look at the ends.
    QTest::newRow("downwards is 90, not -90") << svPt(0, 0) << svPt(0, -5) << 5.0f << 90.0f;
    // The true angle is about 0.0001 degrees; one this small is read as exactly 0.
    QTest::newRow("almost along +x") << svPt(0, 0) << svPt(5, 0.00001f) << 5.0f << 0.0f;
    // Two equal ends have no direction, and the angle is then 0.
    QTest::newRow("zero length") << svPt(2, 3) << svPt(2, 3) << 0.0f << 0.0f;
    QTest::newRow("z ignored") << svPt(0, 0, -7) << svPt(3, 4, 9) << 5.0f << 53.130104f;
}

void tst_SvTraject::lineGeometry()
{
    QFETCH(SvPoint, start);
    QFETCH(SvPoint, end);
    QFETCH(float, length);
    QFETCH(float, angle);

    const auto both = makeLine(start, end, FreeOrientation);
    SV_COMPARE_EXACT(both->length(), length);
    SV_COMPARE_EXACT(both->angle(), angle);

    // Each end setter recomputes the same way as setLine.
    auto byEnds = makeLine(svPt(100, 100), svPt(-50, 20), FreeOrientation);
    byEnds->setStart(start);
    byEnds->setEnd(end);
    SV_COMPARE_EXACT(byEnds->length(), length);
    SV_COMPARE_EXACT(byEnds->angle(), angle);
    QCOMPARE(byEnds->start(), start);
    QCOMPARE(byEnds->end(), end);
}

void tst_SvTraject::circleReadsIgnoreLineFields()
{
    auto t = makeCircle(2.0f, svPt(0, 0));
    // The line alone would give length 5 and angle 53.13. For a circle the length is the
    // circumference, 4 * pi for radius 2, and the angle is 0.
    t->setLine(svPt(0, 0), svPt(3, 4)); // leaves line fields behind
    QCOMPARE(t->angle(), 0.0f);
    SV_COMPARE_EXACT(t->length(), float(2.0 * std::numbers::pi * 2.0));
}

void tst_SvTraject::lineBox_data()
{
    QTest::addColumn<SvPoint>("end");
    QTest::addColumn<float>("angle");
    QTest::addColumn<SvBounds>("box");

    // Half width that updateBounds() adds across lines that are nearly level or nearly upright,
    // whose box would otherwise be too thin to hit. Other lines get a box spanned by the two ends.
    const float g = 0.5f;
    // Ends chosen so the computed angle is exactly 10 and 80 degrees.
    const SvPoint at10 = svPt(0.984805346f, 0.173647597f);
    const SvPoint at80 = svPt(1.73648179f, 9.84807491f);

    QTest::newRow("45 degrees: the two ends")
        << SvPoint{3, 4, 4, 1} << 45.0f << SvBounds{svPt(0, 0), SvPoint{3, 4, 4, 1}};
    QTest::newRow("0 degrees") << svPt(10, 0) << 0.0f
                               << SvBounds{svPt(0, -g), svPt(10, g)};
    // 10 and 80 degrees still belong to the widened ranges, so these rows hold the limits in
    // place: shallow lines grow in y, steep ones in x.
    QTest::newRow("10 degrees") << at10 << 10.0f
                                << SvBounds{svPt(0, -g), svPt(at10.x, at10.y + g)};
    QTest::newRow("80 degrees") << at80 << 80.0f
                                << SvBounds{svPt(-g, 0), svPt(at80.x + g, at80.y)};
    QTest::newRow("90 degrees") << svPt(0, 5) << 90.0f << SvBounds{svPt(-g, 0), svPt(g, 5)};
    // The corners follow start and end, not smallest and largest: the second corner lies at y =
    // -5, below the first. Code that uses a box must not expect sorted corners.
    QTest::newRow("90 degrees, falling") << svPt(0, -5) << 90.0f
                                         << SvBounds{svPt(-g, 0), svPt(g, -5)};
    QTest::newRow("180 degrees") << svPt(-2, 0) << 180.0f
                                 << SvBounds{svPt(0, -g), svPt(-2, g)};
    // The widening goes outwards at both ends. On a falling line the start moves up to 0.5 and the
    // end down from -0.5 to -1.
    QTest::newRow("shallow, falling") << svPt(10, -0.5f) << 2.862405f
                                      << SvBounds{svPt(0, g), svPt(10, -0.5f - g)};
    QTest::newRow("steep, leftwards") << svPt(-0.5f, 10) << 92.862405f
                                      << SvBounds{svPt(g, 0), svPt(-0.5f - g, 10)};
}

void tst_SvTraject::lineBox()
{
    QFETCH(SvPoint, end);
    QFETCH(float, angle);
    QFETCH(SvBounds, box);

    auto t = makeLine(svPt(0, 0), end, FreeOrientation);
    // A row tests its range only if the computed angle is the intended one, so the angle is
    // checked before the box.
    QCOMPARE(t->angle(), angle);
    t->updateBounds(svPt(0, 0), 0.5f);
    QCOMPARE(t->boundingBox(), box);
}

void tst_SvTraject::placingMovesBothEnds()
{
    auto t = makeLine(SvPoint{1, 1, 1, 0}, SvPoint{2, 4, 5, 0}, FreeOrientation);
    // The start moves from (1, 1, 0) to (10, 20, 3), and the end gets the same offset of (9, 19,
    // 3): (4, 5, 0) becomes (13, 24, 3).
    t->updateBounds(SvPoint{9, 10, 20, 3}, 1.0f);
    // Ends keep their own IDs; start lands on the position.
    QCOMPARE(t->start(), (SvPoint{1, 10, 20, 3}));
    QCOMPARE(t->end(), (SvPoint{2, 13, 24, 3}));
    SV_COMPARE_EXACT(t->length(), 5.0f);
    // updateBounds() uses the position it is given but does not store it; that takes
    // setPosition().
    QCOMPARE(t->position(), svPt(0, 0));
}

void tst_SvTraject::circleBox()
{
    auto t = makeCircle(2.0f, svPt(0, 0));
    const SvPoint p{5, 1, 1, 3};
    t->updateBounds(p, 100.0f); // glyph size ignored
    // The centre takes over the whole point, with ID and z.
    QCOMPARE(t->circle().center, p);
    // Radius 2 around (1, 1). The first corner has the smaller x and the larger y, the second the
    // opposite.
    QCOMPARE(t->boundingBox(), (SvBounds{svPt(-1, 3), svPt(3, -1)}));
}

void tst_SvTraject::unknownShapeIsLeftAlone()
{
    // Shape 3 is neither line nor circle. The line fields can still be set and give a length, but
    // placing changes nothing, and even the middle of the line is no hit.
    auto t = makeTraject(3);
    t->setLine(svPt(0, 0), svPt(3, 4));
    const SvBounds before = t->boundingBox();
    t->updateBounds(svPt(10, 10), 1.0f);
    QCOMPARE(t->start(), svPt(0, 0));
    QCOMPARE(t->boundingBox(), before);
    SV_COMPARE_EXACT(t->length(), 5.0f);
    QVERIFY(!t->contains(1.5f, 2.0f, 1.0f));
}

void tst_SvTraject::setLength_data()
{
    QTest::addColumn<int32_t>("shape");
    QTest::addColumn<SvPoint>("start");
    QTest::addColumn<SvPoint>("end");
    QTest::addColumn<float>("value");
    QTest::addColumn<SvPoint>("newEnd");
    QTest::addColumn<float>("newLength");

    // The end moves along the line while the start stays fixed: (1, 1) + (3, 4) * 10 / 5 = (7, 9).
    QTest::newRow("line doubled") << int32_t(LineShape) << svPt(1, 1) << svPt(4, 5) << 10.0f
                                  << svPt(7, 9) << 10.0f;
    // Only the size of the value counts: 2.5 / 5 halves the line, and its direction is not
    // reversed.
    QTest::newRow("line, negative value") << int32_t(LineShape) << svPt(1, 1) << svPt(4, 5)
                                          << -2.5f << svPt(2.5f, 3) << 2.5f;
    QTest::newRow("line end keeps ID and z")
        << int32_t(LineShape) << svPt(1, 1) << SvPoint{6, 4, 5, 8} << 10.0f
        << SvPoint{6, 7, 9, 8} << 10.0f;
    QTest::newRow("line to zero") << int32_t(LineShape) << svPt(1, 1) << svPt(4, 5) << 0.0f
                                  << svPt(1, 1) << 0.0f;
    // Without a direction there is nothing to scale, and the factor would divide by 0. The line
    // keeps its ends, so the requested 5 is not reached.
    QTest::newRow("zero-length line stays") << int32_t(LineShape) << svPt(2, 2) << svPt(2, 2)
                                            << 5.0f << svPt(2, 2) << 0.0f;
    QTest::newRow("zero-length line to zero") << int32_t(LineShape) << svPt(2, 2) << svPt(2, 2)
                                              << 0.0f << svPt(2, 2) << 0.0f;
}

void tst_SvTraject::setLength()
{
    QFETCH(int32_t, shape);
    QFETCH(SvPoint, start);
    QFETCH(SvPoint, end);
    QFETCH(float, value);
    QFETCH(SvPoint, newEnd);
    QFETCH(float, newLength);

    auto t = makeTraject(shape);
    t->setLine(start, end);
    const float angle = t->angle();
    t->setLength(value);
    QCOMPARE(t->start(), start);
    QCOMPARE(t->end(), newEnd);
    SV_COMPARE_EXACT(t->length(), newLength);
    // A line shrunk to a point has no direction left to compare, but its angle must still be a
    // finite number.
    if (newLength != 0.0f)
        SV_COMPARE_EXACT(t->angle(), angle);
    QVERIFY(std::isfinite(t->angle()));
}

void tst_SvTraject::setLengthOnCircle()
{
    auto circle = makeCircle(5.0f, svPt(1, 1));
    // The length of a circle is its circumference, so the radius becomes 6.2832 / (2 * pi) =
    // 1.0000023, again without regard to the sign.
    circle->setLength(-6.2832f);
    SV_COMPARE_EXACT(circle->circle().radius, 1.0000023f);
    QCOMPARE(circle->circle().center, svPt(1, 1));

    // Any shape other than a line is sized as a circle.
    auto other = makeTraject(7);
    other->setLength(2.0f * std::numbers::pi_v<float>);
    QCOMPARE(other->circle().radius, 1.0f);
}

void tst_SvTraject::contains_data()
{
    QTest::addColumn<int32_t>("shape");
    QTest::addColumn<int32_t>("orientation");
    QTest::addColumn<SvPoint>("end");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<bool>("hit");

    // Circles: radius 2 at the origin, tolerance 0.1 (end unused).
    const int32_t circle = CircleShape;
    const int32_t line = LineShape;
    // Only the ring counts, not the disc. The three points are 0.05 outside the radius, 0.2
    // outside it, and at the centre, 2 away from the ring.
    QTest::newRow("circle: on the ring's band") << circle << 0 << svPt(0, 0) << 2.05f << 0.0f
                                                << true;
    QTest::newRow("circle: outside the band") << circle << 0 << svPt(0, 0) << 2.2f << 0.0f
                                              << false;
    QTest::newRow("circle: centre") << circle << 0 << svPt(0, 0) << 0.0f << 0.0f << false;

    // Lines start at the origin, tolerance 0.1.
    const int32_t free = FreeOrientation;
    // A free line is hit near the stretch between its ends: 0.05 to the side is within the
    // tolerance, 0.2 is not, and neither is 0.5 past the end.
    QTest::newRow("free: middle") << line << free << svPt(10, 0) << 5.0f << 0.05f << true;
    QTest::newRow("free: too far across") << line << free << svPt(10, 0) << 5.0f << 0.2f
                                          << false;
    QTest::newRow("free: beyond the end") << line << free << svPt(10, 0) << 10.5f << 0.0f
                                          << false;
    QTest::newRow("free: rising diagonal") << line << free << svPt(10, 10) << 2.0f << 2.0f
                                           << true;
    QTest::newRow("free: falling diagonal") << line << free << svPt(10, -10) << 2.0f << -2.0f
                                            << true;
    // Rising and falling diagonals both have an angle of 45 degrees. This row fails if the test
    // relies on the angle alone and ignores which way the line falls.
    QTest::newRow("free: falling diagonal, mirrored point")
        << line << free << svPt(10, -10) << 2.0f << 2.0f << false;

    // Horizontal and vertical lines test the box widened by 0.5.
    const int32_t hor = HorizontalOrientation;
    const int32_t ver = VerticalOrientation;
    // A point exactly on the edge of the box still counts as inside.
    QTest::newRow("horizontal: box edge") << line << hor << svPt(10, 0) << 5.0f << 0.5f << true;
    QTest::newRow("horizontal: far end") << line << hor << svPt(10, 0) << 10.0f << -0.5f
                                         << true;
    QTest::newRow("horizontal: outside") << line << hor << svPt(10, 0) << 5.0f << 0.6f << false;
    // The box runs from y = 0 down to -10, so its corners have to be put in order before a point
    // can be compared with them.
    QTest::newRow("vertical, falling: inside") << line << ver << svPt(0, -10) << 0.4f << -3.0f
                                               << true;
    QTest::newRow("vertical, falling: outside") << line << ver << svPt(0, -10) << 0.0f << 1.0f
                                                << false;
    // A line whose orientation is none of the three known ones is never hit, not even by a point
    // lying on it.
    QTest::newRow("unknown orientation") << line << 0 << svPt(10, 0) << 5.0f << 0.0f << false;
}

void tst_SvTraject::contains()
{
    QFETCH(int32_t, shape);
    QFETCH(int32_t, orientation);
    QFETCH(SvPoint, end);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(bool, hit);

    auto t = makeTraject(shape);
    if (shape == CircleShape) {
        t->setCircle(SvCircle{2.0f, svPt(0, 0)});
    } else {
        t->setLine(svPt(0, 0), end);
        t->setOrientation(orientation);
    }
    t->setPosition(svPt(0, 0));
    // Builds the box that horizontal and vertical lines are tested against. The position equals
    // the start, so the line itself does not move.
    t->updateBounds(t->position(), 0.5f);
    QCOMPARE(t->contains(x, y, 0.1f), hit);
}

void tst_SvTraject::cursorCountFollowsList()
{
    // A stored count that disagrees with the list is not trusted.
    auto t = makeTraject(LineShape, {4, 2}, 7);
    QCOMPARE(t->nbCursors(), 2);

    t->addCursorID(3);
    // An ID may be in the list more than once; adding it again appends another entry and raises
    // the count.
    t->addCursorID(4);
    QCOMPARE(t->cursorIDs(), (QList<int32_t>{4, 2, 3, 4}));
    QCOMPARE(t->nbCursors(), 4);

    // Removing an ID that is not in the list changes nothing.
    t->removeCursorID(9);
    QCOMPARE(t->cursorIDs(), (QList<int32_t>{4, 2, 3, 4}));
    QCOMPARE(t->nbCursors(), 4);

    // Removes both entries with ID 4, so the count drops by two, and the others keep their order.
    t->removeCursorID(4);
    QCOMPARE(t->cursorIDs(), (QList<int32_t>{2, 3}));
    QCOMPARE(t->nbCursors(), 2);

    t->removeCursorID(2);
    t->removeCursorID(3);
    // The second removal of 3 works on an empty list and must not push the count below 0.
    t->removeCursorID(3);
    QVERIFY(t->cursorIDs().isEmpty());
    QCOMPARE(t->nbCursors(), 0);
}

// Creates a QCoreApplication but no GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(tst_SvTraject)
#include "tst_SvTraject.moc"
