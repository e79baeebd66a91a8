/*
 * Tests how SvCursor behaves on a trajectory: the clamping of its offsets, the mirroring of its
 * run when the direction changes, the angle on lines and circles, the box around its position and
 * the copying of its time profiles. Small helpers build a line or a circle at the origin and put a
 * cursor on it; the slots then call the setters and read the getters back. The slots share no
 * state, since each builds its own objects.
 */
#include "SvCursor.h"
#include "SvTraject.h"

#include "SvModelTestUtil.h"

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

// Qt Test finds the tests through the meta-object, so a new one has to be declared here as a
// private slot. A slot ending in _data supplies the rows for the test whose name it extends, which
// then runs once per row.
class tst_SvCursor : public QObject
{
    Q_OBJECT

private slots:
    void constructorStartsAtInitialOffset_data();
    void constructorStartsAtInitialOffset();
    void clampOffsets_data();
    void clampOffsets();
    void setForwardMirrorsRunOnce();
    void setFinalOffsetMarksUserValue();
    void resetOffsetsKeepsCurrentOffset();
    void lineAngle_data();
    void lineAngle();
    void circleAngleFollowsOffset();
    void zeroLengthCircleGivesFiniteAngle();
    void box();
    void profilesAreCopied();
    void negativeZeroOffsetsLoseTheirSign_data();
    void negativeZeroOffsetsLoseTheirSign();
};

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The line starts at the origin, so the end point alone gives direction and length: (10, 0) is 10
// long, (3, 4) is 5 long. The constructor gets only the shape; setLine() supplies the ends.
std::unique_ptr<SvTraject> makeLine(SvPoint end)
{
    auto t = std::make_unique<SvTraject>(0, 0, 0, 0, QString(), true, svPt(0, 0), SvColor{},
                                         LineShape, 0, QList<int32_t>{});
    t->setLine(svPt(0, 0), end);
    t->setOrientation(FreeOrientation);
    return t;
}

std::unique_ptr<SvTraject> makeCircle(float radius)
{
    auto t = std::make_unique<SvTraject>(0, 0, 0, 0, QString(), true, svPt(0, 0), SvColor{},
                                         CircleShape, 0, QList<int32_t>{});
    t->setCircle(SvCircle{radius, svPt(0, 0)});
    return t;
}

// The parent is a bare pointer that the caller goes on owning. The tests declare it before the
// cursor, so that it is destroyed after it.
std::unique_ptr<SvCursor> makeCursor(SvTraject *parent, bool forward, float initOffset,
                                     float finalOffset, SvPoint position = svPt(0, 0))
{
    return std::make_unique<SvCursor>(3, 30, 1, 0, parent, QStringLiteral("c"), true, position,
                                      SvColor{}, false, forward, int32_t(SingleMode), nullptr,
                                      nullptr, 0, 0, 0.5f, initOffset, finalOffset);
}

} // namespace

void tst_SvCursor::constructorStartsAtInitialOffset_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<float>("init");
    QTest::addColumn<float>("final");
    QTest::addColumn<float>("offset");
    QTest::addColumn<float>("clampedInit");
    QTest::addColumn<float>("clampedFinal");
    QTest::addColumn<bool>("finalSet");

    QTest::newRow("forward") << true << 2.0f << 10.0f << 2.0f << 2.0f << 10.0f << false;
    // Going backward, the initial offset is measured from the far end: 10 - 2 = 8. initOffset()
    // itself still reports 2.
    QTest::newRow("backward counts from the end")
        << false << 2.0f << 10.0f << 8.0f << 2.0f << 10.0f << false;
    QTest::newRow("user final offset") << true << 2.0f << 6.0f << 2.0f << 2.0f << 6.0f << true;
    QTest::newRow("init beyond length") << true << 12.0f << 10.0f << 0.0f << 0.0f << 10.0f
                                        << false;
    // Each NaN gives way to a default, 0 and the full length 10, and the backward start follows
    // from these: 10 - 0 = 10.
    QTest::newRow("NaN offsets") << false << kNaN << kNaN << 10.0f << 0.0f << 10.0f << false;
}

