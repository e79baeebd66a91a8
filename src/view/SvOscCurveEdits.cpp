/*
 * Collects a curve that arrives point by point, and edits the points of a finished one. Both
 * halves keep neighbouring points at least a spacing apart by moving x, and both leave y as given
 * while stretching the value range to hold it. The edits work directly on the caller's vector and
 * range.
 */
#include "SvOscCurveEdits.h"

#include <utility>

bool SvOscCurveCollection::begin(SvPoint origin, int32_t cid, int32_t gid, int32_t r, int32_t g,
                                 int32_t b)
{
    if (collecting)
        return false;
    collecting = true;
    count = 0;
    points.clear();
    lowest = 0.0f;
    highest = 0.0f;
    position = origin;
    position.ID = 0;
    customID = cid;
    groupID = gid;
    red = r;
    green = g;
    blue = b;
    return true;
}

void SvOscCurveCollection::addPoint(float x, float y, float spacing)
{
    if (!collecting)
        return;
    // The ID is the count before this point, so IDs run from 0 in step with the indexes.
    SvPoint point{count, x, y, 0.0f};
    // With spacing 5 and a last x of 10, an incoming 12 becomes 15, while 18 stays. The first
    // point has no predecessor to compare with.
    if (count == 0)
        point.x = 0.0f;
    else if (point.x < points.last().x + spacing)
        point.x = points.last().x + spacing;
    points.append(point);
    if (y > highest)
        highest = y;
    if (y < lowest)
        lowest = y;
    ++count;
}

// With fewer than two points, made is left untouched. Calling this while idle gives false, as the
// count is 0.
bool SvOscCurveCollection::end(QVector<SvPoint> &made)
{
    const bool make = count >= 2;
    if (make)
        made = std::move(points);
    collecting = false;
    // A moved-from vector has no promised content, so it is emptied explicitly.
    points.clear();
    count = 0;
    return make;
}

namespace SvOscCurveEdits {

namespace {

void widen(float y, float &realMin, float &realMax)
{
    if (y > realMax)
        realMax = y;
    if (realMin > y)
        realMin = y;
}

void renumber(QVector<SvPoint> &points)
{
    for (qsizetype n = 0; n < points.size(); ++n)
        points[n].ID = int32_t(n);
}

} // namespace

// Both refusals come before the first change, so they leave the points and the range as they were.
InsertResult insertPoint(QVector<SvPoint> &points, float x, float y, float spacing,
                         float &realMin, float &realMax)
{
    // Written as a negation so that NaN is refused too.
    if (!(x > 0.0f))
        return InsertResult::NotPositive;
    const qsizetype n = points.size();
    qsizetype k = 0;
    // Stops at the first point beyond x, so a point with an equal x stays in front of the new one.
    while (k < n && !(points[k].x > x))
        ++k;
    // With spacing 5, neighbours at 10 and 19 leave no room; at 10 and 20 the new point lands on
    // 15 wherever it was asked for.
    if (k > 0 && k < n && points[k].x - points[k - 1].x < 2.0f * spacing)
        return InsertResult::NoSpace;
    SvPoint point{int32_t(k), x, y, 0.0f};
    if (k > 0 && point.x < points[k - 1].x + spacing)
        point.x = points[k - 1].x + spacing;
    if (k < n && point.x > points[k].x - spacing)
        point.x = points[k].x - spacing;
    points.insert(k, point);
    renumber(points);
    widen(y, realMin, realMax);
    return InsertResult::Inserted;
}

bool changePoint(QVector<SvPoint> &points, int32_t index, float x, float y, float spacing,
                 float &realMin, float &realMax)
{
    if (index <= 0 || index >= points.size())
        return false;
    SvPoint &point = points[index];
    point.x = x;
    point.y = y;
    if (point.x < points[index - 1].x + spacing)
        point.x = points[index - 1].x + spacing;
    // The last point has no right neighbour and may move right freely.
    if (index + 1 < points.size() && point.x > points[index + 1].x - spacing)
        point.x = points[index + 1].x - spacing;
    widen(y, realMin, realMax);
    return true;
}

bool deletePoint(QVector<SvPoint> &points, int32_t index)
{
    if (points.size() <= 2 || index <= 0 || index >= points.size())
        return false;
    points.remove(index);
    renumber(points);
    return true;
}

} // namespace SvOscCurveEdits
