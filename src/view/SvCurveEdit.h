#pragma once

#include "SvTypes.h"

#include <QVector>

class SvCurve;

// The curve arithmetic of point editing: value <-> y, drag limits, insert,
// delete and the drawing click. Plain values: the view copies the curve's
// numbers in, applies the result under the edit lock.
namespace SvCurveEdit {

// A curve draws point (x, value) at (P.x + x, P.y + k (value - m - R/2)).
struct Frame {
    float originX = 0.0f;
    float originY = 0.0f;
    float scale = 1.0f;
    float realMin = 0.0f;
    float realMax = 0.0f;
    float range = 0.0f;

    static Frame of(const SvCurve &curve);
    // (y - P.y) / k + m + R/2; m + R/2 when k is 0 or the result not finite.
    float valueAt(float y) const;
    float yOf(float value) const;
    float boxTop() const { return originY + scale * range / 2.0f; }
    float boxBottom() const { return originY - scale * range / 2.0f; }
    // valueAt(y), realMax above the box top, realMin below its bottom.
    float clampedValueAt(float y) const;
};

// How far the point at index may move, as x offsets from the origin.
struct Limits {
    bool first = true;
    bool last = true;
    float lowestX = 0.0f;
    float highestX = 0.0f;
};
Limits limitsFor(const QVector<SvPoint> &points, int index, float minSpacing);

// The dragged point's (x offset, value) for the mouse at (mouseX, mouseY).
// The first point keeps x 0; an inner point is held minSpacing from its
// neighbours, and keeps currentX when they leave it no room.
struct Dragged {
    float x = 0.0f;
    float value = 0.0f;
};
Dragged dragTo(const Frame &frame, const Limits &limits, float currentX, float mouseX,
               float mouseY);

// Result of insert and delete: the new points and origin x, or done false
// and nothing to apply.
struct Edit {
    bool done = false;
    QVector<SvPoint> points;
    float originX = 0.0f;
};

// A point at the mouse, before the first point whose drawn x is right of it.
// Refused, with its console line, between two points 2 * minSpacing apart or
// closer. Before the first point the origin moves to the mouse and the old
// points keep their places.
Edit insertPoint(const QVector<SvPoint> &points, const Frame &frame, float mouseX, float mouseY,
                 float minSpacing);

// Removes the point at index; refused for 2 points or fewer and for an index
// outside the points. Deleting the first point makes the second the origin.
Edit deletePoint(const QVector<SvPoint> &points, int index, float originX);

// The point a drawing click adds after last: at least minSpacing right of it,
// its value within [realMin, realMax].
SvPoint drawnPoint(const SvPoint &last, const Frame &frame, float mouseX, float mouseY,
                   float minSpacing, int32_t ID);

} // namespace SvCurveEdit