void tst_SvCursor::constructorStartsAtInitialOffset()
{
    QFETCH(bool, forward);
    QFETCH(float, init);
    QFETCH(float, final);
    QFETCH(float, offset);
    QFETCH(float, clampedInit);
    QFETCH(float, clampedFinal);
    QFETCH(bool, finalSet);

    auto line = makeLine(svPt(10, 0));
    auto c = makeCursor(line.get(), forward, init, final);
    QCOMPARE(c->type(), int32_t(CursorObject));
    QCOMPARE(c->parentTraject(), line.get());
    QCOMPARE(c->offset(), offset);
    QCOMPARE(c->initOffset(), clampedInit);
    QCOMPARE(c->finalOffset(), clampedFinal);
    QCOMPARE(c->isFinalOffsetSet(), finalSet);
    QCOMPARE(c->isForward(), forward);
    QCOMPARE(c->speedFactor(), 1.0f);
    QVERIFY(!c->isDirectionChanged());
    QVERIFY(!c->isPlayFinished());
    QCOMPARE(c->nbSpeedStates(), 0);
    QCOMPARE(c->nbWidthStates(), 0);
}

void tst_SvCursor::clampOffsets_data()
{
    // The rows show two fallbacks. An initial offset that is NaN, negative or at least the length
    // becomes 0, not the nearest end. A final offset that is NaN, negative or at least the length
    // becomes the length and does not count as set.
    QTest::addColumn<bool>("forward");
    QTest::addColumn<float>("init");
    QTest::addColumn<float>("final");
    QTest::addColumn<float>("offset");
    QTest::addColumn<float>("expInit");
    QTest::addColumn<float>("expFinal");
    QTest::addColumn<bool>("expFinalSet");
    QTest::addColumn<float>("expOffset");

    // The parent is a line of length 10.
    QTest::newRow("init at 12") << true << 12.0f << 5.0f << 1.0f << 0.0f << 5.0f << true << 1.0f;
    QTest::newRow("init at length") << true << 10.0f << 5.0f << 1.0f << 0.0f << 5.0f << true
                                    << 1.0f;
    QTest::newRow("negative init") << true << -1.0f << 5.0f << 1.0f << 0.0f << 5.0f << true
                                   << 1.0f;
    QTest::newRow("NaN init") << true << kNaN << 5.0f << 1.0f << 0.0f << 5.0f << true << 1.0f;
    QTest::newRow("final at length") << true << 1.0f << 10.0f << 2.0f << 1.0f << 10.0f << false
                                     << 2.0f;
    QTest::newRow("final at 11") << true << 1.0f << 11.0f << 2.0f << 1.0f << 10.0f << false
                                 << 2.0f;
    QTest::newRow("negative final") << true << 1.0f << -2.0f << 2.0f << 1.0f << 10.0f << false
                                    << 2.0f;
    QTest::newRow("NaN final") << true << 1.0f << kNaN << 2.0f << 1.0f << 10.0f << false << 2.0f;
    // Two valid offsets in the wrong order are swapped, not rejected: 7 and 3 become 3 and 7.
    QTest::newRow("init 7 above set final 3")
        << true << 7.0f << 3.0f << 5.0f << 3.0f << 7.0f << true << 5.0f;
    QTest::newRow("forward, offset 9 above run")
        << true << 3.0f << 7.0f << 9.0f << 3.0f << 7.0f << true << 7.0f;
    QTest::newRow("forward, offset 1 below run")
        << true << 3.0f << 7.0f << 1.0f << 3.0f << 7.0f << true << 3.0f;
    // Backward, the run is measured from the far end and covers 10 - 5 = 5 to 10 - 1 = 9. So 4 is
    // raised to 5, and 9.5 in the next row is lowered to 9.
    QTest::newRow("backward, offset 4 below run")
        << false << 1.0f << 5.0f << 4.0f << 1.0f << 5.0f << true << 5.0f;
    QTest::newRow("backward, offset 9.5 above run")
        << false << 1.0f << 5.0f << 9.5f << 1.0f << 5.0f << true << 9.0f;
    QTest::newRow("forward, NaN offset") << true << 3.0f << 7.0f << kNaN << 3.0f << 7.0f << true
                                         << 3.0f;
    // A NaN offset goes to the lower end of the run in both directions. Here that is 5, where the
    // backward run ends, not 9, where it starts.
    QTest::newRow("backward, NaN offset") << false << 1.0f << 5.0f << kNaN << 1.0f << 5.0f
                                          << true << 5.0f;
    QTest::newRow("+kInf offset") << true << 3.0f << 7.0f << kInf << 3.0f << 7.0f << true << 7.0f;
    QTest::newRow("-kInf offset") << true << 3.0f << 7.0f << -kInf << 3.0f << 7.0f << true
                                 << 3.0f;
}

