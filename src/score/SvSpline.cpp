#include "SvSpline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

SvSpline::SvSpline(SvPoint position, const QVector<SvPoint> &points, float min, float max,
                   float scale)
    : m_count(static_cast<int32_t>(points.size()))
    , m_position(position)
    , m_scale(scale)
    , m_min(min)
    , m_max(max)
{
    const size_t n = static_cast<size_t>(m_count);
    for (std::vector<float> *array : {&m_pointX, &m_pointY, &m_chordX, &m_chordY, &m_tangentX,
                                      &m_tangentY, &m_endTangentX, &m_endTangentY, &m_chordRatio,
                                      &m_lowerDiag, &m_mainDiag, &m_upperDiag})
        array->assign(n, 0.0f);

    const float half = std::fabs(max - min) / 2.0f;
    for (size_t i = 0; i < n; ++i) {
        m_pointX[i] = position.x + points[i].x;
        m_pointY[i] = position.y + (points[i].y - min - half) * scale;
    }
    if (n > 0) {
        m_lowestY = *std::min_element(m_pointY.begin(), m_pointY.end());
        m_highestY = *std::max_element(m_pointY.begin(), m_pointY.end());
    }
    if (n == 1)
        m_singleValue = points[0].y;
}

void SvSpline::computeOpen()
{
    const int32_t n = m_count;
    if (n < 2)
        return;

    for (int32_t i = 0; i <= n - 2; ++i) {
        m_chordX[i] = m_pointX[i + 1] - m_pointX[i];
        m_chordY[i] = m_pointY[i + 1] - m_pointY[i];
    }

    std::vector<float> length(n - 1);
    for (int32_t i = 0; i <= n - 2; ++i) {
        const double cx = m_chordX[i];
        const double cy = m_chordY[i];
        length[i] = static_cast<float>(std::sqrt(cx * cx + cy * cy));
    }
    // A zero-length chord (or a ratio that is not a positive finite number)
    // would zero a diagonal and make the tangents non-finite: use 1 instead.
    std::vector<float> &r = m_chordRatio;
    for (int32_t i = 0; i <= n - 3; ++i) {
        const float ratio = length[i] / length[i + 1];
        r[i] = (ratio > 0.0f && std::isfinite(ratio)) ? ratio : 1.0f;
    }
    r[n - 2] = 1.0f;

    m_mainDiag[0] = 2.0f;
    m_upperDiag[0] = r[0];
    for (int32_t i = 1; i <= n - 2; ++i) {
        m_lowerDiag[i] = 1.0f;
        m_mainDiag[i] = 2.0f * r[i - 1] * (r[i - 1] + 1.0f);
        m_upperDiag[i] = r[i - 1] * r[i - 1] * r[i];
    }
    m_lowerDiag[n - 1] = 1.0f;
    m_mainDiag[n - 1] = 2.0f * r[n - 2];

    m_tangentX[0] = 3.0f * m_chordX[0];
    m_tangentY[0] = 3.0f * m_chordY[0];
    for (int32_t i = 1; i <= n - 2; ++i) {
        m_tangentX[i] = 3.0f * (r[i - 1] * r[i - 1] * m_chordX[i] + m_chordX[i - 1]);
        m_tangentY[i] = 3.0f * (r[i - 1] * r[i - 1] * m_chordY[i] + m_chordY[i - 1]);
    }
    m_tangentX[n - 1] = 3.0f * m_chordX[n - 2];
    m_tangentY[n - 1] = 3.0f * m_chordY[n - 2];

    solve(m_tangentX);
    solve(m_tangentY);

    for (int32_t i = 0; i <= n - 2; ++i) {
        m_endTangentX[i] = m_tangentX[i + 1] * r[i];
        m_endTangentY[i] = m_tangentY[i + 1] * r[i];
    }

    m_segments.assign(static_cast<size_t>(n - 1), SvSplineSegment());
    for (int32_t i = 0; i <= n - 2; ++i)
        m_segments[i].set(m_chordX[i], m_chordY[i], m_tangentX[i], m_tangentY[i],
                          m_endTangentX[i], m_endTangentY[i]);

    computeSampleBounds();
    rewind();
}

// Exactly ten Jacobi sweeps, no convergence test: the drawn shape depends on it.
void SvSpline::solve(std::vector<float> &rhs) const
{
    const int32_t n = m_count;
    std::vector<float> g(n);
    std::vector<float> next(n);
    for (int32_t i = 0; i < n; ++i)
        g[i] = rhs[i] / m_mainDiag[i];
    for (int sweep = 0; sweep < 10; ++sweep) {
        next[0] = (rhs[0] - g[1] * m_upperDiag[0]) / m_mainDiag[0];
        for (int32_t i = 1; i <= n - 2; ++i)
            next[i] = (rhs[i] - g[i - 1] * m_lowerDiag[i] - g[i + 1] * m_upperDiag[i])
                / m_mainDiag[i];
        next[n - 1] = (rhs[n - 1] - g[n - 2] * m_lowerDiag[n - 1]) / m_mainDiag[n - 1];
        g.swap(next);
    }
    rhs = g;
}

