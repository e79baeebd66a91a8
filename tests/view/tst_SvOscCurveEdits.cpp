/*
 * Checks the curve-editing rules of SvOscCurveCollection and SvOscCurveEdits: points stay ordered
 * in x with a minimum gap, IDs match positions, and the value range widens only when an edit
 * succeeds. The collection is driven by scripted begin, point and end steps, since its results
 * depend on call order. Insert, change and remove are table tests: a _data slot supplies a
 * starting curve and the expected outcome, and the slot of the same name applies one edit in place
 * and compares the x values and IDs.
 */
#include "SvOscCurveEdits.h"

#include <QTest>

namespace {

QVector<SvPoint> xs(std::initializer_list<float> values)
{
    QVector<SvPoint> points;
    // The ID is the size before the append, so xs({0, 3}) gives IDs 0 and 1. The cast is needed
    // because braces forbid narrowing from the container's size type.
    for (float x : values)
        points.append(SvPoint{int32_t(points.size()), x, 1.0f, 0.0f});
    return points;
}

QList<float> xOf(const QVector<SvPoint> &points)
{
    QList<float> out;
    for (const SvPoint &p : points)
        out << p.x;
    return out;
}

// Holds for an empty curve too. Edits in the middle must renumber: removing index 1 of three
// points leaves IDs 0 and 2, which have to become 0 and 1.
bool idsAreIndices(const QVector<SvPoint> &points)
{
    for (qsizetype n = 0; n < points.size(); ++n)
        if (points[n].ID != n)
            return false;
    return true;
}

// Minimum x gap passed to the calls under test. Some rows use literals chosen around it, such as
// 0.0019f, just under twice this value, so changing it means revisiting those rows.
constexpr float spacing = 0.001f;

} // namespace

using Points = QVector<SvPoint>;
using Floats = QList<float>;

class tst_SvOscCurveEdits : public QObject
{
    Q_OBJECT

private slots:
    void collection_data();
    void collection();
    void secondBeginKeepsTheFirst();
    void insert_data();
    void insert();
    void change_data();
    void change();
    void remove_data();
    void remove();
};

// Steps: 'b' begin, 'p' point (x, y), 'e' end.
struct Step {
    char kind;
    float x = 0.0f;
    float y = 0.0f;
};
// QTest data columns need their type known to the meta-type system.
Q_DECLARE_METATYPE(QList<Step>)

void tst_SvOscCurveEdits::collection_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("made");          // curves made
    QTest::addColumn<Floats>("lastX");      // points of the last curve made
    QTest::addColumn<Floats>("lastY");
    QTest::addColumn<float>("lowest");
    QTest::addColumn<float>("highest");
    // The first x, 5, becomes 0. The second 5 is then far enough away and stays. The third, 4,
    // lies behind it and is raised to 5 + spacing. The y values are kept as given.
    QTest::newRow("raised and zeroed x")
        << QList<Step>{{'b'}, {'p', 5, 3}, {'p', 5, 4}, {'p', 4, -1}, {'e'}} << 1
        << Floats{0.0f, 5.0f, 5.0f + spacing} << Floats{3, 4, -1} << -1.0f << 4.0f;
    // The y values are 5 and 6, yet the lowest is 0: the range starts at 0 and only widens.
    QTest::newRow("range holds 0") << QList<Step>{{'b'}, {'p', 2, 5}, {'p', 3, 6}, {'e'}} << 1
                                   << Floats{0, 3} << Floats{5, 6} << 0.0f << 6.0f;
    // The failed end still closes the collection, so the later point is ignored and the second end
    // has nothing to finish. With no curve made, the remaining columns are fillers that are not
    // compared.
    QTest::newRow("one point makes nothing")
        << QList<Step>{{'b'}, {'p', 1, 1}, {'e'}, {'p', 2, 2}, {'e'}} << 0 << Floats() << Floats()
        << 0.0f << 0.0f;
    QTest::newRow("second end makes nothing")
        << QList<Step>{{'b'}, {'p', 1, 1}, {'p', 2, 2}, {'e'}, {'e'}} << 1 << Floats{0, 2}
        << Floats{1, 2} << 0.0f << 2.0f;
    QTest::newRow("points while idle are ignored")
        << QList<Step>{{'p', 1, 1}, {'p', 2, 2}, {'e'}} << 0 << Floats() << Floats() << 0.0f << 0.0f;
}

