#include "SvCurveVertices.h"

#include "SvCurve.h"
#include "SvDigest.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace {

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

// Keeps the ends and every vertex needed for the rest to lie within
// tolerance of the kept polyline.
void simplify(std::vector<SvVertex> &v, double tolerance)
{
    if (v.size() < 3 || !(tolerance > 0.0))
        return;
    std::vector<char> keep(v.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> stack{{0, v.size() - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        double worst = -1.0;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double d = toSegment(v[i], v[a], v[b]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        if (worst > tolerance) {
            keep[at] = 1;
            stack.emplace_back(a, at);
            stack.emplace_back(at, b);
        }
    }
    size_t n = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (keep[i])
            v[n++] = v[i];
    }
    v.resize(n);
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
    } else {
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
    }
    return h.h;
}

void SvCurveVertices::build(const SvCurve &curve, float tolerance, Strip &strip)
{
    std::vector<SvVertex> &v = strip.vertices;
    v.clear();
    std::vector<SvVertex> raw;
    if (curve.drawType() == SplinesDraw) {
        if (const SvSpline *spline = curve.spline())
            spline->drawOpen(raw);
    } else {
        // The same arithmetic as the strip was always drawn with.
        const SvPoint p = curve.position();
        const float m = curve.realMin();
        const float r = std::fabs(curve.realMax() - m);
        const float k = curve.scale();
        for (const SvPoint &pt : curve.points())
            raw.push_back({p.x + pt.x, (pt.y - m - r / 2.0f) * k + p.y, p.z});
    }
    for (const SvVertex &x : raw) {
        if (v.empty() || !(v.back() == x))
            v.push_back(x);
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
    const uint64_t key = keyOf(curve);
    if (!e.built || e.key != key || e.band != band) {
        build(curve, tolerance, e.strip);
        e.key = key;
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
