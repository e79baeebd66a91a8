#pragma once

#include "SvVertex.h"

#include <cstdint>
#include <vector>

// One cubic Hermite piece from a start point P (passed by the caller, not
// stored) to the next point: P + chord h1(t) + tangent1 h2(t) + tangent2 h3(t).
class SvSplineSegment
{
public:
    // Stores the chord and both tangents and derives the number of drawn pieces.
    void set(float dx, float dy, float tangent1X, float tangent1Y, float tangent2X,
             float tangent2Y);

    // Appends 2 * steps vertices: the pairs of consecutive samples t = i / steps.
    void draw(float startX, float startY, float z, std::vector<SvVertex> &out) const;

    // Point at parameter t from the start (startX, startY).
    void pointAt(float startX, float startY, float t, float &x, float &y) const
    {
        const float u = t - 1.0f;
        const float h1 = t * t * (3.0f - 2.0f * t);
        const float h2 = t * (u * u);
        const float h3 = (t * t) * u;
        x = startX + m_dx * h1 + m_tangent1X * h2 + m_tangent2X * h3;
        y = startY + m_dy * h1 + m_tangent1Y * h2 + m_tangent2Y * h3;
    }

    float dx() const { return m_dx; }
    float dy() const { return m_dy; }
    float tangent1X() const { return m_tangent1X; }
    float tangent1Y() const { return m_tangent1Y; }
    float tangent2X() const { return m_tangent2X; }
    float tangent2Y() const { return m_tangent2Y; }
    int32_t steps() const { return m_steps; }

    // Bound on the whole chord for the step count, so drawing stays bounded
    // whatever the points: at most 5 * maxChordSteps + 4 pieces per segment.
    static constexpr int32_t maxChordSteps = 4000;

private:
    float m_dx = 0.0f;
    float m_dy = 0.0f;
    float m_tangent1X = 0.0f;
    float m_tangent1Y = 0.0f;
    float m_tangent2X = 0.0f;
    float m_tangent2Y = 0.0f;
    int32_t m_steps = 0;
};
