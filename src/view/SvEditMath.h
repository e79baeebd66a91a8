#pragma once

#include "SvTypes.h"

#include <QVector>

#include <cstdint>
#include <utility>

// The arithmetic of the editing commands on plain values: no score, no
// widget, no lock. The view's apply halves read the objects, call these and
// write the results back.
namespace SvEditMath {

struct ValueSpan {
    float lo = 0.0f;
    float hi = 0.0f;
};

// Smallest and largest point value (y); both 0 without points.
ValueSpan valueSpan(const QVector<SvPoint> &points);

// Every value mapped from its span onto [lower, upper]; all to lower when
// the points share one value. x, z and IDs are kept.
QVector<SvPoint> rescaledValues(const QVector<SvPoint> &points, float lower, float upper);

// The scale that keeps the drawn height (old spread x old scale) over the
// new range. A range of 0 (Min = Max) keeps the old scale rather than divide
// by it; a result that is not finite does too.
float keptAspectScale(float drawnHeight, float newRange, float oldScale);

// How far in y the origin moves so the rescaled points keep their drawn
// place: (mid of the old values - mid of the old bounds) x old scale.
float aspectMoveY(ValueSpan oldValues, float oldMin, float oldMax, float oldScale);

// The scale folded into the values: each value becomes the height at which
// it was drawn, positionY + (v - realMin - range / 2) x scale.
QVector<SvPoint> flattenedValues(const QVector<SvPoint> &points, float positionY, float realMin,
                                 float range, float scale);
// The flattened curve's bounds: its drawn extent around positionY.
std::pair<float, float> flattenedBounds(float positionY, float range, float scale);

// "Change Offsets": the two numbers are positions along the trajectory;
// returned as (initial, final) as the cursor stores them (mirrored for a
// backward cursor on a trajectory of that length).
std::pair<float, float> offsetsFromPositions(float a, float b, bool forward, float length);
// A current offset as an initial or final offset: mirrored when backward.
float offsetAlongTravel(float offset, bool forward, float length);

// The largest grid step: its hundredths still fit an int.
constexpr float maxGridStep = 21474836.0f;
// A typed step: floor(|v| x 100) / 100, at most maxGridStep.
float gridStepFromText(double value);
// A slider position in hundredths.
float gridStepFromSlider(int value);
// The slider's top, length x 100 in 64 bits, between 1 and the int maximum.
int32_t gridSliderMaximum(int32_t length);

// "Set Playback": negatives become 0; a stop before the start (stop not 0)
// is swapped with it. Returns (start, stop).
std::pair<float, float> playbackWindow(float start, float stop);

// Scan periods never fall below 5 ms.
int32_t scanPeriodSet(int32_t value);
// period + shift in 64 bits, capped at the int maximum, 5 when 4 or less.
int32_t scanPeriodShift(int32_t period, int32_t shift);

// The most points a random curve gets.
constexpr int32_t maxRandomPoints = 100000;
// n points (none when n <= 0, at most maxRandomPoints) at x = i x D / n with
// D = duration / 1000 whole seconds, values min + (r mod (|k| x 100)) / 100
// with k = max - min cut toward zero and r from a Mersenne twister seeded
// with seed; the modulus is capped at 2^32; k = 0 gives min throughout.
QVector<SvPoint> randomCurvePoints(int32_t n, float min, float max, int32_t duration,
                                   uint32_t seed);
// The count randomCurvePoints makes for n.
int32_t randomPointCount(int32_t n);

} // namespace SvEditMath
