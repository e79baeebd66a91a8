/*
 * Tests the calculations behind editing in the view, without opening a window. Mouse positions are
 * in score units; a frame turns them into a curve offset and value, and the editing functions hand
 * back a result that the tests compare with a fresh list of points. Picking works instead on a
 * small score of overlapping objects and changes their highlighted and selected flags, so those
 * tests look at the flags as well as the result. Most cases are table rows, and each row builds
 * its own data.
 */
#include "SvCurve.h"
#include "SvCurveEdit.h"
#include "SvCursor.h"
#include "SvScore.h"
#include "SvStdoutCapture.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvViewMath.h"
#include "SvViewPick.h"

#include <QTest>

#include <cmath>

// The plain functions behind the view's gestures: hover pick, curve point
// arithmetic, drawing clicks, angles and cursor placement.

namespace {

const SvColor white{0, QColor(255, 255, 255, 255)};
// Smallest x distance between neighbouring curve points, passed to the editing functions. The
// expected limits are built from it too.
constexpr float spacing = 0.001f;

SvPoint pt(float x, float y, int32_t id = 0)
{
    return SvPoint{id, x, y, 0.0f};
}

QVector<SvPoint> points(std::initializer_list<std::pair<float, float>> xy)
{
    QVector<SvPoint> p;
    // IDs are the positions in the list, as size() is read before the append. Expected lists
    // therefore describe curves numbered from 0.
    for (const auto &[x, y] : xy)
        p.append(SvPoint{int32_t(p.size()), x, y, 0.0f});
    return p;
}

// Origin (10, 5), scale 2, values 0..4: the box spans y 1 to 9.
SvCurveEdit::Frame frame(float originX = 10.0f, float scale = 2.0f)
{
    // The middle value 2 lies at originY, so a value v is at y = 5 + (v - 2) * scale. x is the
    // plain distance from originX, without the scale: mouse (13, 7) reads as x 3 and value 3.
    SvCurveEdit::Frame f;
    f.originX = originX;
    f.originY = 5.0f;
    f.scale = scale;
    f.realMin = 0.0f;
    f.realMax = 4.0f;
    f.range = 4.0f;
    return f;
}

// A score with overlapping objects around (5, 5): two cursors on a circle,
// two triggers, a curve and the circle itself.
struct Overlap {
    SvScore score{QStringLiteral("pick"), 0, 20, 10};
    // These pointers come from the score's add calls; this struct never deletes them.
    SvTraject *circle = nullptr;
    SvCursor *cursor0 = nullptr;
    SvCursor *cursor1 = nullptr;
    SvTrigger *trigger0 = nullptr;
    SvTrigger *trigger1 = nullptr;
    SvCurve *curve = nullptr;

    Overlap()
    {
        circle = score.addTraject(pt(5, 4), 0, 0, 0, 0, QStringLiteral("circle"), white,
                                  CircleShape);
        // Centre (5, 4) and radius 1 put the point (5, 5) exactly on the circle.
        circle->setCircle(SvCircle{1.0f, pt(5, 4)});
        circle->updateBounds(pt(5, 4), 1.0f);
        cursor0 = score.addCursor(pt(5, 5), 0, 0, circle, 0, 0, QStringLiteral("c0"), white, true,
                                  0, 0.5f, 0.0f, 0.0f);
        cursor1 = score.addCursor(pt(5, 5), 1, 0, circle, 0, 0, QStringLiteral("c1"), white, true,
                                  0, 0.5f, 0.0f, 0.0f);
        // Both cursors have the same place and bounds, so a pick at (5, 5) can't tell them apart
        // by distance. The triggers below are set up the same way.
        cursor0->updateBounds(pt(5, 5), 0.5f);
        cursor1->updateBounds(pt(5, 5), 0.5f);
        trigger0 = score.addTrigger(pt(5, 5), 0, 0, 0, 0, QStringLiteral("t0"), white,
                                    QStringLiteral("h"), 1, 1);
        trigger1 = score.addTrigger(pt(5, 5), 1, 0, 0, 0, QStringLiteral("t1"), white,
                                    QStringLiteral("h"), 1, 1);
        trigger0->updateBounds(pt(5, 5), 0.5f);
        trigger1->updateBounds(pt(5, 5), 0.5f);
        // The curve starts at x 4, so a mouse at x 5 is halfway between its two points, where the
        // value is 0.5.
        curve = score.addCurve(pt(4, 5), 0, 0, 0, 0, QStringLiteral("curve"), white, white,
                               points({{0, 0}, {2, 1}}), 2, 0.0f, 1.0f, 1.0f, 0.0f, 20,
                               QStringLiteral("h"), 1);
        curve->updateBounds(pt(4, 5), 0.5f);
    }
};

} // namespace

