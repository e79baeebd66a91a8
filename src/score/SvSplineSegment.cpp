/*
 * Turns one cubic piece into straight line pieces: set derives their number from the chord, and
 * draw samples the curve at that many even steps.
 */
#include "SvSplineSegment.h"

#include <algorithm>
#include <cmath>

namespace {

// Larger whole part of the chord components, cut towards zero. A non-finite
// chord gives 0: its vertices are meaningless, so it gets the fewest pieces.
int32_t chordSteps(float dx, float dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return 0;
    const float m = std::max(std::fabs(std::trunc(dx)), std::fabs(std::trunc(dy)));
    // Capped while still a float, since casting a value beyond the int32_t range is undefined.
    if (m >= static_cast<float>(SvSplineSegment::maxChordSteps))
        return SvSplineSegment::maxChordSteps;
    return static_cast<int32_t>(m);
}

} // namespace

void SvSplineSegment::set(float dx, float dy, float tangent1X, float tangent1Y, float tangent2X,
                          float tangent2Y)
{
    m_dx = dx;
    m_dy = dy;
    m_tangent1X = tangent1X;
    m_tangent1Y = tangent1Y;
    m_tangent2X = tangent2X;
    m_tangent2Y = tangent2Y;
    // A chord of (3.9, -7.2) gives 5 * 7 + 4 = 39 pieces, a zero chord 4.
    m_steps = 5 * chordSteps(dx, dy) + 4;
}

void SvSplineSegment::draw(float startX, float startY, float z, std::vector<SvVertex> &out) const
{
    const int32_t steps = m_steps == 0 ? 1 : m_steps;
    float prevX = startX;
    float prevY = startY;
    for (int32_t i = 1; i <= steps; ++i) {
        // The last t is exactly 1, so the final vertex is the start plus the chord.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        float x = 0.0f;
        float y = 0.0f;
        pointAt(startX, startY, t, x, y);
        out.push_back({prevX, prevY, z});
        out.push_back({x, y, z});
        prevX = x;
        prevY = y;
    }
}
