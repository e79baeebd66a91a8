/*
 * Scales a step in double, floors it, clamps it to int32_t, and nudges it when flooring changed
 * nothing.
 */
#include "SvAutoStep.h"

#include <cmath>
#include <limits>

namespace SvAutoStep {

namespace {

int32_t toStep(double value)
{
    // Converting an out-of-range double to int32_t is undefined, so clamp first.
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

} // namespace

int32_t grown(int32_t timeStep)
{
    const int32_t n = toStep(std::floor(double(timeStep) * 1.4));
    if (n != timeStep)
        return n;
    return n > std::numeric_limits<int32_t>::max() - 2 ? n : n + 2;
}

int32_t shrunk(int32_t timeStep)
{
    const int32_t n = toStep(std::floor(double(timeStep) * 0.9));
    if (n != timeStep)
        return n;
    return n == std::numeric_limits<int32_t>::min() ? n : n - 1;
}

bool shouldShrink(int64_t rest, int32_t timeStep)
{
    // A step of 1 must not shrink: 0.9 floors to 0.
    return rest > 2 && timeStep > 1;
}

} // namespace SvAutoStep