class tst_SvViewEdit : public QObject
{
    Q_OBJECT

private slots:
    void pickPriority_data();
    void pickPriority();
    void pickKeepsFlagsOfHitsAfterTheSelection();
    void pickClearsMissedObjects();

    void valueMapping_data();
    void valueMapping();
    void dragClamps_data();
    void dragClamps();
    void insertPoint_data();
    void insertPoint();
    void insertTooCloseRefusedWithItsLine();
    void deletePoint_data();
    void deletePoint();
    void drawnPoint_data();
    void drawnPoint();

    void angles_data();
    void angles();
    void cursorPlace_data();
    void cursorPlace();
};

void tst_SvViewEdit::pickPriority_data()
{
    QTest::addColumn<bool>("cursors");
    QTest::addColumn<bool>("triggers");
    QTest::addColumn<bool>("curves");
    QTest::addColumn<bool>("trajects");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("nbCursors");
    QTest::addColumn<int>("nbTriggers");

    // Among cursors at one place the highest wins, but among triggers the lowest does. Both
    // cursors and both triggers are still listed in the result.
    QTest::newRow("all shown: highest cursor") << true << true << true << true << "c1" << 2 << 2;
    QTest::newRow("cursors hidden: lowest trigger") << false << true << true << true << "t0" << 0
                                                    << 2;
    QTest::newRow("cursors, triggers hidden: curve")
        << false << false << true << true << "curve" << 0 << 0;
    QTest::newRow("only trajects shown") << false << false << false << true << "circle" << 0 << 0;
    // The empty name stands for no selection. QString treats a null and an empty string as equal,
    // so it matches the QString() used when selected is null.
    QTest::newRow("nothing shown") << false << false << false << false << "" << 0 << 0;
}

void tst_SvViewEdit::pickPriority()
{
    QFETCH(bool, cursors);
    QFETCH(bool, triggers);
    QFETCH(bool, curves);
    QFETCH(bool, trajects);
    QFETCH(QString, selected);
    QFETCH(int, nbCursors);
    QFETCH(int, nbTriggers);

    Overlap o;
    // The filter takes trajects, cursors, curves, triggers, which is not the order of the table's
    // columns. All four are bool, so a swap would still compile.
    const SvViewPick::Result r =
        SvViewPick::pick(o.score, 5.0f, 5.0f, {trajects, cursors, curves, triggers}, false, 1.0f);
    QCOMPARE(r.selected ? r.selected->name() : QString(), selected);
    QCOMPARE(int(r.cursors.size()), nbCursors);
    QCOMPARE(int(r.triggers.size()), nbTriggers);
    if (r.selected) {
        // With the shift argument false, the pick highlights its choice but doesn't select it.
        QVERIFY(r.selected->isHighlighted());
        QVERIFY(!r.selected->isSelected());
    }
}

