#pragma once

#include "SvTypes.h"

#include <QVector>

#include <cstdint>

// A curve sent point by point: begin, points, end. Plain value code; the
// view holds one and creates the curve that end() hands back.
struct SvOscCurveCollection {
    bool collecting = false;
    SvPoint position;
    int32_t customID = 0;
    int32_t groupID = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    QVector<SvPoint> points;
    int32_t count = 0;
    // Both start at 0, so the range always holds 0.
    float lowest = 0.0f;
    float highest = 0.0f;

    // False, changing nothing, while a curve is being collected.
    bool begin(SvPoint origin, int32_t customID, int32_t groupID, int32_t red, int32_t green,
               int32_t blue);
    // Ignored while idle. The first point's x is 0; a later x below the last
    // one's plus spacing is raised to it.
    void addPoint(float x, float y, float spacing);
    // True when a curve is to be made (two points or more); in every case the
    // collection is idle afterwards. The points are moved into made.
    bool end(QVector<SvPoint> &made);
};

// The point edits of an existing curve. Points stand in increasing x and
// each ID is its index; realMin and realMax are widened, never narrowed.
namespace SvOscCurveEdits {

enum class InsertResult { Inserted, NotPositive, NoSpace };

// x must be above 0; between two points it needs twice the spacing.
InsertResult insertPoint(QVector<SvPoint> &points, float x, float y, float spacing,
                         float &realMin, float &realMax);
// False, changing nothing, for index 0 or out of range.
bool changePoint(QVector<SvPoint> &points, int32_t index, float x, float y, float spacing,
                 float &realMin, float &realMax);
// False, changing nothing, for index 0, out of range, or a curve of 2 points
// or fewer.
bool deletePoint(QVector<SvPoint> &points, int32_t index);

} // namespace SvOscCurveEdits
