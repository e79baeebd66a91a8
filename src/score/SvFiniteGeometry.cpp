/*
 * Rejects a non-finite point first, then asks the object's class whether its moved geometry stays
 * finite.
 */
#include "SvFiniteGeometry.h"

#include "SvCurve.h"
#include "SvTraject.h"

#include <cmath>

namespace SvFiniteGeometry {

bool isFinite(SvPoint p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool placeFits(const SvObject &object, SvPoint p, float glyphSize)
{
    if (!isFinite(p))
        return false;
    switch (object.type()) {
    case TrajectObject:
        // The static casts rely on type() matching the class; nothing checks them.
        return static_cast<const SvTraject &>(object).fitsAt(p);
    case CurveObject:
        return static_cast<const SvCurve &>(object).staysFinite([&](SvCurve &c) {
            c.setPosition(p);
            c.updateBounds(p, glyphSize);
        });
    // Other types need only the finite point checked above.
    default:
        return true;
    }
}

} // namespace SvFiniteGeometry