void tst_SvOscCurveEdits::collection()
{
    QFETCH(QList<Step>, steps);
    QFETCH(int, made);
    SvOscCurveCollection c;
    int count = 0;
    QVector<SvPoint> last;
    float gotLowest = 0.0f, gotHighest = 0.0f;
    for (const Step &s : steps) {
        if (s.kind == 'b') {
            // Must succeed, so a step list may use 'b' only while the collection is idle.
            QVERIFY(c.begin(SvPoint{5, 1, 2, 0}, 7, 8, 1, 2, 3));
        } else if (s.kind == 'p') {
            c.addPoint(s.x, s.y, spacing);
        } else {
            // Read before end(), because the range belongs to the collection and end() resets
            // state.
            gotLowest = c.lowest;
            gotHighest = c.highest;
            QVector<SvPoint> points;
            if (c.end(points)) {
                ++count;
                last = points;
                QVERIFY(idsAreIndices(points));
            }
            // Checked after every end, including those that make no curve, so leftovers cannot
            // leak into the next collection.
            QVERIFY(!c.collecting);
            QVERIFY(c.points.isEmpty());
            QCOMPARE(c.count, 0);
        }
    }
    QCOMPARE(count, made);
    if (made) {
        QFETCH(Floats, lastX);
        QFETCH(Floats, lastY);
        QFETCH(float, lowest);
        QFETCH(float, highest);
        QCOMPARE(xOf(last), lastX);
        Floats y;
        for (const SvPoint &p : last)
            y << p.y;
        QCOMPARE(y, lastY);
        QCOMPARE(gotLowest, lowest);
        QCOMPARE(gotHighest, highest);
    }
}

void tst_SvOscCurveEdits::secondBeginKeepsTheFirst()
{
    SvOscCurveCollection c;
    QVERIFY(c.begin(SvPoint{0, 1, 2, 3}, 7, 8, 1, 2, 3));
    c.addPoint(0, 1, spacing);
    // A refused begin must leave everything alone: position, customID and colour keep their first
    // values, and the count of 1 shows the collected point survived.
    QVERIFY(!c.begin(SvPoint{0, 9, 9, 9}, 1, 1, 9, 9, 9));
    QCOMPARE(c.position, (SvPoint{0, 1, 2, 3}));
    QCOMPARE(c.customID, 7);
    QCOMPARE(c.red, 1);
    QCOMPARE(c.count, 1);
}

void tst_SvOscCurveEdits::insert_data()
{
    QTest::addColumn<Points>("before");
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("result");
    QTest::addColumn<Floats>("after");
    using R = SvOscCurveEdits::InsertResult;
    QTest::newRow("between") << xs({0, 1}) << 0.5f << int(R::Inserted) << Floats{0, 0.5f, 1};
    // The new point would need x of at least 0.001 and at most 0.0009, which cannot both hold, so
    // the curve stays unchanged.
    QTest::newRow("no room") << xs({0, 0.0019f}) << 0.0015f << int(R::NoSpace)
                             << Floats{0, 0.0019f};
    QTest::newRow("appended") << xs({0, 3}) << 7.0f << int(R::Inserted) << Floats{0, 3, 7};
    QTest::newRow("x 0 refused") << xs({0, 3}) << 0.0f << int(R::NotPositive) << Floats{0, 3};
    QTest::newRow("negative refused") << xs({0, 3}) << -1.0f << int(R::NotPositive) << Floats{0, 3};
    // The new point lands behind the existing 1, then moves up to 1.001 to keep the gap.
    QTest::newRow("equal x goes after, raised")
        << xs({0, 1, 2}) << 1.0f << int(R::Inserted) << Floats{0, 1, 1.0f + spacing, 2};
    QTest::newRow("just below next, lowered")
        << xs({0, 1, 2}) << 1.9999f << int(R::Inserted) << Floats{0, 1, 2.0f - spacing, 2};
    QTest::newRow("after the last, raised")
        << xs({0, 1}) << 1.0001f << int(R::Inserted) << Floats{0, 1, 1.0f + spacing};
    // An empty curve takes the point as it is; no starting point at 0 is added.
    QTest::newRow("empty curve") << Points() << 2.0f << int(R::Inserted) << Floats{2};
}

