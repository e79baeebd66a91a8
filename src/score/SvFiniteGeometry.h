#pragma once

#include "SvTypes.h"

class SvObject;

// Finite numbers can still overflow (a line from -3.4e38 to 3.4e38 has no
// float length): geometry that would not be finite is refused where it
// enters, and the object keeps what it had.
namespace SvFiniteGeometry {

bool isFinite(SvPoint p);

// Whether setPosition and updateBounds with p and glyphSize leave the
// object's geometry finite: a trajectory's ends and length, a curve's range,
// width and box, a trigger's or cursor's place.
bool placeFits(const SvObject &object, SvPoint p, float glyphSize);

} // namespace SvFiniteGeometry
