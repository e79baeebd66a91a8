/*
 * Computes angles and positions for the view's gestures as pure functions of their arguments.
 * Divisions and trigonometry run in double and are narrowed to float at the end.
 */
#include "SvViewMath.h"

#include "SvTraject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

} // namespace

namespace SvViewMath {

float angleDegrees(float dx, float dy)
{
    if (dx == 0.0f) {
        if (dy == 0.0f)
            return 0.0f;
        return dy > 0.0f ? 90.0f : -90.0f;
    }
    // The quotient drops the direction: (1, -1) and (-1, 1) both give -45.
    const float a = float(std::atan(double(dy) / double(dx)) * 180.0 / pi);
    return std::isfinite(a) ? a : 0.0f;
}

SvPoint cursorPlace(const SvTraject &traject, float offset)
{
    SvPoint p;
    if (traject.shapeType() == CircleShape) {
        const SvCircle circle = traject.circle();
        const double r = double(circle.radius);
        // The offset is an arc length: with radius 10, an offset of 15.708 gives 90 degrees, the
        // point (center.x, center.y + 10).
        const double theta = r != 0.0 ? double(offset) * 360.0 / (2.0 * pi * r) : 0.0;
        const double t = std::isfinite(theta) ? theta * pi / 180.0 : 0.0;
        p.x = float(double(circle.center.x) + r * std::cos(t));
        p.y = float(double(circle.center.y) + r * std::sin(t));
    } else if (traject.shapeType() == LineShape) {
        const SvPoint s = traject.start();
        const SvPoint e = traject.end();
        const double dx = double(e.x) - double(s.x);
        const double dy = double(e.y) - double(s.y);
        const double length = std::sqrt(dx * dx + dy * dy);
        double phi = 0.0;
        if (length != 0.0 && std::fabs(dx - length) >= 0.0001) {
            // acos yields 0 to 180 only, so the sign comes from the end's side. From (0, 0) to (3,
            // -4) it gives 53.13, negated to -53.13, and offset 5 lands on the end. The clamp
            // keeps rounding from pushing the ratio outside acos's domain.
            phi = std::acos(std::clamp(dx / length, -1.0, 1.0)) * 180.0 / pi;
            if (e.y < s.y || (e.y == s.y && s.x > e.x))
                phi = -phi;
        }
        const double u = phi * pi / 180.0;
        p.x = float(double(s.x) + double(offset) * std::cos(u));
        p.y = float(double(s.y) + double(offset) * std::sin(u));
    }
    return p;
}

SvPoint constrainLineEnd(SvPoint p, int32_t orientation, SvPoint start)
{
    if (orientation == HorizontalOrientation)
        p.y = start.y;
    else if (orientation == VerticalOrientation)
        p.x = start.x;
    return p;
}

} // namespace SvViewMath