void tst_SvViewEdit::pickKeepsFlagsOfHitsAfterTheSelection()
{
    Overlap o;
    // Selected but not highlighted is a state that shows any change: a highlight from the pick, or
    // a clearing of the selection, would fail the checks at the end.
    o.trigger0->setHighlighted(false);
    o.trigger0->setSelected(true);
    const SvViewPick::Result r = SvViewPick::pick(o.score, 5.0f, 5.0f, {}, true, 1.0f);
    QCOMPARE(r.selected, o.cursor1);
    // Shift marks the selection, and each cursor hit on the way.
    QVERIFY(o.cursor1->isSelected());
    QVERIFY(o.cursor0->isSelected() && o.cursor0->isHighlighted());
    // The trigger under the cursor is listed, its flags left as they were.
    QCOMPARE(r.triggers.size(), 2);
    QVERIFY(o.trigger0->isSelected());
    QVERIFY(!o.trigger0->isHighlighted());
}

void tst_SvViewEdit::pickClearsMissedObjects()
{
    Overlap o;
    // Shift leaves cursor1 selected, so the miss that follows has a flag to clear.
    SvViewPick::pick(o.score, 5.0f, 5.0f, {}, true, 1.0f);
    const SvViewPick::Result r = SvViewPick::pick(o.score, 15.0f, 9.0f, {}, false, 1.0f);
    QVERIFY(!r.selected);
    for (SvObject *object : {static_cast<SvObject *>(o.cursor1), static_cast<SvObject *>(o.curve),
                             static_cast<SvObject *>(o.circle)}) {
        QVERIFY(!object->isSelected());
        QVERIFY(!object->isHighlighted());
    }
    // Hidden kinds are not touched.
    SvViewPick::pick(o.score, 5.0f, 5.0f, {}, true, 1.0f);
    // The second filter entry hides the cursors, so cursor1 keeps its selection although the mouse
    // is far away from it.
    SvViewPick::pick(o.score, 15.0f, 9.0f, {true, false, true, true}, false, 1.0f);
    QVERIFY(o.cursor1->isSelected());
}

void tst_SvViewEdit::valueMapping_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("clamped");

    // y 5 is originY and gives the middle value 2. In the next row y 8 gives 2 + (8 - 5) / 2 =
    // 3.5.
    QTest::newRow("middle") << 2.0f << 5.0f << 2.0f << 2.0f;
    QTest::newRow("inside") << 2.0f << 8.0f << 3.5f << 3.5f;
    // 2 + (12 - 5) / 2 = 5.5 is past realMax, so the clamped reading is 4. Below the box, 2 + (-3
    // - 5) / 2 = -2 becomes 0.
    QTest::newRow("above the box") << 2.0f << 12.0f << 5.5f << 4.0f;
    QTest::newRow("below the box") << 2.0f << -3.0f << -2.0f << 0.0f;
    // Without a usable scale, valueAt gives the middle value 2. The clamped reading differs for
    // scale 0, where a mouse above the origin gives realMax, but is also 2 for infinity and NaN.
    QTest::newRow("scale 0") << 0.0f << 8.0f << 2.0f << 4.0f;
    QTest::newRow("scale infinite") << float(INFINITY) << 8.0f << 2.0f << 2.0f;
    QTest::newRow("scale NaN") << float(NAN) << 8.0f << 2.0f << 2.0f;
}

void tst_SvViewEdit::valueMapping()
{
    QFETCH(float, scale);
    QFETCH(float, y);
    QFETCH(float, value);
    QFETCH(float, clamped);

    const SvCurveEdit::Frame f = frame(10.0f, scale);
    QCOMPARE(f.valueAt(y), value);
    const float c = f.clampedValueAt(y);
    QVERIFY(std::isfinite(c));
    QCOMPARE(c, clamped);
    // The way back from value to y exists only for a finite scale other than 0. It uses the
    // unclamped value, so it also holds outside the box: 5.5 returns to y 12.
    if (std::isfinite(scale) && scale != 0.0f)
        QCOMPARE(f.yOf(value), y);
}