void tst_SvCursor::clampOffsets()
{
    QFETCH(bool, forward);
    QFETCH(float, init);
    QFETCH(float, final);
    QFETCH(float, offset);
    QFETCH(float, expInit);
    QFETCH(float, expFinal);
    QFETCH(bool, expFinalSet);
    QFETCH(float, expOffset);

    auto line = makeLine(svPt(10, 0));
    auto c = makeCursor(line.get(), forward, 0.0f, 10.0f);
    // All three values are stored before the one clamp because the rules tie them together: the
    // swap needs both ends, and the offset needs the finished run.
    c->setInitOffset(init);
    c->setFinalOffset(final);
    c->setOffset(offset);
    c->clampOffsets();
    QCOMPARE(c->initOffset(), expInit);
    QCOMPARE(c->finalOffset(), expFinal);
    QCOMPARE(c->isFinalOffsetSet(), expFinalSet);
    QCOMPARE(c->offset(), expOffset);
}

void tst_SvCursor::setForwardMirrorsRunOnce()
{
    auto line = makeLine(svPt(10, 0));
    auto c = makeCursor(line.get(), true, 1.0f, 10.0f);
    c->setOffset(4.0f);

    // The run is mirrored so that it covers the same stretch of the line: init becomes 10 - 10 = 0
    // and final 10 - 1 = 9, which backward spans the positions 1 to 10. The current offset is a
    // position on the line, so it stays at 4.
    c->setForward(false);
    QVERIFY(!c->isForward());
    QCOMPARE(c->initOffset(), 0.0f);
    QCOMPARE(c->finalOffset(), 9.0f);
    QVERIFY(c->isFinalOffsetSet());
    QVERIFY(c->isDirectionChanged());
    QCOMPARE(c->offset(), 4.0f);

    // The mark is cleared first to show that asking for the direction the cursor already has
    // neither sets it again nor mirrors the run back.
    c->setDirectionChanged(false);
    c->setForward(false);
    QVERIFY(!c->isDirectionChanged());
    QCOMPARE(c->initOffset(), 0.0f);
    QCOMPARE(c->finalOffset(), 9.0f);
}

void tst_SvCursor::setFinalOffsetMarksUserValue()
{
    auto line = makeLine(svPt(10, 0));
    auto c = makeCursor(line.get(), true, 0.0f, 10.0f);
    // The setter updates the mark at once by comparing with the length 10: 6 sets it, 10 clears
    // it.
    c->setFinalOffset(6.0f);
    QVERIFY(c->isFinalOffsetSet());
    c->setFinalOffset(10.0f);
    QVERIFY(!c->isFinalOffsetSet());
    // Not clamped until asked.
    c->setFinalOffset(25.0f);
    QCOMPARE(c->finalOffset(), 25.0f);
    c->clampOffsets();
    QCOMPARE(c->finalOffset(), 10.0f);
}

void tst_SvCursor::resetOffsetsKeepsCurrentOffset()
{
    auto line = makeLine(svPt(10, 0));
    auto c = makeCursor(line.get(), true, 2.0f, 6.0f);
    c->setOffset(5.0f);
    c->resetOffsets();
    QCOMPARE(c->initOffset(), 0.0f);
    QCOMPARE(c->finalOffset(), 10.0f);
    QVERIFY(!c->isFinalOffsetSet());
    QCOMPARE(c->offset(), 5.0f);
}