void tst_SvOscCurveEdits::insert()
{
    QFETCH(Points, before);
    QFETCH(float, x);
    QFETCH(int, result);
    QFETCH(Floats, after);
    float realMin = 0.0f, realMax = 1.0f;
    QCOMPARE(int(SvOscCurveEdits::insertPoint(before, x, 5.0f, spacing, realMin, realMax)), result);
    QCOMPARE(xOf(before), after);
    QVERIFY(idsAreIndices(before));
    const bool inserted = result == int(SvOscCurveEdits::InsertResult::Inserted);
    // The inserted y of 5 exceeds the initial maximum of 1, so a refused insert that still touched
    // the range would show here.
    QCOMPARE(realMax, inserted ? 5.0f : 1.0f);
}

void tst_SvOscCurveEdits::change_data()
{
    QTest::addColumn<Points>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("x");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<Floats>("after");
    QTest::newRow("left of the previous") << xs({0, 1, 2}) << 1 << -5.0f << true
                                          << Floats{0, spacing, 2};
    QTest::newRow("right of the next") << xs({0, 1, 2}) << 1 << 9.0f << true
                                       << Floats{0, 2.0f - spacing, 2};
    QTest::newRow("last point free to the right") << xs({0, 1, 2}) << 2 << 9.0f << true
                                                  << Floats{0, 1, 9};
    // Index 0 is fixed, as are indices outside the curve; all return false.
    QTest::newRow("first point stays") << xs({0, 1, 2}) << 0 << 0.5f << false << Floats{0, 1, 2};
    QTest::newRow("index n") << xs({0, 1, 2}) << 3 << 0.5f << false << Floats{0, 1, 2};
    QTest::newRow("negative index") << xs({0, 1, 2}) << -1 << 0.5f << false << Floats{0, 1, 2};
    // Neighbours closer than twice the spacing: the second rule decides.
    QTest::newRow("squeezed") << xs({0, 0.0015f, 0.0015f}) << 1 << 0.5f << true
                              << Floats{0, 0.0015f - spacing, 0.0015f};
}

void tst_SvOscCurveEdits::change()
{
    QFETCH(Points, before);
    QFETCH(int, index);
    QFETCH(float, x);
    QFETCH(bool, changed);
    QFETCH(Floats, after);
    float realMin = 0.0f, realMax = 1.0f;
    QCOMPARE(SvOscCurveEdits::changePoint(before, index, x, -3.0f, spacing, realMin, realMax),
             changed);
    QCOMPARE(xOf(before), after);
    // The new y of -3 lies below the initial minimum of 0, so the minimum moves only if the change
    // was accepted.
    QCOMPARE(realMin, changed ? -3.0f : 0.0f);
    QVERIFY(idsAreIndices(before));
}

void tst_SvOscCurveEdits::remove_data()
{
    QTest::addColumn<Points>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<Floats>("after");
    QTest::newRow("inner") << xs({0, 1, 2}) << 1 << true << Floats{0, 2};
    // A curve never drops below two points, so even the otherwise removable last point is refused
    // here.
    QTest::newRow("two points kept") << xs({0, 2}) << 1 << false << Floats{0, 2};
    QTest::newRow("first kept") << xs({0, 1, 2}) << 0 << false << Floats{0, 1, 2};
    QTest::newRow("index n") << xs({0, 1, 2}) << 3 << false << Floats{0, 1, 2};
    QTest::newRow("last") << xs({0, 1, 2, 3}) << 3 << true << Floats{0, 1, 2};
}

void tst_SvOscCurveEdits::remove()
{
    QFETCH(Points, before);
    QFETCH(int, index);
    QFETCH(bool, changed);
    QFETCH(Floats, after);
    QCOMPARE(SvOscCurveEdits::deletePoint(before, index), changed);
    QCOMPARE(xOf(before), after);
    QVERIFY(idsAreIndices(before));
}

QTEST_APPLESS_MAIN(tst_SvOscCurveEdits)
#include "tst_SvOscCurveEdits.moc"