void tst_SvViewEdit::dragClamps_data()
{
    QTest::addColumn<QVector<SvPoint>>("pts");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("mouseX");
    QTest::addColumn<float>("mouseY");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("value");

    // With the origin at 10 these points lie at mouse x 10, 12 and 14.
    const QVector<SvPoint> three = points({{0, 1}, {2, 2}, {4, 3}});
    QTest::newRow("inner, free") << three << 1 << 13.0f << 7.0f << 3.0f << 3.0f;
    // The mouse asks for x 10, but the neighbour at 4 holds the point at 3.999. On the left side,
    // x -5 is held at 0.001.
    QTest::newRow("inner, past the right neighbour") << three << 1 << 20.0f << 7.0f
                                                     << 4.0f - spacing << 3.0f;
    QTest::newRow("inner, past the left neighbour") << three << 1 << 5.0f << 7.0f << spacing
                                                    << 3.0f;
    // The first point doesn't follow the mouse in x, as the other offsets are measured from it.
    // Its value does follow: 2 + (3 - 5) / 2 = 1.
    QTest::newRow("first keeps x 0") << three << 0 << 12.0f << 3.0f << 0.0f << 1.0f;
    // There is no neighbour on the right, so 30 - 10 = 20 is accepted.
    QTest::newRow("last, only the left limit") << three << 2 << 30.0f << 5.0f << 20.0f << 2.0f;
    QTest::newRow("last, held from its neighbour") << three << 2 << 11.0f << 5.0f
                                                   << 2.0f + spacing << 2.0f;
    QTest::newRow("above the box: realMax") << three << 1 << 13.0f << 50.0f << 3.0f << 4.0f;
    QTest::newRow("below the box: realMin") << three << 1 << 13.0f << -50.0f << 3.0f << 0.0f;
    // The neighbours of point 2 are at 1 and 1.002, so both limits come to about 1.001. That
    // leaves no range to move in, and x stays 1.0015 although the mouse asks for 5.
    const QVector<SvPoint> tight = points({{0, 1}, {1, 2}, {1.0015f, 2}, {1.002f, 3}});
    QTest::newRow("inner with no room keeps its x") << tight << 2 << 15.0f << 5.0f << 1.0015f
                                                    << 2.0f;
}

void tst_SvViewEdit::dragClamps()
{
    QFETCH(QVector<SvPoint>, pts);
    QFETCH(int, index);
    QFETCH(float, mouseX);
    QFETCH(float, mouseY);
    QFETCH(float, x);
    QFETCH(float, value);

    const SvCurveEdit::Limits limits = SvCurveEdit::limitsFor(pts, index, spacing);
    // The point's own x goes in beside the limits; it is what the rows that keep their x expect
    // back.
    const SvCurveEdit::Dragged d =
        SvCurveEdit::dragTo(frame(), limits, pts[index].x, mouseX, mouseY);
    QCOMPARE(d.x, x);
    QCOMPARE(d.value, value);
}

void tst_SvViewEdit::insertPoint_data()
{
    QTest::addColumn<QVector<SvPoint>>("pts");
    QTest::addColumn<float>("originX");
    QTest::addColumn<float>("mouseX");
    QTest::addColumn<float>("mouseY");
    QTest::addColumn<QVector<SvPoint>>("expected");
    QTest::addColumn<float>("newOriginX");

    const QVector<SvPoint> three = points({{0, 1}, {2, 2}, {4, 3}});
    // The mouse gives x 11 - 10 = 1 and value 2 + (7 - 5) / 2 = 3. The points after it move up one
    // place and get new IDs.
    QTest::newRow("between two points")
        << three << 10.0f << 11.0f << 7.0f << points({{0, 1}, {1, 3}, {2, 2}, {4, 3}}) << 10.0f;
    QTest::newRow("after the last point")
        << three << 10.0f << 16.0f << 50.0f << points({{0, 1}, {2, 2}, {4, 3}, {6, 4}}) << 10.0f;
    // x 3.9999 is just 0.0001 from the last point, less than the spacing, and is still taken as it
    // is.
    QTest::newRow("between the last two, not held off the last")
        << three << 10.0f << 13.9999f << 5.0f
        << points({{0, 1}, {2, 2}, {3.9999f, 2}, {4, 3}}) << 10.0f;
    // The new point becomes x 0 and the origin moves from 10 to 8, so the old offsets grow by 2:
    // 0, 2, 4 become 2, 4, 6. Their places in the score stay the same.
    QTest::newRow("left of the first point: origin moves")
        << three << 10.0f << 8.0f << -50.0f << points({{0, 0}, {2, 1}, {4, 2}, {6, 3}}) << 8.0f;
    // First x above 0: the mouse is right of the origin but left of the
    // first point; the old points move left by as much as the origin moves
    // right.
    QTest::newRow("left of a first point above x 0")
        << points({{3, 1}, {5, 2}}) << 10.0f << 12.0f << 5.0f
        << points({{0, 2}, {1, 1}, {3, 2}}) << 12.0f;
    // The only point has to be at x 0, so the origin moves to the mouse.
    QTest::newRow("into an empty curve") << QVector<SvPoint>() << 10.0f << 12.0f << 5.0f
                                         << points({{0, 2}}) << 12.0f;
}

