/*
 * Checks the text and integer conversions of SvNumbers with tables of rows. Qt Test runs each test
 * slot once for every row that the slot of the same name plus _data supplies, and QFETCH reads the
 * row's columns by name and type. The formatting tests also compare with snprintf, which ties the
 * output to the C library's format. One more test repeats some conversions under a German locale.
 */
#include "SvNumbers.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>

class tst_SvNumbers : public QObject
{
    Q_OBJECT

private slots:
    void toFloat_data();
    void toFloat();
    void toInt_data();
    void toInt();
    void formatFloat_data();
    void formatFloat();
    void formatFixed6_data();
    void formatFixed6();
    void formatIgnoresLocale();
    void formatFixed4_data();
    void formatFixed4();
    void truncToInt_data();
    void truncToInt();
    void hundredths_data();
    void hundredths();
};

// Text that is not wholly a finite float must give 0; there is no partial parse, so "1.5x" is not
// 1.5.
void tst_SvNumbers::toFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("expected");

    QTest::newRow("plain") << "1.5" << 1.5f;
    QTest::newRow("negative exponent") << "-2.5e-3" << -0.0025f;
    QTest::newRow("blanks around") << " 3 " << 3.0f;
    QTest::newRow("empty") << "" << 0.0f;
    QTest::newRow("garbage") << "abc" << 0.0f;
    QTest::newRow("trailing garbage") << "1.5x" << 0.0f;
    QTest::newRow("comma decimal") << "1,5" << 0.0f;
    QTest::newRow("nan") << "nan" << 0.0f;
    QTest::newRow("inf") << "inf" << 0.0f;
    QTest::newRow("-inf") << "-inf" << 0.0f;
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so the range check
    // has to be the float's.
    QTest::newRow("float overflow") << "1e39" << 0.0f;
    QTest::newRow("largest float") << "3.40282e+38" << 3.40282e+38f;
}

void tst_SvNumbers::toFloat()
{
    QFETCH(QString, text);
    QFETCH(float, expected);
    // QCOMPARE compares floats with a relative tolerance, so the expected 0 still needs an exact
    // 0.
    QCOMPARE(SvNumbers::toFloat(text), expected);
}

void tst_SvNumbers::toInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("negative") << "-7" << -7;
    QTest::newRow("empty") << "" << 0;
    // Gives 0 rather than 1: a decimal is refused, not truncated.
    QTest::newRow("decimal") << "1.5" << 0;
    // Beyond 2147483647 the result is 0, not the nearest int.
    QTest::newRow("overflow") << "99999999999" << 0;
    QTest::newRow("garbage") << "x1" << 0;
}

void tst_SvNumbers::toInt()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(SvNumbers::toInt(text), expected);
}

void tst_SvNumbers::formatFloat_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0f << "0";
    // The sign of zero survives, as it does with %g.
    QTest::newRow("negative zero") << -0.0f << "-0";
    QTest::newRow("integer") << 10.0f << "10";
    QTest::newRow("fraction") << 0.7f << "0.7";
    QTest::newRow("six digits") << 53.130104f << "53.1301";
    // With six significant digits, %g turns to exponent form from 1e6 up and below 1e-4. So 100000
    // and 0.0001 stay plain, while 0.00001 becomes 1e-05.
    QTest::newRow("large") << 1234567.0f << "1.23457e+06";
    QTest::newRow("small") << 0.0001f << "0.0001";
    QTest::newRow("smaller") << 0.00001f << "1e-05";
    QTest::newRow("negative") << -2.5f << "-2.5";
    QTest::newRow("hundred thousand") << 100000.0f << "100000";
}

void tst_SvNumbers::formatFloat()
{
    QFETCH(float, value);
    QFETCH(QString, expected);
    QCOMPARE(SvNumbers::formatFloat(value), expected);

    // The same text as the C library's %g in the C locale.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", double(value));
    QCOMPARE(SvNumbers::formatFloat(value), QString::fromLatin1(buf));
}

void tst_SvNumbers::formatFixed6_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Widening the float gives a double slightly off 0.639; six decimals round the difference
    // away.
    QTest::newRow("version float") << double(0.639f) << "0.639000";
    QTest::newRow("zero") << 0.0 << "0.000000";
    QTest::newRow("four decimals") << 0.6385 << "0.638500";
    QTest::newRow("seventh decimal") << 2.0000005 << "2.000001";
    QTest::newRow("negative") << -1.25 << "-1.250000";
    // Fixed notation must write out all 21 integer digits, never an exponent.
    QTest::newRow("large") << 1e20 << "100000000000000000000.000000";
}

void tst_SvNumbers::formatFixed6()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(SvNumbers::formatFixed6(value), expected);

    // Room for any finite double: up to 309 integer digits plus sign, point, six decimals and the
    // terminator.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", value);
    QCOMPARE(SvNumbers::formatFixed6(value), QString::fromLatin1(buf));
}

