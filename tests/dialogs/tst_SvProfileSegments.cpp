/*
 * Checks profileSegments, which turns a list of timeline states into the line segments of the
 * profile plot. One data-driven test compares whole segment lists, one checks the count and both
 * ends of sampled wave and log pieces, and one feeds extreme numbers and checks only limits. The
 * expected values fix the geometry: drawing starts at x = 5 on the baseline y = 180, 1000 ms take
 * 58 pixels, and a smaller y is higher up. A state starts at the x where the one before it ended,
 * even when that one drew nothing.
 */
#include "SvPainter.h"

#include <QTest>

#include <limits>

using States = QVector<SvTimeState>;
using Lines = QVector<QLine>;

// QFETCH passes columns through QVariant, so the element type must be a known metatype before
// QVector<SvTimeState> can be a column.
Q_DECLARE_METATYPE(SvTimeState)

namespace {

// The defaults are the values a new row of the SvTime editor gets, so a test row names only the
// fields that matter to it.
SvTimeState state(int type, float duration, float frequency = 7.0f, float coeff = 1.0f,
                  float scale = 100.0f)
{
    SvTimeState s;
    s.type = type;
    s.duration = duration;
    s.frequency = frequency;
    s.coeff = coeff;
    s.scale = scale;
    return s;
}

// The widget grown by its own size on each side.
bool inBand(const QPoint &p)
{
    // For the 700 by 350 widget the edges themselves count as inside, because clipped segments end
    // exactly on them, for example at x = 1400 or y = -350.
    return p.x() >= -700 && p.x() <= 1400 && p.y() >= -350 && p.y() <= 700;
}

} // namespace

class tst_SvProfileSegments : public QObject
{
    Q_OBJECT

private slots:
    void exact_data();
    void exact();
    void waves_data();
    void waves();
    void bounded_data();
    void bounded();
};

void tst_SvProfileSegments::exact_data()
{
    QTest::addColumn<States>("states");
    QTest::addColumn<Lines>("expected");

    QTest::newRow("no state") << States{} << Lines{};
    QTest::newRow("constant 1000 ms") << States{state(ConstantState, 1000)}
                                      << Lines{QLine(5, 180, 63, 180)};
    // The rise is the width times the coefficient: 58 * 0.5 = 29, so the line ends at 180 - 29 =
    // 151.
    QTest::newRow("linear coeff 0.5")
        << States{state(LinearState, 1000, 7, 0.5f)} << Lines{QLine(5, 180, 63, 151)};
    QTest::newRow("two pieces, each from the baseline")
        << States{state(LinearState, 1000), state(LinearState, 1000)}
        << Lines{QLine(5, 180, 63, 122), QLine(63, 180, 121, 122)};
    // A state without width still adds its own segment, here a single point, and leaves the start
    // of the next one at 5.
    QTest::newRow("abc duration: zero width")
        << States{state(ConstantState, 0), state(ConstantState, 1000)}
        << Lines{QLine(5, 180, 5, 180), QLine(5, 180, 63, 180)};
    QTest::newRow("frequency 0: flat") << States{state(SinState, 1000, 0)}
                                       << Lines{QLine(5, 180, 63, 180)};
    QTest::newRow("frequency 0.5 truncates to 0") << States{state(CosState, 1000, 0.5f)}
                                                  << Lines{QLine(5, 180, 63, 180)};
    // 90 ms give 5.2 pixels, cut to 5. The integer period 5 / 7 is 0, so the piece is drawn flat
    // instead of being sampled.
    QTest::newRow("period 0: narrower than f") << States{state(SinState, 90, 7)}
                                               << Lines{QLine(5, 180, 10, 180)};
    QTest::newRow("negative then positive")
        << States{state(ConstantState, -1000), state(LinearState, 1000)}
        << Lines{QLine(5, 180, -53, 180), QLine(-53, 180, 5, 122)};
    // The wave has no pixels to sample from left to right, yet it moves the start from 5 to -53
    // for the constant after it.
    QTest::newRow("negative wave draws nothing")
        << States{state(SinState, -1000, 1), state(ConstantState, 1000)}
        << Lines{QLine(-53, 180, 5, 180)};
    QTest::newRow("unknown type still advances")
        << States{state(9, 1000), state(-1, 1000), state(ConstantState, 1000)}
        << Lines{QLine(121, 180, 179, 180)};
    QTest::newRow("beyond 10 s, clipped at the band")
        << States{state(ConstantState, 1e9f)} << Lines{QLine(5, 180, 1400, 180)};
    // Clipping follows the slope: the line leaves the band while x is still 5. Clamping only the
    // end point would give x = 63 and a wrong direction.
    QTest::newRow("huge slope clipped along its line")
        << States{state(LinearState, 1000, 7, 1e30f)} << Lines{QLine(5, 180, 5, -350)};
}