void tst_SvViewEdit::insertPoint()
{
    QFETCH(QVector<SvPoint>, pts);
    QFETCH(float, originX);
    QFETCH(float, mouseX);
    QFETCH(float, mouseY);
    QFETCH(QVector<SvPoint>, expected);
    QFETCH(float, newOriginX);

    const SvCurveEdit::Edit e =
        SvCurveEdit::insertPoint(pts, frame(originX), mouseX, mouseY, spacing);
    QVERIFY(e.done);
    // The loop indexes both lists by the expected size, so the sizes must agree first; a failed
    // QCOMPARE leaves the function.
    QCOMPARE(e.points.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(e.points[i].ID, i);
        QCOMPARE(e.points[i].x, expected[i].x);
        QCOMPARE(e.points[i].y, expected[i].y);
        // Every old point keeps its place in the score.
        if (i > 0)
            QVERIFY(e.points[i].x > e.points[i - 1].x);
    }
    QCOMPARE(e.originX, newOriginX);
}

void tst_SvViewEdit::insertTooCloseRefusedWithItsLine()
{
    // The mouse at 11.001 asks for x 1.001, between points at 1 and 1.002. That gap of 0.002 has
    // no room for the spacing on both sides.
    const QVector<SvPoint> close = points({{0, 1}, {1, 1}, {1.002f, 1}, {3, 1}});
    // The capture must exist before the call, or the printed line would be missed.
    SvStdoutCapture out;
    const SvCurveEdit::Edit e = SvCurveEdit::insertPoint(close, frame(), 11.001f, 5.0f, spacing);
    // The whole output is compared, so a second line would fail as well.
    QCOMPARE(out.lines(), QStringList{QStringLiteral(
                              "No space left for that x - point wasn't added on the curve")});
    QVERIFY(!e.done);
}

void tst_SvViewEdit::deletePoint_data()
{
    QTest::addColumn<QVector<SvPoint>>("pts");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QVector<SvPoint>>("expected");
    QTest::addColumn<float>("newOriginX");

    const QVector<SvPoint> three = points({{0, 1}, {2, 2}, {5, 3}});
    QTest::newRow("inner") << three << 1 << true << points({{0, 1}, {5, 3}}) << 10.0f;
    QTest::newRow("last") << three << 2 << true << points({{0, 1}, {2, 2}}) << 10.0f;
    // The point at x 2 becomes x 0 and the origin moves from 10 to 12. The last point's offset
    // drops from 5 to 3, which keeps it at 15 in the score.
    QTest::newRow("first: the second becomes the origin")
        << three << 0 << true << points({{0, 2}, {3, 3}}) << 12.0f;
    // Deleting would leave a single point, so the edit is refused.
    QTest::newRow("two points refused") << points({{0, 1}, {2, 2}}) << 0 << false
                                        << QVector<SvPoint>() << 0.0f;
    // Valid indices are 0 to 2; the rows on both sides of that range must be refused without a
    // change.
    QTest::newRow("index past the end") << three << 3 << false << QVector<SvPoint>() << 0.0f;
    QTest::newRow("index -1") << three << -1 << false << QVector<SvPoint>() << 0.0f;
}