// Sets both Qt's default locale and the C library's numeric locale to German, where the decimal
// sign is a comma, and expects the point to stay.
void tst_SvNumbers::formatIgnoresLocale()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const QByteArray oldName = old ? QByteArray(old) : QByteArray("C");
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    QCOMPARE(SvNumbers::formatFloat(1.5f), QStringLiteral("1.5"));
    QCOMPARE(SvNumbers::toFloat(QStringLiteral("1.5")), 1.5f);
    QCOMPARE(SvNumbers::formatFixed6(0.5), QStringLiteral("0.500000"));
    QCOMPARE(SvNumbers::formatFixed4(0.5), QStringLiteral("0.5000"));

    std::setlocale(LC_NUMERIC, oldName.constData());
    QLocale::setDefault(saved);
}

// There is no expected column: the test derives the text from snprintf with %.4f.
void tst_SvNumbers::formatFixed4_data()
{
    QTest::addColumn<double>("value");

    QTest::newRow("one") << 1.0;
    // The fifth decimal is a 6, so 1.23456 becomes 1.2346.
    QTest::newRow("rounds half up") << double(1.23456f);
    QTest::newRow("negative") << -0.25;
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("large") << 3.4e38;
    // Too small for four decimals, so only zeros remain.
    QTest::newRow("tiny") << 1e-9;
}

void tst_SvNumbers::formatFixed4()
{
    QFETCH(double, value);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    QCOMPARE(SvNumbers::formatFixed4(value), QString::fromLatin1(buf));
}

// Values cut toward zero; whatever does not fit an int afterwards gives 0.
void tst_SvNumbers::truncToInt_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("fraction") << 1980.9 << 1980;
    QTest::newRow("negative fraction") << -2.7 << -2;
    QTest::newRow("largest int") << 2147483647.0 << 2147483647;
    // 2147483648 is one past the largest int: 0, with no clamping.
    QTest::newRow("just past largest") << 2147483648.0 << 0;
    QTest::newRow("smallest int") << -2147483648.0 << int(-2147483647 - 1);
    QTest::newRow("just past smallest") << -2147483649.0 << 0;
    // The range test has to follow the cut: 2147483647.9 loses its fraction first and then fits.
    QTest::newRow("cut back into range") << 2147483647.9 << 2147483647;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << 0;
    QTest::newRow("float max") << double(std::numeric_limits<float>::max()) << 0;
}

void tst_SvNumbers::truncToInt()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(SvNumbers::truncToInt(value), expected);
}

// Covers both roundings of value * 100. Large finite values clamp to the int limits here, unlike
// in truncToInt, while nan and the infinities give 0.
void tst_SvNumbers::hundredths_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("floor");
    QTest::addColumn<int>("expected");

    const float inf = std::numeric_limits<float>::infinity();
    // Floats just below the decimal: the double product keeps them below.
    QTest::newRow("0.7 floor") << 0.7f << true << 69;
    // 0.29f is slightly less than 0.29, so the product is just under 29 and both roundings give
    // 28. A product taken in float could round up to 29.
    QTest::newRow("0.29 floor") << 0.29f << true << 28;
    QTest::newRow("1.15 floor") << 1.15f << true << 114;
    QTest::newRow("1.999 floor") << 1.999f << true << 199;
    // The product is about -1.5: floor goes down to -2, while the trunc row below stops at -1.
    QTest::newRow("-0.015 floor") << -0.015f << true << -2;
    QTest::newRow("0.005 floor") << 0.005f << true << 0;
    QTest::newRow("2.5 floor") << 2.5f << true << 250;
    QTest::newRow("1.1 floor") << 1.1f << true << 110;
    QTest::newRow("0.29 trunc") << 0.29f << false << 28;
    QTest::newRow("-0.25 trunc") << -0.25f << false << -25;
    QTest::newRow("-0.015 trunc") << -0.015f << false << -1;
    QTest::newRow("1 trunc") << 1.0f << false << 100;
    QTest::newRow("1e30 clamps") << 1e30f << true << std::numeric_limits<int>::max();
    QTest::newRow("-1e30 clamps") << -1e30f << true << std::numeric_limits<int>::min();
    QTest::newRow("largest float") << std::numeric_limits<float>::max() << false
                                   << std::numeric_limits<int>::max();
    // 21474836 is exact as a float, and times 100 it is 47 below the largest int, so it must not
    // clamp.
    QTest::newRow("just inside int") << 21474836.0f << true << 2147483600;
    QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << true << 0;
    QTest::newRow("inf") << inf << true << 0;
    QTest::newRow("-inf") << -inf << false << 0;
}

void tst_SvNumbers::hundredths()
{
    QFETCH(float, value);
    QFETCH(bool, floor);
    QFETCH(int, expected);
    // The table holds the rounding as a bool, mapped to the enum here.
    QCOMPARE(SvNumbers::hundredths(value, floor ? SvNumbers::Rounding::Floor
                                                : SvNumbers::Rounding::Trunc),
             expected);
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_SvNumbers)
#include "tst_SvNumbers.moc"
