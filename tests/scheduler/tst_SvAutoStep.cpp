/*
 * Checks the arithmetic that adapts a step length in milliseconds: growing it by 40 %, shrinking
 * it to 90 %, and deciding when to shrink. Three tests read inputs and expected results from rows
 * in their _data functions. The last one feeds the decision and the shrinking into each other to
 * see where a step comes to rest.
 */
#include "SvAutoStep.h"

#include <QTest>

#include <limits>

class tst_SvAutoStep : public QObject
{
    Q_OBJECT

private slots:
    void grown_data();
    void grown();
    void shrunk_data();
    void shrunk();
    void shouldShrink_data();
    void shouldShrink();
    void lightScoreSettlesAtTwo();
};

void tst_SvAutoStep::grown_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");
    QTest::newRow("4 ms") << 4 << 5;
    // Results are whole milliseconds, cut down: 4 * 1.4 = 5.6 gives 5. Where the cut leaves no
    // growth, as from 1.4 to 1, the step gains 2 instead: 1 becomes 3.
    QTest::newRow("1 ms, 40 % rounds away") << 1 << 3;
    QTest::newRow("2 ms, 40 % rounds away") << 2 << 4;
    QTest::newRow("5 ms") << 5 << 7;
    QTest::newRow("10 ms") << 10 << 14;
    QTest::newRow("0 ms") << 0 << 2;
    // The result is capped at the int maximum instead of overflowing.
    QTest::newRow("largest step") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
}

void tst_SvAutoStep::grown()
{
    QFETCH(int, step);
    QFETCH(int, expected);
    QCOMPARE(SvAutoStep::grown(step), expected);
}

void tst_SvAutoStep::shrunk_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");
    // 90 % of the step, cut down: 4 gives 3.6 and so 3.
    QTest::newRow("10 ms") << 10 << 9;
    QTest::newRow("4 ms") << 4 << 3;
    QTest::newRow("2 ms") << 2 << 1;
    QTest::newRow("20 ms") << 20 << 18;
    QTest::newRow("100 ms") << 100 << 90;
}

void tst_SvAutoStep::shrunk()
{
    QFETCH(int, step);
    QFETCH(int, expected);
    QCOMPARE(SvAutoStep::shrunk(step), expected);
}

void tst_SvAutoStep::shouldShrink_data()
{
    QTest::addColumn<qint64>("rest");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("expected");
    QTest::newRow("3 ms left of 10") << qint64(3) << 10 << true;
    // The limit is strict: 3 ms left shrinks the step, 2 ms does not.
    QTest::newRow("2 ms left of 10") << qint64(2) << 10 << false;
    QTest::newRow("none left") << qint64(0) << 10 << false;
    QTest::newRow("overrun") << qint64(-5) << 10 << false;
    QTest::newRow("1 ms step never shrinks") << qint64(5) << 1 << false;
    QTest::newRow("2 ms step with 3 left") << qint64(3) << 2 << true;
}

void tst_SvAutoStep::shouldShrink()
{
    QFETCH(qint64, rest);
    QFETCH(int, step);
    QFETCH(bool, expected);
    QCOMPARE(SvAutoStep::shouldShrink(rest, step), expected);
}

// A score whose object work takes no measurable time: each shrink test sees
// the whole step left, so the step falls 4, 3, 2 and stays at 2, where
// no more than 2 ms are left.
void tst_SvAutoStep::lightScoreSettlesAtTwo()
{
    int step = SvAutoStep::startStep;
    QList<int> steps;
    for (int test = 0; test < 6; ++test) {
        const qint64 rest = step;
        if (SvAutoStep::shouldShrink(rest, step))
            step = SvAutoStep::shrunk(step);
        steps.append(step);
    }
    QCOMPARE(steps, (QList<int>{3, 2, 2, 2, 2, 2}));
}

QTEST_APPLESS_MAIN(tst_SvAutoStep)
#include "tst_SvAutoStep.moc"
