/*
 * Holds a curve's points and keeps the values derived from them in step: centre, widths, value
 * range, box and, when drawn as splines, the spline. Changing the points, the range or the draw
 * type rebuilds whatever depends on it, while a new scale reaches the box only through
 * updateBounds(). Reading a value with valueAt() uses the points directly and never the spline.
 * The trial functions build separate curves without a spline, so geometry can be checked before a
 * real curve is touched.
 */
#include "SvCurve.h"

#include "SvFiniteGeometry.h"

#include <cmath>
#include <numbers>

SvCurve::SvCurve(int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                 const QString &name, bool active, SvPoint position, SvColor color,
                 const QVector<SvPoint> &points, [[maybe_unused]] int32_t nbPoints,
                 SvColor color2, bool transparent, const QString &texturePath, const QString &shape,
                 float realMin, float realMax, float scale, float angle, int32_t spatialPeriod,
                 const QString &host, int32_t port)
    : SvObject(ID, customID, groupID, layer, name, active, position, color)
    , m_spatialPeriod(spatialPeriod)
    , m_host(host)
    , m_port(port)
    , m_transparent(transparent)
    , m_shape(shape)
    , m_texturePath(texturePath)
    , m_color2(color2)
    , m_points(points)
    , m_realMin(realMin)
    , m_realMax(realMax)
    , m_range(std::fabs(realMax - realMin))
    , m_scale(scale)
    , m_angle(angle)
{
    m_type = CurveObject;
    if (m_points.size() >= 2) {
        const SvPoint first = m_points.first();
        const SvPoint last = m_points.last();
        m_halfWidth = std::fabs(last.x - first.x) / 2.0f;
        m_width = std::fabs(last.x - first.x);
        m_center = SvPoint{0, position.x + m_halfWidth, position.y, 0.0f};
        placeBox(position);
    } else {
        m_center = SvPoint{0, position.x, position.y, 0.0f};
        placeBox(position);
    }
    if (m_drawType == SplinesDraw)
        rebuildSpline();
}

SvCurve::~SvCurve() = default;

// The product of range and scale is tested besides its factors, because two finite floats can
// overflow when multiplied and the box height is that product.
bool SvCurve::isFinite() const
{
    for (const SvPoint &p : m_points) {
        if (!SvFiniteGeometry::isFinite(p))
            return false;
    }
    using SvFiniteGeometry::isFinite;
    return isFinite(m_position) && isFinite(m_center) && isFinite(m_bounds.topLeft)
        && isFinite(m_bounds.bottomRight) && std::isfinite(m_realMin)
        && std::isfinite(m_realMax) && std::isfinite(m_range) && std::isfinite(m_scale)
        && std::isfinite(m_range * m_scale) && std::isfinite(m_angle)
        && std::isfinite(m_width) && std::isfinite(m_halfWidth);
}

bool SvCurve::finiteGeometry(SvPoint position, const QVector<SvPoint> &points, float realMin,
                             float realMax, float scale)
{
    // A throwaway curve runs the constructor's own arithmetic, so overflow in the centre, widths
    // or box is caught as well as bad input.
    const SvCurve trial(0, 0, 0, 0, QString(), true, position, SvColor{}, points,
                        int32_t(points.size()), SvColor{}, false, QString(), QString(), realMin,
                        realMax, scale, 0.0f, 0, QString(), 0);
    return trial.isFinite();
}

std::unique_ptr<SvCurve> SvCurve::trialCopy() const
{
    auto copy = std::make_unique<SvCurve>(m_ID, m_customID, m_groupID, m_layer, m_name, m_active,
                                          m_position, m_color, m_points, nbPoints(), m_color2,
                                          m_transparent, m_texturePath, m_shape, m_realMin,
                                          m_realMax, m_scale, m_angle, m_spatialPeriod, m_host,
                                          m_port);
    // Keeps later setters on the copy from building a spline.
    copy->m_drawType = LinesDraw;
    // The constructor has just derived these from the points and position; copying them over makes
    // the trial start from this curve's present geometry, even where an earlier edit left other
    // values.
    copy->m_center = m_center;
    copy->m_halfWidth = m_halfWidth;
    copy->m_width = m_width;
    copy->m_range = m_range;
    copy->m_bounds = m_bounds;
    return copy;
}

// The box's height is centred on the position whatever the point values; its
// right side is the last point's offset. Fewer than two points: the position.
void SvCurve::placeBox(SvPoint position)
{
    if (m_points.size() < 2) {
        m_bounds.topLeft = SvPoint{0, position.x, position.y, 0.0f};
        m_bounds.bottomRight = m_bounds.topLeft;
        return;
    }
    // With range 10 and scale 4 the box reaches 20 above and 20 below the position.
    const float half = m_range * m_scale / 2.0f;
    m_bounds.topLeft = SvPoint{0, position.x, position.y + half, 0.0f};
    m_bounds.bottomRight = SvPoint{0, position.x + m_points.last().x, position.y - half, 0.0f};
}

void SvCurve::updateBounds(SvPoint position, float)
{
    // The spline is built from m_position but the box from the argument, so the two agree only if
    // the object already holds that position.
    if (m_drawType == SplinesDraw)
        rebuildSpline();
    m_center = SvPoint{0, position.x + m_halfWidth, position.y, position.z};
    placeBox(position);
}

