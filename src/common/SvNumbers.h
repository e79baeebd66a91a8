#pragma once

#include <QString>

// Text <-> number conversions shared by the score file, the OSC commands and
// the dialogs. Reading never yields a non-finite value: anything that does not
// parse, or parses to NaN or an infinity, reads as 0.
namespace SvNumbers {

int toInt(const QString &text);
float toFloat(const QString &text);
double toDouble(const QString &text);
// The same on a view, for the file reader's attribute values.
int toInt(QStringView text);
float toFloat(QStringView text);

// printf("%g") with six significant digits and a full stop, whatever the locale.
QString formatFloat(float value);
QString formatDouble(double value);
QString formatInt(int value);
// printf("%f"): six decimals, full stop, whatever the locale.
QString formatFixed6(double value);
// printf("%.4f"): four decimals, full stop, whatever the locale.
QString formatFixed4(double value);

// Cuts toward zero; 0 for a value that is not finite or lies outside 32 bits.
int truncToInt(double value);

// A double clamped to the int range, NaN giving 0, then truncated (a plain
// cast is undefined beyond the range).
int clampToInt(double value);

// Hundredths of a float, as the tempo slider, the speed field, the OSC tempo
// command, the grid step and the settings sliders count. A value that is not
// finite gives 0; the product is taken in double (in float, 0.7 * 100 would
// round to 70 before the floor) and clamped to the int range.
enum class Rounding { Floor, Trunc };
int hundredths(float value, Rounding rounding);

} // namespace SvNumbers
