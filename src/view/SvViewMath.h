#pragma once

#include "SvTypes.h"

class SvTraject;

// Small geometry of the view's gestures: no GL, no widget.
namespace SvViewMath {

// atan(dy / dx) in degrees, as the measure line and the line angle show it:
// 0 when both differences are 0, +-90 (the sign of dy) when only dx is 0.
float angleDegrees(float dx, float dy);

// Where a cursor at offset sits on its trajectory (ID 0, z 0): on a circle
// at the angle offset * 360 / (2 pi r), at angle 0 for a radius of 0; on a
// line along its direction from the start. Anything else: the origin.
SvPoint cursorPlace(const SvTraject &traject, float offset);

// A line end constrained by the line's orientation: a horizontal line keeps
// the start's y, a vertical one the start's x.
SvPoint constrainLineEnd(SvPoint p, int32_t orientation, SvPoint start);

} // namespace SvViewMath