void tst_SvCursor::lineAngle_data()
{
    QTest::addColumn<SvPoint>("end");
    QTest::addColumn<float>("angle");

    QTest::newRow("rising") << svPt(3, 4) << 53.130104f;
    QTest::newRow("falling") << svPt(3, -4) << -53.130104f;
    // +180 would mean the same direction, but the exact comparison accepts only -180.
    QTest::newRow("leftwards") << svPt(-2, 0) << -180.0f;
    QTest::newRow("rising leftwards") << svPt(-3, 4) << 126.869896f;
    QTest::newRow("straight down") << svPt(0, -5) << -90.0f;
    // The true angle is about 0.0001 degrees; so small a rise has to count as none and give
    // exactly 0.
    QTest::newRow("almost along +x") << svPt(5, 0.00001f) << 0.0f;
    QTest::newRow("zero length") << svPt(0, 0) << 0.0f;
}

void tst_SvCursor::lineAngle()
{
    QFETCH(SvPoint, end);
    QFETCH(float, angle);

    auto line = makeLine(end);
    auto c = makeCursor(line.get(), true, 0.0f, line->length());
    SV_COMPARE_EXACT(c->angle(), angle);
    // Offsets on a line leave the angle alone.
    c->setOffset(0.5f);
    SV_COMPARE_EXACT(c->angle(), angle);

    // The cache follows a new parent at the next placing.
    auto other = makeLine(svPt(0, 7));
    c->setParentTraject(other.get());
    // The position is passed back unchanged; the call is made for the angle, which for (0, 7) is
    // straight up.
    c->updateBounds(c->position(), 1.0f);
    SV_COMPARE_EXACT(c->angle(), 90.0f);
}

void tst_SvCursor::circleAngleFollowsOffset()
{
    auto circle = makeCircle(1.0f);
    auto c = makeCursor(circle.get(), true, 0.0f, circle->length());
    QCOMPARE(c->angle(), 0.0f);
    c->setOffset(std::numbers::pi_v<float>);
    QCOMPARE(c->angle(), 180.0f);
    // On a circle, placing the cursor sets the angle back to 0 while the offset stays at pi. It is
    // setOffset() that turns an offset into an angle.
    c->updateBounds(c->position(), 1.0f);
    QCOMPARE(c->angle(), 0.0f);
    QCOMPARE(c->offset(), std::numbers::pi_v<float>);
}

void tst_SvCursor::zeroLengthCircleGivesFiniteAngle()
{
    auto circle = makeCircle(0.0f);
    auto c = makeCursor(circle.get(), true, 3.0f, 8.0f);
    QCOMPARE(c->initOffset(), 0.0f);
    QCOMPARE(c->finalOffset(), 0.0f);
    QCOMPARE(c->offset(), 0.0f);
    // An angle taken as a share of the length would divide by 0 here; the result has to be 0, not
    // infinity or NaN.
    c->setOffset(1.0f);
    QCOMPARE(c->angle(), 0.0f);
}

void tst_SvCursor::box()
{
    auto line = makeLine(svPt(10, 0));
    auto c = makeCursor(line.get(), true, 0.0f, 10.0f, svPt(5, 5, 2));
    // The box reaches 1 sideways and 2 up and down from (5, 5): x from 4 to 6, y from 7 to 3. The
    // top is the larger y, and both corners take z from the position. The outer parentheses keep
    // the preprocessor from splitting the braces at their commas.
    QCOMPARE(c->boundingBox(), (SvBounds{svPt(4, 7, 2), svPt(6, 3, 2)}));

    c->updateBounds(svPt(5, 5, 2), 0.5f);
    QCOMPARE(c->boundingBox(), (SvBounds{svPt(4.5f, 6, 2), svPt(5.5f, 4, 2)}));
    QVERIFY(c->contains(4.5f, 6.0f));
    QVERIFY(c->contains(5.5f, 4.0f));
    QVERIFY(!c->contains(5.6f, 5.0f));
    QVERIFY(!c->contains(5.0f, kNaN));
}