// The samples of a segment lie on its cubic for t in [0, 1], which stays inside
// the hull of its Bezier control points. A float evaluation of the cubic errs
// by less than 8 units of roundoff times the sum of the magnitudes of its
// coefficients (no term exceeds that sum, so nothing overflows below FLT_MAX);
// the margin is four times that. Segments too large for that argument get no
// bound and are always walked sample by sample.
void SvSpline::computeSampleBounds()
{
    constexpr double roundoff = std::numeric_limits<float>::epsilon() / 2.0;
    constexpr double tiny = 1e-30;
    m_sampleMaxX.assign(m_segments.size(), std::numeric_limits<double>::infinity());
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const SvSplineSegment &s = m_segments[i];
        const double p0 = m_pointX[i];
        const double p3 = p0 + s.dx();
        const double p1 = p0 + s.tangent1X() / 3.0;
        const double p2 = p3 - s.tangent2X() / 3.0;
        const double magnitude = std::fabs(p0) + std::fabs(s.dx()) + std::fabs(s.tangent1X())
            + std::fabs(s.tangent2X());
        if (!(magnitude < static_cast<double>(FLT_MAX) / 4.0))
            continue;
        m_sampleMaxX[i] = std::max({p0, p1, p2, p3}) + 32.0 * roundoff * magnitude + tiny;
    }
}

void SvSpline::drawOpen(std::vector<SvVertex> &out) const
{
    if (m_segments.empty())
        return;
    size_t total = 0;
    for (const SvSplineSegment &s : m_segments)
        total += 2 * static_cast<size_t>(s.steps());
    out.reserve(out.size() + total);
    for (int32_t i = 0; i <= m_count - 2; ++i) {
        SvSplineSegment segment;
        segment.set(m_chordX[i], m_chordY[i], m_tangentX[i], m_tangentY[i], m_endTangentX[i],
                    m_endTangentY[i]);
        segment.draw(m_pointX[i], m_pointY[i], m_position.z, out);
    }
}

// Same samples, same stopping point and same walk state as a walk of one
// sample per iteration: whole segments are passed only while the bound of all
// their samples lies before the target, where that walk would have passed
// them sample by sample.
float SvSpline::valueAt(float x)
{
    Walk &w = m_walk;
    w.lastQuery = x;
    if (m_segments.empty())
        return m_singleValue;

    const float target = m_pointX[0] + x;
    if (!(target > w.currentX))
        return valueOfY(w.currentY);

    const int32_t last = static_cast<int32_t>(m_segments.size()) - 1;
    const double targetBound = target;
    int32_t segment = w.segmentIndex;
    int32_t step = w.stepIndex;
    float currentX = w.currentX;
    float currentY = w.currentY;
    for (;;) {
        if (segment < last && m_sampleMaxX[segment] < targetBound) {
            do {
                ++segment;
            } while (segment < last && m_sampleMaxX[segment] < targetBound);
            step = 0;
            m_segments[segment].pointAt(m_pointX[segment], m_pointY[segment], 0.0f, currentX,
                                        currentY);
            if (!(target > currentX))
                break;
        }
        const SvSplineSegment &current = m_segments[segment];
        const float startX = m_pointX[segment];
        const float startY = m_pointY[segment];
        bool reached = false;
        while (step < walkSteps) {
            ++step;
            const float t = static_cast<float>(step * 0.001);
            current.pointAt(startX, startY, t, currentX, currentY);
            if (!(target > currentX)) {
                reached = true;
                break;
            }
        }
        if (reached || segment >= last)
            break;
        ++segment;
        step = 0;
        m_segments[segment].pointAt(m_pointX[segment], m_pointY[segment], 0.0f, currentX,
                                    currentY);
        if (!(target > currentX))
            break;
    }

    w.segmentIndex = segment;
    w.stepIndex = step;
    w.segmentStartX = m_pointX[segment];
    w.segmentStartY = m_pointY[segment];
    w.currentX = currentX;
    w.currentY = currentY;
    w.currentSegment = m_segments[segment];
    return valueOfY(currentY);
}

void SvSpline::rewind()
{
    if (m_segments.empty())
        return;
    Walk &w = m_walk;
    w.currentX = m_pointX[0];
    w.currentY = m_pointY[0];
    w.segmentStartX = m_pointX[0];
    w.segmentStartY = m_pointY[0];
    w.lastQuery = 0.0f;
    w.currentSegment = m_segments[0];
    w.segmentIndex = 0;
    w.stepIndex = 0;
}

float SvSpline::valueOfY(float y) const
{
    const float half = std::fabs(m_max - m_min) / 2.0f;
    // Scale 0 puts every point at the position's height, the middle of the range.
    if (m_scale == 0.0f)
        return m_min + half;
    return (y - m_position.y) / m_scale + m_min + half;
}

void SvSpline::setRange(float min, float max)
{
    m_min = min;
    m_max = max;
}

void SvSpline::setMin(float min)
{
    m_min = min;
}

void SvSpline::setMax(float max)
{
    m_max = max;
}