void tst_SvViewEdit::deletePoint()
{
    QFETCH(QVector<SvPoint>, pts);
    QFETCH(int, index);
    QFETCH(bool, done);
    QFETCH(QVector<SvPoint>, expected);
    QFETCH(float, newOriginX);

    const SvCurveEdit::Edit e = SvCurveEdit::deletePoint(pts, index, 10.0f);
    QCOMPARE(e.done, done);
    // A refused edit is checked by its flag alone; the empty list and the 0 in those rows are
    // never compared.
    if (!done)
        return;
    QCOMPARE(e.points, expected);
    QCOMPARE(e.originX, newOriginX);
}

void tst_SvViewEdit::drawnPoint_data()
{
    QTest::addColumn<SvPoint>("last");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("mouseX");
    QTest::addColumn<float>("mouseY");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("value");

    QTest::newRow("right of the last") << pt(1, 2) << 2.0f << 13.0f << 7.0f << 3.0f << 3.0f;
    // The mouse gives x 0.5, left of the last point at 1, so the new point is placed at 1.001.
    // Drawn points therefore keep increasing in x.
    QTest::newRow("left of the last: held after it")
        << pt(1, 2) << 2.0f << 10.5f << 7.0f << 1.0f + spacing << 3.0f;
    QTest::newRow("on the last: held after it") << pt(1, 2) << 2.0f << 11.0f << 5.0f
                                                << 1.0f + spacing << 2.0f;
    QTest::newRow("above the range") << pt(1, 2) << 2.0f << 13.0f << 40.0f << 3.0f << 4.0f;
    QTest::newRow("below the range") << pt(1, 2) << 2.0f << 13.0f << -40.0f << 3.0f << 0.0f;
    // Scale 0 gives the middle value here even with the mouse far above, unlike clampedValueAt,
    // which gives realMax in valueMapping.
    QTest::newRow("scale 0: the middle value") << pt(1, 2) << 0.0f << 13.0f << 40.0f << 3.0f
                                               << 2.0f;
}

void tst_SvViewEdit::drawnPoint()
{
    QFETCH(SvPoint, last);
    QFETCH(float, scale);
    QFETCH(float, mouseX);
    QFETCH(float, mouseY);
    QFETCH(float, x);
    QFETCH(float, value);

    // The ID 7 matches no position in a list; it shows that the new point takes the ID it is
    // given.
    const SvPoint p = SvCurveEdit::drawnPoint(last, frame(10.0f, scale), mouseX, mouseY, spacing, 7);
    QCOMPARE(p.ID, 7);
    QCOMPARE(p.x, x);
    QCOMPARE(p.y, value);
    QCOMPARE(p.z, 0.0f);
}

void tst_SvViewEdit::angles_data()
{
    QTest::addColumn<float>("dx");
    QTest::addColumn<float>("dy");
    QTest::addColumn<float>("degrees");

    // A plain dy / dx would be 0 / 0, which is NaN; the expected angle is 0.
    QTest::newRow("both zero") << 0.0f << 0.0f << 0.0f;
    QTest::newRow("negative zeros") << -0.0f << -0.0f << 0.0f;
    QTest::newRow("x zero, y up") << 0.0f << 2.0f << 90.0f;
    // Dividing by negative zero flips the sign of infinity, which would turn 90 into -90.
    QTest::newRow("x negative zero, y up") << -0.0f << 2.0f << 90.0f;
    QTest::newRow("x zero, y down") << 0.0f << -2.0f << -90.0f;
    QTest::newRow("45 degrees") << 3.0f << 3.0f << 45.0f;
    // Opposite directions share one angle, as -3 / -3 and 3 / 3 are both 1. For the same reason
    // the row with y zero expects 0 and not 180.
    QTest::newRow("opposite quadrant folds") << -3.0f << -3.0f << 45.0f;
    QTest::newRow("y zero") << -4.0f << 0.0f << 0.0f;
}

