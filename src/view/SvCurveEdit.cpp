/*
 * Turns mouse positions into curve values and edited point lists, without touching the curve
 * itself. Frame::of copies the curve's numbers, and the other functions work from that copy. Point
 * x values are offsets from the origin, so an edit that replaces the first point must move the
 * origin and shift the other offsets oppositely to keep them in place. A drag asks limitsFor for
 * the room around a point and hands it to dragTo.
 */
#include "SvCurveEdit.h"

#include "SvConsole.h"
#include "SvCurve.h"

#include <cmath>

namespace SvCurveEdit {

Frame Frame::of(const SvCurve &curve)
{
    Frame f;
    f.originX = curve.position().x;
    f.originY = curve.position().y;
    f.scale = curve.scale();
    f.realMin = curve.realMin();
    f.realMax = curve.realMax();
    f.range = std::fabs(f.realMax - f.realMin);
    return f;
}

float Frame::valueAt(float y) const
{
    const float middle = realMin + range / 2.0f;
    if (scale == 0.0f || !std::isfinite(scale))
        return middle;
    // With origin 100, scale 2 and values 0 to 10, y 104 gives 4 / 2 + 5 = 7; yOf(7) leads back to
    // 104.
    const float value = (y - originY) / scale + middle;
    // A tiny scale can overflow the division.
    return std::isfinite(value) ? value : middle;
}

float Frame::yOf(float value) const
{
    return originY + scale * (value - realMin - range / 2.0f);
}

float Frame::clampedValueAt(float y) const
{
    if (y > boxTop())
        return realMax;
    if (y < boxBottom())
        return realMin;
    return valueAt(y);
}

Limits limitsFor(const QVector<SvPoint> &points, int index, float minSpacing)
{
    Limits l;
    // A bad index keeps both flags true, which dragTo treats as a first point.
    if (index < 0 || index >= points.size())
        return l;
    if (index > 0) {
        l.first = false;
        l.lowestX = points[index - 1].x + minSpacing;
    }
    if (index < points.size() - 1) {
        l.last = false;
        l.highestX = points[index + 1].x - minSpacing;
    }
    return l;
}

Dragged dragTo(const Frame &frame, const Limits &limits, float currentX, float mouseX,
               float mouseY)
{
    Dragged d;
    d.value = frame.clampedValueAt(mouseY);
    if (limits.first) {
        d.x = 0.0f;
        return d;
    }
    // Neighbours at 10 and 13 with spacing 2 give limits 12 and 11, so no x fits.
    if (!limits.last && limits.lowestX > limits.highestX) {
        d.x = currentX;
        return d;
    }
    d.x = mouseX - frame.originX;
    if (mouseX < frame.originX + limits.lowestX)
        d.x = limits.lowestX;
    // The last point has no right limit; its highestX is just the default 0.
    if (!limits.last && mouseX > frame.originX + limits.highestX)
        d.x = limits.highestX;
    return d;
}

Edit insertPoint(const QVector<SvPoint> &points, const Frame &frame, float mouseX, float mouseY,
                 float minSpacing)
{
    Edit e;
    const int n = int(points.size());
    const float px = frame.originX;
    // Stays n, meaning append, when no point lies right of the mouse.
    int j = n;
    for (int i = 0; i < n; ++i) {
        if (px + points[i].x > mouseX) {
            j = i;
            break;
        }
    }
    if (j > 0 && j < n && points[j].x - points[j - 1].x <= 2.0f * minSpacing) {
        SvConsole::line(QStringLiteral("No space left for that x - point wasn't added on the curve"));
        return e;
    }

    e.points = points;
    e.points.insert(j, SvPoint{});
    // IDs follow the index, so those after the gap move up by one.
    for (int i = j + 1; i <= n; ++i)
        e.points[i].ID = i;

    float x = mouseX - px;
    float value = frame.clampedValueAt(mouseY);
    // points is still the old list, so j - 1 is the left neighbour.
    if (j > 0 && px + points[j - 1].x + minSpacing > mouseX)
        x = points[j - 1].x + minSpacing;
    if (j < n - 1 && mouseX > px + points[j].x - minSpacing)
        x = points[j].x - minSpacing;
    e.originX = px;
    // Origin 100 and mouse 80 give shift 20: the old first point goes from offset 0 to 20 and is
    // still drawn at 100. An empty list also ends here, with nothing to shift.
    if (j == 0) {
        x = 0.0f;
        // The origin moves to the mouse; the old points keep their places.
        const float shift = px - mouseX;
        for (int i = 1; i <= n; ++i)
            e.points[i].x += shift;
        e.originX = mouseX;
    }
    e.points[j] = SvPoint{j, x, value, 0.0f};
    e.done = true;
    return e;
}

Edit deletePoint(const QVector<SvPoint> &points, int index, float originX)
{
    Edit e;
    const int n = int(points.size());
    if (n <= 2 || index < 0 || index >= n)
        return e;
    e.points = points;
    e.originX = originX;
    if (index == 0) {
        // Points 0, 15, 40 at origin 100 become 0, 25 at origin 115, still drawn at 115 and 140.
        const float d = points[1].x - points[0].x;
        for (SvPoint &p : e.points)
            p.x -= d;
        e.originX = originX + d;
    }
    e.points.removeAt(index);
    for (int i = index; i < e.points.size(); ++i)
        e.points[i].ID = i;
    e.done = true;
    return e;
}

SvPoint drawnPoint(const SvPoint &last, const Frame &frame, float mouseX, float mouseY,
                   float minSpacing, int32_t ID)
{
    float x = mouseX - frame.originX;
    float value = frame.valueAt(mouseY);
    // Written as a negation so that a NaN x also falls back to the minimum spacing.
    if (!(x >= last.x + minSpacing))
        x = last.x + minSpacing;
    if (value < frame.realMin)
        value = frame.realMin;
    if (value > frame.realMax)
        value = frame.realMax;
    return SvPoint{ID, x, value, 0.0f};
}

} // namespace SvCurveEdit
