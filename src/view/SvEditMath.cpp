/*
 * Turns plain numbers and point lists into the results of editing commands, keeping no state
 * between calls. Point lists are copied and returned changed, so the caller's points stay as they
 * were. Sums and products that could overflow are formed in double or 64 bits and limited before
 * they are narrowed.
 */
#include "SvEditMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace SvEditMath {

namespace {

// Held in 64 bits so that it compares directly with the widened sums and products.
constexpr int64_t intMax = std::numeric_limits<int32_t>::max();
constexpr int32_t minScanPeriod = 5;

} // namespace

ValueSpan valueSpan(const QVector<SvPoint> &points)
{
    if (points.isEmpty())
        return {};
    // Seeded from the first point and not from 0, so values 3 and 7 give 3 to 7.
    ValueSpan span{points.first().y, points.first().y};
    for (const SvPoint &p : points) {
        span.lo = std::min(span.lo, p.y);
        span.hi = std::max(span.hi, p.y);
    }
    return span;
}

QVector<SvPoint> rescaledValues(const QVector<SvPoint> &points, float lower, float upper)
{
    const ValueSpan span = valueSpan(points);
    QVector<SvPoint> result = points;
    for (SvPoint &p : result) {
        // Equal ends would divide by zero below. Otherwise values 2, 4, 6 mapped onto 0 to 10 put
        // 4 at 0 + 10 x 2 / 4 = 5.
        if (span.lo == span.hi)
            p.y = lower;
        else
            p.y = float(double(lower) + (double(upper) - lower) * (double(p.y) - span.lo)
                                            / (double(span.hi) - span.lo));
    }
    return result;
}

float keptAspectScale(float drawnHeight, float newRange, float oldScale)
{
    if (newRange == 0.0f)
        return oldScale;
    const float scale = float(double(drawnHeight) / double(newRange));
    // A height of 50 over a range of 20 gives 2.5; a tiny range can overflow the float to
    // infinity, which is refused here.
    return std::isfinite(scale) ? scale : oldScale;
}

float aspectMoveY(ValueSpan oldValues, float oldMin, float oldMax, float oldScale)
{
    // Values 0 to 10 in bounds 0 to 20 at scale 2 give (5 - 10) x 2 = -10.
    const double move = ((double(oldValues.hi) + oldValues.lo) / 2.0
                         - (double(oldMax) + oldMin) / 2.0)
                        * oldScale;
    return std::isfinite(float(move)) ? float(move) : 0.0f;
}

QVector<SvPoint> flattenedValues(const QVector<SvPoint> &points, float positionY, float realMin,
                                 float range, float scale)
{
    QVector<SvPoint> result = points;
    for (SvPoint &p : result)
        p.y = positionY + (p.y - realMin - range / 2.0f) * scale;
    return result;
}

std::pair<float, float> flattenedBounds(float positionY, float range, float scale)
{
    return {positionY - range * scale / 2.0f, positionY + range * scale / 2.0f};
}

std::pair<float, float> offsetsFromPositions(float a, float b, bool forward, float length)
{
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    if (forward)
        return {lo, hi};
    // Backward on a length of 10, positions 2 and 7 become 8 and 3: the initial offset is the
    // larger one.
    return {length - lo, length - hi};
}

float offsetAlongTravel(float offset, bool forward, float length)
{
    return forward ? offset : length - offset;
}

float gridStepFromText(double value)
{
    if (!std::isfinite(value))
        return 0.0f;
    // Cuts and never rounds up: 1.239 and -1.239 both give 1.23.
    const double step = std::floor(std::fabs(value) * 100.0) / 100.0;
    return float(std::min(step, double(maxGridStep)));
}

float gridStepFromSlider(int value)
{
    return float(value) / 100.0f;
}

int32_t gridSliderMaximum(int32_t length)
{
    return int32_t(std::clamp<int64_t>(int64_t(length) * 100, 1, intMax));
}

std::pair<float, float> playbackWindow(float start, float stop)
{
    if (start < 0.0f)
        start = 0.0f;
    if (stop < 0.0f)
        stop = 0.0f;
    // A stop of 0 is exempt, also one that was negative: (5, 0) stays, while (8, 3) becomes (3,
    // 8).
    if (stop != 0.0f && start > stop)
        std::swap(start, stop);
    return {start, stop};
}

int32_t scanPeriodSet(int32_t value)
{
    return value < minScanPeriod ? minScanPeriod : value;
}

int32_t scanPeriodShift(int32_t period, int32_t shift)
{
    const int64_t sum = int64_t(period) + shift;
    if (sum < minScanPeriod)
        return minScanPeriod;
    return int32_t(std::min(sum, intMax));
}

int32_t randomPointCount(int32_t n)
{
    return std::clamp(n, 0, maxRandomPoints);
}

QVector<SvPoint> randomCurvePoints(int32_t n, float min, float max, int32_t duration,
                                   uint32_t seed)
{
    const int32_t count = randomPointCount(n);
    std::mt19937 generator(seed);
    // Whole seconds only: 2500 gives 2, and anything below 1000 puts every point at x = 0.
    const int64_t seconds = duration / 1000;
    // The span in double: max - min of two large floats of opposite sign
    // overflows a float. Beyond 2^32 / 100 the modulus is capped anyway.
    const double span = std::trunc(double(max) - double(min));
    const double cap = double(uint64_t(1) << 32) / 100.0 + 1.0;
    // Clamped before the cast, since converting a double outside the integer's range is undefined.
    const int64_t k = std::isfinite(span) ? int64_t(std::clamp(span, -cap, cap)) : 0;
    const uint64_t modulus = std::min<uint64_t>(uint64_t(k < 0 ? -k : k) * 100,
                                                uint64_t(1) << 32);
    QVector<SvPoint> points;
    points.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t r = generator();
        SvPoint p;
        p.ID = i;
        // The last point stays short of the end: 4 points over 2 seconds lie at 0, 0.5, 1 and 1.5.
        p.x = float(double(int64_t(i) * seconds) / double(count));
        // With min 1 and max 4 the modulus is 300, so values run from 1 to 3.99 in hundredths.
        p.y = k != 0 ? float(double(min) + double(r % modulus) / 100.0) : min;
        p.z = 0.0f;
        points.append(p);
    }
    return points;
}

} // namespace SvEditMath