void tst_SvViewEdit::angles()
{
    QFETCH(float, dx);
    QFETCH(float, dy);
    QFETCH(float, degrees);
    const float a = SvViewMath::angleDegrees(dx, dy);
    QVERIFY(std::isfinite(a));
    // QCOMPARE's tolerance for floats is relative, so next to 0 it accepts nothing but 0. Adding 1
    // to both sides allows for small rounding errors there.
    QCOMPARE(a + 1.0f, degrees + 1.0f);
}

void tst_SvViewEdit::cursorPlace_data()
{
    QTest::addColumn<int>("shape");
    // For a circle a is the centre and b is unused; for a line they are its start and end, and
    // radius is unused.
    QTest::addColumn<SvPoint>("a");
    QTest::addColumn<SvPoint>("b");
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("offset");
    QTest::addColumn<SvPoint>("expected");

    // A quarter of the circumference for radius 2: 2 * pi * 2 / 4, about 3.14. From the start at
    // (7, 5) this leads to (5, 7), directly above the centre.
    const float quarter = float(2.0 * 3.141592653589793 * 2.0 / 4.0);
    QTest::newRow("circle, start") << int(CircleShape) << pt(5, 5) << pt(0, 0) << 2.0f << 0.0f
                                   << pt(7, 5);
    QTest::newRow("circle, a quarter") << int(CircleShape) << pt(5, 5) << pt(0, 0) << 2.0f
                                       << quarter << pt(5, 7);
    // The offset can't be turned into an angle by dividing by radius 0; the expected place is the
    // centre.
    QTest::newRow("circle of radius 0") << int(CircleShape) << pt(5, 5) << pt(0, 0) << 0.0f
                                        << 3.0f << pt(5, 5);
    QTest::newRow("line to the right") << int(LineShape) << pt(1, 1) << pt(5, 1) << 0.0f << 2.0f
                                       << pt(3, 1);
    QTest::newRow("line to the left") << int(LineShape) << pt(5, 1) << pt(1, 1) << 0.0f << 2.0f
                                      << pt(3, 1);
    // The offset runs from a towards b, so 3 along the way from y 5 down to y 1 is y 2.
    QTest::newRow("line downwards") << int(LineShape) << pt(1, 5) << pt(1, 1) << 0.0f << 3.0f
                                    << pt(1, 2);
    QTest::newRow("line upwards") << int(LineShape) << pt(1, 1) << pt(1, 5) << 0.0f << 3.0f
                                  << pt(1, 4);
    // A line without length has no direction, so the offset is expected along x: 2 + 3 = 5.
    QTest::newRow("line of length 0") << int(LineShape) << pt(2, 2) << pt(2, 2) << 0.0f << 3.0f
                                      << pt(5, 2);
}

void tst_SvViewEdit::cursorPlace()
{
    QFETCH(int, shape);
    QFETCH(SvPoint, a);
    QFETCH(SvPoint, b);
    QFETCH(float, radius);
    QFETCH(float, offset);
    QFETCH(SvPoint, expected);

    SvScore score(QStringLiteral("place"), 0, 20, 10);
    SvTraject *t = score.addTraject(a, 0, 0, 0, 0, QStringLiteral("t"), white, shape);
    if (shape == CircleShape)
        t->setCircle(SvCircle{radius, a});
    else
        t->setLine(a, b);
    const SvPoint p = SvViewMath::cursorPlace(*t, offset);
    QVERIFY(std::isfinite(p.x) && std::isfinite(p.y));
    // The quarter offset is a rounded pi, so the place can be slightly off. A fixed tolerance of
    // 1e-5 allows for that, and the message shows the point that was found.
    QVERIFY2(std::fabs(p.x - expected.x) < 1e-5f && std::fabs(p.y - expected.y) < 1e-5f,
             qPrintable(QStringLiteral("(%1, %2)").arg(p.x).arg(p.y)));
    QCOMPARE(p.ID, 0);
    QCOMPARE(p.z, 0.0f);
}

QTEST_APPLESS_MAIN(tst_SvViewEdit)
#include "tst_SvViewEdit.moc"