void tst_SvProfileSegments::exact()
{
    QFETCH(States, states);
    QFETCH(Lines, expected);
    QCOMPARE(profileSegments(states), expected);
}

// Wave and log pieces: count, first and last segment.
void tst_SvProfileSegments::waves_data()
{
    QTest::addColumn<States>("states");
    QTest::addColumn<int>("count");
    QTest::addColumn<QLine>("first");
    QTest::addColumn<QLine>("last");

    // One cosine period over 58 pixels, starting 100 below the baseline.
    QTest::newRow("sin") << States{state(SinState, 1000, 1, 1, 100)} << 58
                         << QLine(5, 280, 6, 279) << QLine(62, 279, 63, 280);
    // The negative period makes the "Cos" piece rise first.
    QTest::newRow("cos") << States{state(CosState, 1000, 1, 1, 100)} << 58
                         << QLine(5, 180, 6, 170) << QLine(62, 190, 63, 180);
    // From (6, 180) to (63, 120): 15 ln 58 = 60.9.
    QTest::newRow("log") << States{state(LogState, 1000)} << 57 << QLine(6, 180, 7, 170)
                         << QLine(62, 120, 63, 120);
    // The log piece starts one pixel after the constant's end, since ln 0 has no value there. That
    // makes 1 + 57 segments.
    QTest::newRow("log after a constant")
        << States{state(ConstantState, 1000), state(LogState, 1000)} << 58
        << QLine(5, 180, 63, 180) << QLine(120, 120, 121, 120);
}

void tst_SvProfileSegments::waves()
{
    QFETCH(States, states);
    QFETCH(int, count);
    QFETCH(QLine, first);
    QFETCH(QLine, last);

    const Lines lines = profileSegments(states);
    // The count comes first because a failed QCOMPARE leaves the function, and first() and last()
    // need a list that is not empty.
    QCOMPARE(lines.size(), count);
    QCOMPARE(lines.first(), first);
    QCOMPARE(lines.last(), last);
    // Within one piece the segments join.
    if (states.size() == 1) {
        for (int i = 1; i < lines.size(); ++i)
            QCOMPARE(lines[i].x1(), lines[i - 1].x2());
    }
}

// Whatever the numbers, the list stays short and inside the band.
void tst_SvProfileSegments::bounded_data()
{
    QTest::addColumn<States>("states");
    QTest::addColumn<int>("maxCount");

    QTest::newRow("huge scale") << States{state(SinState, 1000, 3, 1, 1e30f)} << 58;
    QTest::newRow("largest float scale") << States{state(CosState, 5000, 1, 1, 3.4e38f)} << 290;
    // The band is 2100 pixels wide, so 2200 leaves a small margin for one segment per pixel.
    // Unclipped, 1e9 ms would be 58 million pixels.
    QTest::newRow("1e9 ms sine") << States{state(SinState, 1e9f, 1e6f)} << 2200;
    QTest::newRow("1e9 ms log") << States{state(LogState, 1e9f)} << 2200;
    QTest::newRow("1e9 ms then more")
        << States{state(LogState, 1e9f), state(SinState, 1e9f, 3), state(ConstantState, 1000)}
        << 2200;
    QTest::newRow("largest float duration")
        << States{state(SinState, 3.4e38f, 1e30f), state(LinearState, 3.4e38f, 1, 3.4e38f)}
        << 2200;
    QTest::newRow("far left, then waves")
        << States{state(ConstantState, -1e9f), state(SinState, 1e9f, 100)} << 2200;
    QTest::newRow("far beyond double precision")
        << States{state(ConstantState, -3.4e38f), state(SinState, 3.4e38f, 1e30f),
                  state(LogState, 3.4e38f)}
        << 4500;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("not-a-number fields")
        << States{state(LinearState, 1000, 7, nan), state(SinState, 1000, nan),
                  state(CosState, 1000, 1, 1, nan), state(ConstantState, nan)}
        << 2;
    // 100 ms give 5 whole pixels, hence at most five segments for each of the 500 copies.
    QTest::newRow("many states")
        << States(500, state(SinState, 100, 2, 1, 50)) << 500 * 5;
}

void tst_SvProfileSegments::bounded()
{
    QFETCH(States, states);
    QFETCH(int, maxCount);

    const Lines lines = profileSegments(states);
    QVERIFY2(lines.size() <= maxCount, qPrintable(QString::number(lines.size())));
    for (const QLine &line : lines) {
        QVERIFY(inBand(line.p1()));
        QVERIFY(inBand(line.p2()));
    }
}

QTEST_APPLESS_MAIN(tst_SvProfileSegments)
#include "tst_SvProfileSegments.moc"
