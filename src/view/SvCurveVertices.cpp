#include "SvCurveVertices.h"

#include "SvCurve.h"
#include "SvDigest.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Keeps the ends of v[first..last] and, from each kept vertex (the anchor), the farthest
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
void walk(const std::vector<SvVertex> &v, size_t first, size_t last, double tolerance, std::vector<char> &keep)
{
    const size_t n = last + 1;
    constexpr size_t lookahead = 32;
    // A hair under the tolerance, so that rounding never takes a vertex
    // past it.
    const double tol = tolerance * (1.0 - 1e-6);
    const double tol2 = tol * tol;
    keep[first] = 1;
    size_t a = first;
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
        keep[end] = 1;
        a = end;
    }
}


double toSegment(const SvVertex &p, const SvVertex &a, const SvVertex &b)
{
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double px = static_cast<double>(p.x) - a.x;
    const double py = static_cast<double>(p.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? (px * dx + py * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - t * dx, py - t * dy);
}

// The first vertex strictly inside (a, b) farthest from the segment a-b, as
// toSegment measures it, and its distance. The squares of the distances
// find the few candidates cheaply; toSegment decides among them, so the
// choice is the one a scan with toSegment alone makes.
size_t farthest(const std::vector<SvVertex> &v, size_t a, size_t b, double &distance)
{
    const double ax = v[a].x;
    const double ay = v[a].y;
    const double dx = static_cast<double>(v[b].x) - ax;
    const double dy = static_cast<double>(v[b].y) - ay;
    const double len2 = dx * dx + dy * dy;
    const double inv = len2 > 0.0 ? 1.0 / len2 : 0.0;
    auto square = [&](size_t i) {
        const double px = static_cast<double>(v[i].x) - ax;
        const double py = static_cast<double>(v[i].y) - ay;
        const double t = std::clamp((px * dx + py * dy) * inv, 0.0, 1.0);
        const double ex = px - t * dx;
        const double ey = py - t * dy;
        return ex * ex + ey * ey;
    };
    double most = 0.0;
    for (size_t i = a + 1; i < b; ++i)
        most = std::max(most, square(i));
    // Far wider than the rounding that tells the squares from toSegment.
    const double floor = most * (1.0 - 1e-9);
    double worst = -1.0;
    size_t at = a + 1;
    for (size_t i = a + 1; i < b; ++i) {
        if (square(i) < floor)
            continue;
        const double d = toSegment(v[i], v[a], v[b]);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    distance = worst;
    return at;
}

// Douglas-Peucker where it is cheap, which is almost everywhere: it keeps
// the ends and every vertex needed for the rest to lie within tolerance of
// the kept polyline. On a zig-zag it splits a vertex or two off a range at
// a time, in time quadratic in the vertices; once its scans have looked at
// a budget linear in the vertices, the ranges still open are walked in
// linear time instead, with the same guarantee.
void simplify(std::vector<SvVertex> &v, double tolerance)
{
    const size_t n = v.size();
    if (n < 3 || !(tolerance > 0.0))
        return;
    std::vector<char> keep(n, 0);
    keep.front() = keep.back() = 1;
    size_t budget = 4 * n + (size_t(1) << 18);
    std::vector<std::pair<size_t, size_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        const size_t inside = b - a - 1;
        if (inside == 0)
            continue;
        if (inside > budget) {
            walk(v, a, b, tolerance, keep);
            continue;
        }
        budget -= inside;
        double worst = 0.0;
        const size_t at = farthest(v, a, b, worst);
        if (worst > tolerance) {
            keep[at] = 1;
            stack.emplace_back(a, at);
            stack.emplace_back(at, b);
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (keep[i])
            v[kept++] = v[i];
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
    // Built apart and kept at its exact size: the full strip of a long curve
    // is many times what simplifying it leaves.
    std::vector<SvVertex> v;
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
    strip.vertices = std::vector<SvVertex>(v.begin(), v.end());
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
