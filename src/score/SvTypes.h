#pragma once

#include <QColor>
#include <cstdint>

// Value records and numeric codes of the object model. The codes are plain
// int32 everywhere (objects, files, OSC commands); a value outside the listed
// ones is never rejected and matches none of the cases that switch on it.

enum SvObjectType : int32_t {
    CurveObject = 0,
    TrajectObject = 1,
    CursorObject = 2,
    TriggerObject = 3,
};

enum SvDrawType : int32_t {
    SplinesDraw = 7,
    LinesDraw = 8,
};

enum SvShapeType : int32_t {
    CircleShape = 1,
    LineShape = 2,
};

enum SvOrientation : int32_t {
    FreeOrientation = 4,
    HorizontalOrientation = 5,
    VerticalOrientation = 6,
};

enum SvCursorMode : int32_t {
    SingleMode = 0,
    RepeatMode = 1,
    FwdBckwdMode = 2,
};

struct SvPoint {
    int32_t ID = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const SvPoint &, const SvPoint &) = default;
};

struct SvColor {
    int32_t ID = 0;
    QColor color = QColor(0, 0, 0, 0);

    friend bool operator==(const SvColor &, const SvColor &) = default;
};

// For triggers, cursors, circles and curves topLeft is the left and upper
// corner (y grows upwards); for straight trajectories the corners follow the
// line's start and end, so box tests accept either order on each axis.
struct SvBounds {
    SvPoint topLeft;
    SvPoint bottomRight;

    friend bool operator==(const SvBounds &, const SvBounds &) = default;
};

struct SvCircle {
    float radius = 0.0f;
    SvPoint center;

    friend bool operator==(const SvCircle &, const SvCircle &) = default;
};

// True when v lies between a and b, in either order, bounds included.
inline bool svBetween(float v, float a, float b)
{
    return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}
