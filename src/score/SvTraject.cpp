/*
 * Keeps a path's shape and answers hit tests on it. The setters for a line's ends go through
 * updateLineGeometry, which caches the length and angle that updateBounds and contains read later.
 * The setters do not write m_bounds themselves, so updateBounds has to follow them before a
 * horizontal or vertical line is hit-tested by its box.
 */
#include "SvTraject.h"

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

// Measures in x and y only; z takes no part. From (0,0), an end at (3,4) gives length 5 and
// acos(0.6), about 53 degrees. An end at (3,-4) gives the same angle, so contains has to compare
// the ends' y to tell them apart.
void SvTraject::updateLineGeometry()
{
    const float dx = m_end.x - m_start.x;
    const float dy = m_end.y - m_start.y;
    m_lineLength = static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy));
    // A zero length would divide by zero below. A line along +x to within 0.0001 counts as exactly
    // horizontal.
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
        // Dividing by k scales the end's offset from the start: (0,0) to (3,4) with value 10 gives
        // k = 0.5 and an end at (6,8). Value 0 makes k infinite and drops the end onto the start;
        // from then on the return above keeps the line at zero length.
        const float k = length() / target;
        SvPoint end = m_end;
        end.x = m_start.x + (m_end.x - m_start.x) / k;
        end.y = m_start.y + (m_end.y - m_start.y) / k;
        setLine(m_start, end);
    } else {
        m_circle.radius = static_cast<float>(target / (2.0 * std::numbers::pi));
    }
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

    // Shifting both ends by the same amount leaves length and angle unchanged, so the cached
    // geometry stays valid.
    const float dx = position.x - m_start.x;
    const float dy = position.y - m_start.y;
    const float dz = position.z - m_start.z;
    m_start.x += dx;
    m_start.y += dy;
    m_start.z += dz;
    m_end.x += dx;
    m_end.y += dy;
    m_end.z += dz;

    // The remainder treats both quadrants alike: 53 and 143 degrees take the ends as corners,
    // while 5, 85 and 175 get the widened box because theirs would be almost flat.
    const float m = std::fmod(m_angle, 90.0f);
    if (10.0f < m && m < 80.0f) {
        m_bounds.topLeft = m_start;
        m_bounds.bottomRight = m_end;
        return;
    }

    const float g = glyphSize;
    SvBounds &b = m_bounds;
    // The margin goes across the longer axis and points outward from each end: (0,0) to (10,0)
    // with g = 1 spans y from -1 to 1.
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

bool SvTraject::contains(float x, float y, float tolerance) const
{
    if (m_shapeType == CircleShape) {
        const float ux = m_position.x - x;
        const float uy = m_position.y - y;
        const float dist = static_cast<float>(std::sqrt(double(ux) * ux + double(uy) * uy));
        // Only the ring hits, not the inside: radius 5 with tolerance 1 accepts distances 4 to 6.
        // The centre used is m_position, not m_circle.center.
        return std::fabs(m_circle.radius - dist) <= tolerance;
    }
    if (m_shapeType != LineShape)
        return false;

    switch (m_orientation) {
    case FreeOrientation: {
        const float pi = std::numbers::pi_v<float>;
        float a = m_angle * pi / 180.0f;
        // A falling line takes the direction of the same line read backwards: (0,4) to (3,0) has
        // angle 53 and becomes 127.
        if (m_start.y > m_end.y)
            a = pi - a;
        const float cx = (m_start.x + m_end.x) / 2.0f;
        const float cy = (m_start.y + m_end.y) / 2.0f;
        const float u = x - cx;
        const float w = y - cy;
        const float s = std::sin(a);
        const float c = std::cos(a);
        // The first term is the distance to the line through both ends, the second the distance
        // along it from the midpoint, so points beyond either end miss.
        return std::fabs(s * u - c * w) < tolerance
            && std::fabs(s * w + c * u) < m_lineLength / 2.0f;
    }
    case HorizontalOrientation:
    case VerticalOrientation:
        // Here tolerance plays no part: the margin is the glyphSize of the last updateBounds.
        return svBetween(x, m_bounds.topLeft.x, m_bounds.bottomRight.x)
            && svBetween(y, m_bounds.topLeft.y, m_bounds.bottomRight.y);
    default:
        return false;
    }
}
