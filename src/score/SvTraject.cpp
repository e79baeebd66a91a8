#include "SvTraject.h"

#include "SvFiniteGeometry.h"

#include <cmath>
#include <numbers>

SvTraject::SvTraject(int32_t ID, int32_t customID, int32_t groupID, int32_t layer,
                     const QString &name, bool active, SvPoint position, SvColor color,
                     int32_t shapeType, int32_t, const QList<int32_t> &cursorIDs)
    : SvObject(ID, customID, groupID, layer, name, active, position, color)
    , m_cursorIDs(cursorIDs)
    , m_shapeType(shapeType)
{
    m_type = TrajectObject;
}

void SvTraject::setLine(SvPoint start, SvPoint end)
{
    changed();
    m_start = start;
    m_end = end;
    updateLineGeometry();
}

void SvTraject::setStart(SvPoint start)
{
    changed();
    m_start = start;
    updateLineGeometry();
}

void SvTraject::setEnd(SvPoint end)
{
    changed();
    m_end = end;
    updateLineGeometry();
}

float SvTraject::lineLengthOf(SvPoint start, SvPoint end)
{
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    return static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy));
}

void SvTraject::updateLineGeometry()
{
    const float dx = m_end.x - m_start.x;
    m_lineLength = lineLengthOf(m_start, m_end);
    if (m_lineLength == 0.0f || std::fabs(dx - m_lineLength) < 0.0001)
        m_angle = 0.0f;
    else
        m_angle = static_cast<float>(std::acos(double(dx) / m_lineLength) * 180.0
                                     / std::numbers::pi);
}

void SvTraject::setLength(float value)
{
    changed();
    const float target = std::fabs(value);
    if (m_shapeType == LineShape) {
        if (m_lineLength == 0.0f)
            return;
        setLine(m_start, lengthenedEnd(target));
    } else {
        m_circle.radius = radiusOfLength(target);
    }
}

SvPoint SvTraject::lengthenedEnd(float target) const
{
    const float k = length() / target;
    SvPoint end = m_end;
    end.x = m_start.x + (m_end.x - m_start.x) / k;
    end.y = m_start.y + (m_end.y - m_start.y) / k;
    return end;
}

float SvTraject::radiusOfLength(float target)
{
    return static_cast<float>(target / (2.0 * std::numbers::pi));
}

bool SvTraject::finiteLine(SvPoint start, SvPoint end)
{
    return SvFiniteGeometry::isFinite(start) && SvFiniteGeometry::isFinite(end)
        && std::isfinite(lineLengthOf(start, end));
}

bool SvTraject::finiteCircle(float radius, SvPoint center)
{
    if (!std::isfinite(radius) || !SvFiniteGeometry::isFinite(center))
        return false;
    const float length = static_cast<float>(2.0 * std::numbers::pi * radius);
    return std::isfinite(length) && std::isfinite(center.x - radius)
        && std::isfinite(center.x + radius) && std::isfinite(center.y - radius)
        && std::isfinite(center.y + radius);
}

bool SvTraject::isFinite() const
{
    if (m_shapeType == CircleShape)
        return finiteCircle(m_circle.radius, m_circle.center);
    if (m_shapeType == LineShape)
        return finiteLine(m_start, m_end);
    return true;
}

bool SvTraject::fitsAt(SvPoint position) const
{
    if (m_shapeType == CircleShape)
        return finiteCircle(m_circle.radius, position);
    if (m_shapeType != LineShape)
        return true;
    SvPoint start;
    SvPoint end;
    placedEnds(position, start, end);
    return finiteLine(start, end);
}

bool SvTraject::fitsLength(float value) const
{
    const float target = std::fabs(value);
    if (m_shapeType == LineShape)
        return m_lineLength == 0.0f || finiteLine(m_start, lengthenedEnd(target));
    return finiteCircle(radiusOfLength(target), m_circle.center);
}

float SvTraject::length() const
{
    if (m_shapeType == CircleShape)
        return static_cast<float>(2.0 * std::numbers::pi * m_circle.radius);
    return m_lineLength;
}

void SvTraject::updateBounds(SvPoint position, float glyphSize)
{
    if (m_shapeType == CircleShape) {
        m_circle.center = position;
        const float r = m_circle.radius;
        m_bounds.topLeft.x = position.x - r;
        m_bounds.topLeft.y = position.y + r;
        m_bounds.topLeft.z = 0.0f;
        m_bounds.bottomRight.x = position.x + r;
        m_bounds.bottomRight.y = position.y - r;
        m_bounds.bottomRight.z = 0.0f;
        return;
    }
    if (m_shapeType != LineShape)
        return;

    placedEnds(position, m_start, m_end);

    const float m = std::fmod(m_angle, 90.0f);
    if (10.0f < m && m < 80.0f) {
        m_bounds.topLeft = m_start;
        m_bounds.bottomRight = m_end;
        return;
    }

    const float g = glyphSize;
    SvBounds &b = m_bounds;
    if (std::fabs(m_start.x - m_end.x) > std::fabs(m_start.y - m_end.y)) {
        b.topLeft.x = m_start.x;
        b.bottomRight.x = m_end.x;
        if (m_start.y > m_end.y) {
            b.topLeft.y = m_start.y + g;
            b.bottomRight.y = m_end.y - g;
        } else {
            b.topLeft.y = m_start.y - g;
            b.bottomRight.y = m_end.y + g;
        }
    } else {
        b.topLeft.y = m_start.y;
        b.bottomRight.y = m_end.y;
        if (m_start.x > m_end.x) {
            b.topLeft.x = m_start.x + g;
            b.bottomRight.x = m_end.x - g;
        } else {
            b.topLeft.x = m_start.x - g;
            b.bottomRight.x = m_end.x + g;
        }
    }
}

void SvTraject::placedEnds(SvPoint position, SvPoint &start, SvPoint &end) const
{
    const float dx = position.x - m_start.x;
    const float dy = position.y - m_start.y;
    const float dz = position.z - m_start.z;
    // start and end may be the members themselves: the shift is taken first.
    start = m_start;
    end = m_end;
    start.x += dx;
    start.y += dy;
    start.z += dz;
    end.x += dx;
    end.y += dy;
    end.z += dz;
}

bool SvTraject::contains(float x, float y, float tolerance) const
{
    if (m_shapeType == CircleShape) {
        const float ux = m_position.x - x;
        const float uy = m_position.y - y;
        const float dist = static_cast<float>(std::sqrt(double(ux) * ux + double(uy) * uy));
        return std::fabs(m_circle.radius - dist) <= tolerance;
    }
    if (m_shapeType != LineShape)
        return false;

    switch (m_orientation) {
    case FreeOrientation: {
        const float pi = std::numbers::pi_v<float>;
        float a = m_angle * pi / 180.0f;
        if (m_start.y > m_end.y)
            a = pi - a;
        const float cx = (m_start.x + m_end.x) / 2.0f;
        const float cy = (m_start.y + m_end.y) / 2.0f;
        const float u = x - cx;
        const float w = y - cy;
        const float s = std::sin(a);
        const float c = std::cos(a);
        return std::fabs(s * u - c * w) < tolerance
            && std::fabs(s * w + c * u) < m_lineLength / 2.0f;
    }
    case HorizontalOrientation:
    case VerticalOrientation:
        return svBetween(x, m_bounds.topLeft.x, m_bounds.bottomRight.x)
            && svBetween(y, m_bounds.topLeft.y, m_bounds.bottomRight.y);
    default:
        return false;
    }
}
