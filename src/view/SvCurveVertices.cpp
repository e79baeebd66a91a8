#include "SvCurveVertices.h"

#include "SvCurve.h"
#include "SvDigest.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps the ends and, from each kept vertex (the anchor), the farthest
// vertex whose segment from the anchor passes within tolerance of every
// vertex between them; time linear in the vertices whatever the shape.
//
// A vertex between at distance d > tolerance from the anchor allows the
// directions within asin(tolerance / d) of its own, where the ray passes
// close enough; their intersection is a wedge narrowing as the walk goes on,
// held as slopes in a frame turned so that the first such vertex lies on
// its x axis (the wedge stays within a quarter turn of it). An end in the
// wedge no nearer the anchor than any such vertex has all of them project
// onto its segment and so lie within tolerance of it; vertices within
// tolerance of the anchor lie within it of every segment from it. The walk
// goes on past ends that do not fit (a zig-zag's turning points fall behind
// the anchor or beyond an end) until the wedge closes or lookahead vertices
// pass without a fitting end; so no vertex is looked at more than
// lookahead + 2 times.
void simplify(std::vector<SvVertex> &v, double tolerance)
{
    const size_t n = v.size();
    if (n < 3 || !(tolerance > 0.0))
        return;
    constexpr size_t lookahead = 32;
    // A hair under the tolerance, so that rounding never takes a vertex
    // past it.
    const double tol = tolerance * (1.0 - 1e-6);
    const double tol2 = tol * tol;
    size_t kept = 1;
    size_t a = 0;
    while (a + 1 < n) {
        const double ax = v[a].x;
        const double ay = v[a].y;
        bool narrowed = false;
        double cosRef = 0.0;
        double sinRef = 0.0;
        double low = 0.0;
        double high = 0.0;
        double reach2 = 0.0;
        size_t end = a + 1;
        for (size_t i = a + 1; i < n; ++i) {
            const double dx = static_cast<double>(v[i].x) - ax;
            const double dy = static_cast<double>(v[i].y) - ay;
            const double d2 = dx * dx + dy * dy;
            if (!narrowed) {
                end = i;
                if (d2 > tol2) {
                    const double d = std::sqrt(d2);
                    cosRef = dx / d;
                    sinRef = dy / d;
                    high = tol / std::sqrt(d2 - tol2);
                    low = -high;
                    reach2 = d2;
                    narrowed = true;
                }
                continue;
            }
            const double u = dx * cosRef + dy * sinRef;
            const double w = dy * cosRef - dx * sinRef;
            if (d2 >= reach2 && u > 0.0 && w >= low * u && w <= high * u)
                end = i;
            else if (i - end > lookahead)
                break;
            if (d2 > tol2) {
                // The vertex turned by -asin(tol / d) and +asin(tol / d),
                // times d: the edges of the directions it allows. An edge
                // a quarter turn or more away bounds nothing on its side;
                // one past it on the other side leaves nothing in front.
                const double c = std::sqrt(d2 - tol2);
                const double lowX = u * c + w * tol;
                const double lowY = w * c - u * tol;
                const double highX = u * c - w * tol;
                const double highY = w * c + u * tol;
                if (lowX > 0.0)
                    low = std::max(low, lowY / lowX);
                else if (lowY > 0.0)
                    break;
                if (highX > 0.0)
                    high = std::min(high, highY / highX);
                else if (highY < 0.0)
                    break;
                reach2 = std::max(reach2, d2);
                if (!(low <= high))
                    break;
            }
        }
        v[kept++] = v[end];
        a = end;
    }
    v.resize(kept);
}

} // namespace

void SvCurveVertices::bandFor(double pixelsPerUnit, double maxPixels, int &band, float &tolerance)
{
    if (!(pixelsPerUnit > 0.0) || !std::isfinite(pixelsPerUnit)) {
        band = 0;
        tolerance = 0.0f;
        return;
    }
    band = static_cast<int>(std::floor(std::log2(pixelsPerUnit) * 2.0));
    const double largest = std::exp2((band + 1) / 2.0);
    tolerance = static_cast<float>(maxPixels / largest);
}