void tst_SvCursor::profilesAreCopied()
{
    SvTimeState states[3] = {
        {ConstantState, 100.0f, 0.0f, 1.0f, 1.0f},
        {SinState, 250.0f, 2.0f, 0.5f, 3.0f},
        {LogState, 50.0f, 0.0f, 2.0f, 0.25f},
    };
    auto line = makeLine(svPt(10, 0));
    // The width profile starts at the second state and has one entry, so its front must equal
    // states[1].
    auto c = std::make_unique<SvCursor>(0, 0, 0, 0, line.get(), QString(), true, svPt(0, 0),
                                        SvColor{}, false, true, int32_t(SingleMode), states,
                                        states + 1, 3, 1, 1.0f, 0.0f, 10.0f);
    QCOMPARE(c->nbSpeedStates(), 3);
    QCOMPARE(c->nbWidthStates(), 1);
    QCOMPARE(c->widthStates().front(), states[1]);

    c->setSpeedStates(states, 2);
    states[0].duration = -1.0f; // the caller's array is not shared
    QCOMPARE(c->nbSpeedStates(), 2);
    QCOMPARE(c->speedStates()[0].duration, 100.0f);
    QCOMPARE(c->speedStates()[1], states[1]);

    c->setWidthStates(states, 0);
    QCOMPARE(c->nbWidthStates(), 0);
    QVERIFY(c->widthStates().empty());

    // A null pointer with a positive count and a valid pointer with a negative count both have to
    // give an empty profile.
    c->setSpeedStates(nullptr, 5);
    QCOMPARE(c->nbSpeedStates(), 0);
    c->setSpeedStates(states, -1);
    QCOMPARE(c->nbSpeedStates(), 0);
}

void tst_SvCursor::negativeZeroOffsetsLoseTheirSign_data()
{
    QTest::addColumn<float>("init");
    QTest::addColumn<float>("final");
    QTest::addColumn<float>("offset");
    QTest::addColumn<bool>("forward");

    for (const bool forward : {true, false}) {
        const char *way = forward ? "forward" : "backward";
        QTest::addRow("final -0, init 0, %s", way) << 0.0f << -0.0f << 0.0f << forward;
        QTest::addRow("init -0, final 0, %s", way) << -0.0f << 0.0f << 0.0f << forward;
        QTest::addRow("init -0, final 4, %s", way) << -0.0f << 4.0f << 2.0f << forward;
        QTest::addRow("offset -0, %s", way) << 0.0f << 10.0f << -0.0f << forward;
    }
}

// The edits (offset dialogs, the set-offset commands, OSC) store the values
// and clamp, as the constructor does.
void tst_SvCursor::negativeZeroOffsetsLoseTheirSign()
{
    QFETCH(float, init);
    QFETCH(float, final);
    QFETCH(float, offset);
    QFETCH(bool, forward);

    auto line = makeLine(svPt(10, 0));
    // The cursor starts with other offsets, so that the negative zeros come in through the setters
    // and not through the constructor.
    auto cursor = makeCursor(line.get(), forward, 5.0f, 7.0f);
    cursor->setInitOffset(init);
    cursor->setFinalOffset(final);
    cursor->setOffset(offset);
    // -0 compares equal to 0, so signbit() is needed to see the sign. The second pass clamps
    // values already clamped, to show that working on them again does not bring the sign back.
    for (int pass = 0; pass < 2; ++pass) {
        cursor->clampOffsets();
        QVERIFY(!std::signbit(cursor->offset()));
        QVERIFY(!std::signbit(cursor->initOffset()));
        QVERIFY(!std::signbit(cursor->finalOffset()));
    }
    // No clamp follows here: the setter has to drop the sign by itself.
    cursor->setOffset(-0.0f);
    QVERIFY(!std::signbit(cursor->offset()));

    // A circle of radius -0 has the length -0, which the mirrored run of a
    // change of direction would carry into both offsets.
    auto point = makeCircle(-0.0f);
    auto onPoint = makeCursor(point.get(), forward, 0.0f, 0.0f);
    // Mirroring takes the length minus each offset, and -0 - 0 is -0 in IEEE arithmetic, so both
    // offsets would get the sign although they were given as +0.
    onPoint->setForward(!forward);
    QVERIFY(!std::signbit(onPoint->initOffset()));
    QVERIFY(!std::signbit(onPoint->finalOffset()));
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_SvCursor)
#include "tst_SvCursor.moc"
