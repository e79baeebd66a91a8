#pragma once

#include "SvSplineSegment.h"
#include "SvTypes.h"
#include "SvVertex.h"

#include <QVector>

#include <cstdint>
#include <vector>

// Smooth curve through a curve's points: one Hermite segment per pair of
// neighbouring points, tangents from a chord-ratio weighted tridiagonal system
// (ten Jacobi sweeps).
//
// Threads: the geometry (arrays, segments, position, scale) is written only
// while the spline is built on the GUI thread and never changes afterwards;
// drawOpen reads only that. The forward walk (m_walk) is moved by valueAt and
// rewind on the playback thread. The range (setRange/setMin/setMax) is set by
// the GUI thread.
class SvSpline
{
public:
    // points: x is the offset from position.x, y the value. A spline of fewer
    // than two points has no segments: it reads its single value (or 0), draws
    // nothing, and rewind does nothing.
    SvSpline(SvPoint position, const QVector<SvPoint> &points, float min, float max, float scale);

    SvSpline(const SvSpline &) = delete;
    SvSpline &operator=(const SvSpline &) = delete;

    // Chords, ratios, tangents and segments; leaves the walk at the first point.
    void computeOpen();

    // Appends the line pieces of every segment as vertex pairs at height position.z.
    void drawOpen(std::vector<SvVertex> &out) const;

    // Value at horizontal distance x from the first point: the first sample
    // (steps of 0.001 of a segment) at or beyond it. Walks forward only; a
    // query behind the walk returns the current value. Stops at the last
    // sample of the last segment.
    float valueAt(float x);

    void rewind();

    // Range used by valueAt; the points keep the mapping they were built with.
    void setRange(float min, float max);
    void setMin(float min);
    void setMax(float max);

    int32_t count() const { return m_count; }
    int32_t segmentCount() const { return static_cast<int32_t>(m_segments.size()); }
    const SvSplineSegment &segment(int32_t i) const { return m_segments[i]; }
    SvPoint position() const { return m_position; }
    float scale() const { return m_scale; }
    float min() const { return m_min; }
    float max() const { return m_max; }
    float lowestY() const { return m_lowestY; }
    float highestY() const { return m_highestY; }

    float pointX(int32_t i) const { return m_pointX[i]; }
    float pointY(int32_t i) const { return m_pointY[i]; }
    float tangentX(int32_t i) const { return m_tangentX[i]; }
    float tangentY(int32_t i) const { return m_tangentY[i]; }
    float chordRatio(int32_t i) const { return m_chordRatio[i]; }

    float lastQuery() const { return m_walk.lastQuery; }
    int32_t segmentIndex() const { return m_walk.segmentIndex; }
    int32_t stepIndex() const { return m_walk.stepIndex; }
    float currentX() const { return m_walk.currentX; }
    float currentY() const { return m_walk.currentY; }

    // Value of a workspace y by the inverse of the point mapping.
    float valueOfY(float y) const;

    static constexpr int32_t walkSteps = 1000;

private:
    void solve(std::vector<float> &rhs) const;
    void computeSampleBounds();

    std::vector<float> m_pointX;
    std::vector<float> m_pointY;
    std::vector<float> m_chordX;
    std::vector<float> m_chordY;
    std::vector<float> m_tangentX;
    std::vector<float> m_tangentY;
    std::vector<float> m_endTangentX;
    std::vector<float> m_endTangentY;
    std::vector<float> m_chordRatio;
    std::vector<float> m_lowerDiag;
    std::vector<float> m_mainDiag;
    std::vector<float> m_upperDiag;

    int32_t m_count = 0;
    SvPoint m_position;
    float m_scale = 1.0f;
    float m_lowestY = 0.0f;
    float m_highestY = 0.0f;
    float m_min = 0.0f;
    float m_max = 0.0f;
    float m_singleValue = 0.0f;
    std::vector<SvSplineSegment> m_segments;

    // Per segment, an upper bound of the x of every sample the walk can take
    // in it; lets the walk pass a whole segment that lies before its target.
    std::vector<double> m_sampleMaxX;

    struct Walk {
        float lastQuery = 0.0f;
        int32_t segmentIndex = 0;
        int32_t stepIndex = 0;
        float segmentStartX = 0.0f;
        float segmentStartY = 0.0f;
        float currentX = 0.0f;
        float currentY = 0.0f;
        SvSplineSegment currentSegment;
    };
    Walk m_walk;
};