uint64_t SvCurveVertices::keyOf(const SvCurve &curve)
{
    SvDigest h;
    h.add(static_cast<uint64_t>(curve.drawType()));
    // What places the points, for lines and the points' box alike.
    const SvPoint p = curve.position();
    h.add(p.x);
    h.add(p.y);
    h.add(p.z);
    h.add(curve.realMin());
    h.add(curve.realMax());
    h.add(curve.scale());
    const QVector<SvPoint> &points = curve.points();
    h.add(static_cast<uint64_t>(points.size()));
    for (const SvPoint &pt : points) {
        h.add(pt.x);
        h.add(pt.y);
    }
    if (curve.drawType() == SplinesDraw) {
        // A spline never changes once built; a rebuilt one is a new object,
        // and its points tell it from an old one at the same address.
        const SvSpline *s = curve.spline();
        h.add(reinterpret_cast<uint64_t>(s));
        if (s) {
            h.add(s->position().x);
            h.add(s->position().y);
            h.add(s->position().z);
            h.add(s->scale());
            h.add(static_cast<uint64_t>(s->count()));
            for (int32_t i = 0; i < s->count(); ++i) {
                h.add(s->pointX(i));
                h.add(s->pointY(i));
            }
        }
    }
    return h.h;
}

void SvCurveVertices::build(const SvCurve &curve, float tolerance, Strip &strip)
{
    std::vector<SvVertex> &v = strip.vertices;
    v.clear();
    const SvPoint p = curve.position();
    const float m = curve.realMin();
    const float r = std::fabs(curve.realMax() - m);
    const float k = curve.scale();
    const QVector<SvPoint> &points = curve.points();
    const bool lines = curve.drawType() != SplinesDraw;
    if (lines)
        v.reserve(static_cast<size_t>(points.size()));
    strip.hasPoints = !points.isEmpty();
    strip.pointsMinX = strip.pointsMinY = strip.pointsMaxX = strip.pointsMaxY = 0.0f;
    bool first = true;
    for (const SvPoint &pt : points) {
        // The same arithmetic as the strip was always drawn with.
        const SvVertex x{p.x + pt.x, (pt.y - m - r / 2.0f) * k + p.y, p.z};
        if (first) {
            strip.pointsMinX = strip.pointsMaxX = x.x;
            strip.pointsMinY = strip.pointsMaxY = x.y;
            first = false;
        }
        strip.pointsMinX = std::min(strip.pointsMinX, x.x);
        strip.pointsMaxX = std::max(strip.pointsMaxX, x.x);
        strip.pointsMinY = std::min(strip.pointsMinY, x.y);
        strip.pointsMaxY = std::max(strip.pointsMaxY, x.y);
        if (lines && (v.empty() || !(v.back() == x)))
            v.push_back(x);
    }
    if (!lines) {
        if (const SvSpline *spline = curve.spline())
            spline->drawOpen(v);
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
    simplify(v, tolerance);
    strip.minX = strip.minY = strip.maxX = strip.maxY = 0.0f;
    if (!v.empty()) {
        strip.minX = strip.maxX = v.front().x;
        strip.minY = strip.maxY = v.front().y;
        for (const SvVertex &x : v) {
            strip.minX = std::min(strip.minX, x.x);
            strip.maxX = std::max(strip.maxX, x.x);
            strip.minY = std::min(strip.minY, x.y);
            strip.maxY = std::max(strip.maxY, x.y);
        }
    }
}

const SvCurveVertices::Strip &SvCurveVertices::strip(const SvCurve &curve, int band, float tolerance)
{
    Entry &e = m_entries[&curve];
    bool stale = !e.built || e.generation != curve.generation() || e.band != band;
    if (stale || !m_scoreRevision || e.checkedAt != m_scoreRevision) {
        const uint64_t key = keyOf(curve);
        stale = stale || e.key != key;
        e.key = key;
        e.checkedAt = m_scoreRevision;
    }
    if (stale) {
        build(curve, tolerance, e.strip);
        e.generation = curve.generation();
        e.band = band;
        e.built = true;
        ++m_rebuilds;
    }
    e.used = true;
    return e.strip;
}

void SvCurveVertices::sweep()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it->second.used) {
            it = m_entries.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}
