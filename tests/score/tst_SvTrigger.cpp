/*
 * Checks that a trigger keeps its bounding box as state of its own, set by the constructor and
 * updateBounds and used by contains() for hits. The tests build their trigger with makeTrigger,
 * whose host, port and value the constructor test reads back.
 */
#include "SvTrigger.h"

#include "SvModelTestUtil.h"

#include <limits>

class tst_SvTrigger : public QObject
{
    Q_OBJECT

private slots:
    void constructorPlacesBoxOfGlyphOne();
    void updateBoundsKeepsCornerIDsAndPosition();
    void contains_data();
    void contains();
    void boxFollowsOnlyUpdateBounds();
};

namespace {

SvTrigger makeTrigger(SvPoint position)
{
    return SvTrigger(4, 40, 2, 1, QStringLiteral("t"), true, position,
                     SvColor{0, QColor(1, 2, 3, 4)}, QStringLiteral("localhost"), 3000, 7);
}

} // namespace

void tst_SvTrigger::constructorPlacesBoxOfGlyphOne()
{
    const SvTrigger t = makeTrigger(svPt(10, 5, 3));
    QCOMPARE(t.type(), int32_t(TriggerObject));
    // The half side is 1 and the top-left corner comes first: (10 - 1, 5 + 1), then (10 + 1, 5 -
    // 1).
    QCOMPARE(t.boundingBox(), (SvBounds{svPt(9, 6), svPt(11, 4)}));
    QCOMPARE(t.position(), svPt(10, 5, 3));
    QCOMPARE(t.host(), QStringLiteral("localhost"));
    QCOMPARE(t.port(), 3000);
    QCOMPARE(t.value(), 7);
    QVERIFY(!t.isSelected());
    QVERIFY(!t.isHighlighted());
}

void tst_SvTrigger::updateBoundsKeepsCornerIDsAndPosition()
{
    SvTrigger t = makeTrigger(svPt(0, 0));
    // The leading 9 is not a coordinate: the box is centred on x 10, y 5.
    t.updateBounds(SvPoint{9, 10, 5, 2}, 0.5f);
    QCOMPARE(t.boundingBox(), (SvBounds{svPt(9.5f, 5.5f), svPt(10.5f, 4.5f)}));
    QCOMPARE(t.position(), svPt(0, 0));
}

void tst_SvTrigger::contains_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<bool>("inside");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("centre") << 10.0f << 5.0f << true;
    // Edges count as inside; 9.5 and 4.5 are exact in binary, so no rounding blurs the limit.
    QTest::newRow("bottom-left corner") << 9.5f << 4.5f << true;
    QTest::newRow("top-right corner") << 10.5f << 5.5f << true;
    QTest::newRow("just right") << 10.51f << 5.0f << false;
    QTest::newRow("just below") << 10.0f << 4.49f << false;
    // Comparisons with NaN are false, so a check that only rejects points beyond an edge would
    // accept these rows.
    QTest::newRow("NaN x") << nan << 5.0f << false;
    QTest::newRow("NaN y") << 10.0f << nan << false;
}

void tst_SvTrigger::contains()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(bool, inside);

    SvTrigger t = makeTrigger(svPt(10, 5));
    t.updateBounds(svPt(10, 5), 0.5f);
    QCOMPARE(t.contains(x, y), inside);
}

void tst_SvTrigger::boxFollowsOnlyUpdateBounds()
{
    SvTrigger t = makeTrigger(svPt(10, 5));
    const SvBounds before = t.boundingBox();
    t.setHost(QStringLiteral("10.0.0.1"));
    t.setPort(1);
    t.setValue(-3);
    t.setPosition(svPt(50, 50));
    // The box still spans 9 to 11 and 4 to 6, so a caller that moves a trigger must also call
    // updateBounds.
    QCOMPARE(t.boundingBox(), before);
    QVERIFY(!t.contains(50, 50));

    t.updateBounds(t.position(), 1.0f);
    QVERIFY(t.contains(50, 50));
    QCOMPARE(t.host(), QStringLiteral("10.0.0.1"));
    QCOMPARE(t.port(), 1);
    QCOMPARE(t.value(), -3);
}

QTEST_GUILESS_MAIN(tst_SvTrigger)
#include "tst_SvTrigger.moc"