bool SvCurve::contains(float x, float y) const
{
    // Without rotation the box edges count as inside; the rotated test below excludes them.
    if (m_angle == 0.0f) {
        return m_bounds.topLeft.x <= x && x <= m_bounds.bottomRight.x
            && m_bounds.bottomRight.y <= y && y <= m_bounds.topLeft.y;
    }
    const float h = std::fabs(m_bounds.bottomRight.y - m_bounds.topLeft.y);
    const float a = static_cast<float>(static_cast<double>(m_angle) * std::numbers::pi / 180.0);
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    // Turns the point back by the curve's angle about its centre, then compares the distances
    // across and along the curve with half the height and half the width. At 90 degrees a point 3
    // to the right of the centre lies 3 across and 0 along.
    const float u = x - m_center.x;
    const float w = y - m_center.y;
    return std::fabs(c * w - s * u) < h / 2.0f && std::fabs(s * w + c * u) < m_width / 2.0f;
}

float SvCurve::valueAt(float x) const
{
    const qsizetype n = m_points.size();
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return m_points[0].y;
    if (x < 0.0f || x > m_points[n - 1].x)
        return 0.0f;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const SvPoint &p = m_points[i];
        const SvPoint &q = m_points[i + 1];
        // Takes the first segment whose right end reaches x, which relies on the points being in
        // ascending x.
        if (q.x >= x) {
            // Two points at the same x: the later one holds the value from there on.
            if (q.x == p.x)
                return q.y;
            // Between (0,2) and (10,6), x = 5 gives 4. Very large values can overflow here, and
            // then the segment's end value is returned.
            const float v = p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x);
            return std::isfinite(v) ? v : q.y;
        }
    }
    // Reached when x is NaN, since every comparison above is then false.
    return 0.0f;
}

void SvCurve::setDrawType(int32_t drawType)
{
    // Lines set again change nothing (a new curve over OSC is set to them at
    // once); a spline is built anew and counts.
    if (drawType != m_drawType || drawType == SplinesDraw)
        changed();
    m_drawType = drawType;
    if (drawType == SplinesDraw)
        rebuildSpline();
}

void SvCurve::rebuildSpline()
{
    // With too few points the old spline has to go too, or spline() would keep returning one for
    // points that no longer exist.
    if (m_points.size() < 2) {
        m_spline.reset();
        m_splineBuilt = false;
        return;
    }
    // The new spline is complete before the old one goes.
    auto spline = std::make_unique<SvSpline>(m_position, m_points, m_realMin, m_realMax, m_scale);
    spline->computeOpen();
    m_spline = std::move(spline);
    m_splineBuilt = true;
}

void SvCurve::updateSplineRange()
{
    changed();
    // Updates whatever spline exists, even while the curve is drawn as lines, since changing to
    // lines does not discard it.
    if (m_spline)
        m_spline->setRange(m_realMin, m_realMax);
}

void SvCurve::setPoints(const QVector<SvPoint> &points)
{
    changed();
    // The value range and scale stay as they are; new points are not searched for a lower minimum
    // or higher maximum here.
    m_points = points;
    if (m_points.size() >= 2) {
        const SvPoint first = m_points.first();
        const SvPoint last = m_points.last();
        // With the position at x = 100 and points from 0 to 10, the centre lies at 105.
        m_center = SvPoint{0, m_position.x + (first.x + last.x) / 2.0f, m_position.y, 0.0f};
        m_halfWidth = std::fabs(last.x - first.x) / 2.0f;
        m_width = 2.0f * m_halfWidth;
        const float half = m_range * m_scale / 2.0f;
        m_bounds.topLeft = SvPoint{0, m_center.x - m_halfWidth, m_center.y + half, 0.0f};
        m_bounds.bottomRight = SvPoint{0, m_center.x + m_halfWidth, m_center.y - half, 0.0f};
    } else {
        m_center = SvPoint{0, m_position.x, m_position.y, 0.0f};
        m_halfWidth = 0.0f;
        m_width = 0.0f;
        placeBox(m_position);
    }
    if (m_drawType == SplinesDraw)
        rebuildSpline();
}

void SvCurve::setRealMin(float value)
{
    changed();
    // The minimum can't rise above a point: asking for 5 when the lowest point is 2 stores 2.
    float lowest = value;
    for (const SvPoint &p : std::as_const(m_points)) {
        if (p.y < lowest)
            lowest = p.y;
    }
    m_realMin = lowest;
    if (m_drawType == SplinesDraw && m_spline)
        m_spline->setMin(m_realMin);
    // Has to precede updateBounds(), which takes the box height from the range.
    m_range = std::fabs(m_realMax - m_realMin);
    updateBounds(m_position, 0.0f);
}

void SvCurve::setRealMax(float value)
{
    changed();
    // Mirrors setRealMin(): asking for 5 when the highest point is 8 stores 8.
    float highest = value;
    for (const SvPoint &p : std::as_const(m_points)) {
        if (p.y > highest)
            highest = p.y;
    }
    m_realMax = highest;
    if (m_drawType == SplinesDraw && m_spline)
        m_spline->setMax(m_realMax);
    m_range = std::fabs(m_realMax - m_realMin);
    updateBounds(m_position, 0.0f);
}

void SvCurve::setScale(float scale)
{
    changed();
    m_scale = scale;
    // The spline takes the scale when it is built, so it is replaced; the box follows at the next
    // updateBounds().
    if (m_drawType == SplinesDraw)
        rebuildSpline();
}
