#pragma once

#include "SvVertex.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class SvCurve;

// The line strip of each curve, kept between frames: rebuilt only when the
// curve's shape or placing or the zoom band changes, and only when drawn, so
// any number of edits between two frames cost one build. Consecutive repeats
// are dropped; with a tolerance, vertices are left out while every vertex of
// the full strip stays within it of the kept one, in time linear in the
// vertices, so a curve small on screen costs a few vertices.
class SvCurveVertices
{
public:
    struct Strip {
        std::vector<SvVertex> vertices;
        // Box of the vertices, in the curve's unturned coordinates.
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
        // Box of the curve's points as placed, for the same tests as the
        // points themselves without walking them every frame.
        bool hasPoints = false;
        float pointsMinX = 0.0f;
        float pointsMinY = 0.0f;
        float pointsMaxX = 0.0f;
        float pointsMaxY = 0.0f;
    };

    // tolerance in score units, 0 for the full strip; band names the zoom
    // range the tolerance was chosen for.
    const Strip &strip(const SvCurve &curve, int band, float tolerance);

    // The score's change counter for the frame about to be drawn: a curve
    // already checked at this count has not changed (every change of a
    // curve moves it) and is not fingerprinted again. Unset, every call
    // fingerprints its curve.
    void setScoreRevision(uint64_t revision) { m_scoreRevision = revision; }

    // Forgets curves not asked for since the last call.
    void sweep();

    size_t size() const { return m_entries.size(); }
    int64_t rebuilds() const { return m_rebuilds; }

    // Zoom band and tolerance for a scale in pixels per score unit: half
    // octaves, the tolerance taken at the band's largest scale so that no
    // zoom within the band moves the strip by more than maxPixels.
    static void bandFor(double pixelsPerUnit, double maxPixels, int &band, float &tolerance);

private:
    struct Entry {
        uint64_t key = 0;
        uint64_t generation = 0;
        std::optional<uint64_t> checkedAt;
        int band = 0;
        bool used = false;
        bool built = false;
        Strip strip;
    };
    static uint64_t keyOf(const SvCurve &curve);
    static void build(const SvCurve &curve, float tolerance, Strip &strip);

    std::unordered_map<const SvCurve *, Entry> m_entries;
    int64_t m_rebuilds = 0;
    std::optional<uint64_t> m_scoreRevision;
};
