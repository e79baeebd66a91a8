/*
 * Converts between text and numbers, and narrows doubles to int with a defined result for every
 * input. Parsing gives 0 for text that isn't a finite number in range. The floating-point
 * formatters use std::to_chars, so the C locale can't change the decimal point. Narrowing checks
 * the range before the cast, which would otherwise be undefined: truncToInt falls back to 0, while
 * clampToInt, and hundredths through it, saturates.
 */
#include "SvNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace SvNumbers {

int toInt(const QString &text)
{
    return toInt(QStringView(text));
}

float toFloat(const QString &text)
{
    return toFloat(QStringView(text));
}

int toInt(QStringView text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

float toFloat(QStringView text)
{
    // toFloat reports overflow as inf and accepts "nan" and "inf".
    bool ok = false;
    const float v = text.toFloat(&ok);
    return (ok && std::isfinite(v)) ? v : 0.0f;
}

double toDouble(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return (ok && std::isfinite(v)) ? v : 0.0;
}

QString formatDouble(double value)
{
    char buf[64];
    // Six significant digits, not decimals: 1234567 becomes 1.23457e+06.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString formatFloat(float value)
{
    // Exact widening: %g of a float is %g of the same value as a double.
    return formatDouble(double(value));
}

QString formatFixed6(double value)
{
    // Large enough for the longest %f of a finite double (309 digits + sign + 7).
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString formatFixed4(double value)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

int truncToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double cut = std::trunc(value);
    // The fraction is cut before the test, so 2147483647.9 still gives 2147483647, while
    // 2147483648 gives 0.
    if (cut < double(INT32_MIN) || cut > double(INT32_MAX))
        return 0;
    return int(cut);
}

int clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

int hundredths(float value, Rounding rounding)
{
    if (!std::isfinite(value))
        return 0;
    // In double, no finite float overflows here. The roundings differ below zero: -0.125 gives
    // -12.5, so Floor returns -13 and truncation -12.
    const double product = double(value) * 100.0;
    return clampToInt(rounding == Rounding::Floor ? std::floor(product) : std::trunc(product));
}

QString formatInt(int value)
{
    return QString::number(value);
}

} // namespace SvNumbers
