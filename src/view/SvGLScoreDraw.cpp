/*
 * Draws one frame of the score view as a stream of colours, primitives and texts into an
 * SvDrawSink. paintGL builds the sink and the text layer, and drawFrame emits the picture back to
 * front: score sheet, grid, zoom band, triggers, trajectories with their cursors, curves,
 * interaction marks, then texts. drawFrame must run first, since it sets the frame matrix and text
 * anchors that the later steps read. Objects are tested against that matrix and skipped when
 * wholly outside the view. Grid lines closer than a pixel are summed in advance into bands, and
 * circles and cursor glyphs can be replayed from kept shapes.
 */
#include "SvGLScore.h"

#include "SvDigest.h"
#include "SvDrawSink.h"
#include "SvGLDrawSink.h"
#include "SvTextLayer.h"

#include "SvCursor.h"
#include "SvCurve.h"
#include "SvEditLock.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"

#include <QFont>
#include <QVector4D>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

constexpr double pi = 3.141592653589793;

constexpr SvRgba white{1.0f, 1.0f, 1.0f, 1.0f};
constexpr SvRgba workspaceOutline{1.0f, 1.0f, 1.0f, 0.4f};
constexpr SvRgba originCross{1.0f, 0.0f, 0.0f, 1.0f};
constexpr SvRgba zoomBandColor{1.0f, 0.7f, 0.0f, 0.8f};
constexpr SvRgba measureColor{1.0f, 0.5f, 0.0f, 1.0f};
constexpr SvRgba centerCrossColor{1.0f, 1.0f, 1.0f, 0.15f};
constexpr SvRgba curveCenterLine{0.8f, 0.7f, 0.2f, 0.4f};
constexpr SvRgba valueZeroLine{1.0f, 1.0f, 1.0f, 0.2f};
constexpr SvRgba valueRect{1.0f, 1.0f, 1.0f, 0.4f};
constexpr SvRgba editSquare{0.8f, 0.8f, 0.8f, 1.0f};
constexpr SvRgba pickedEditSquare{1.0f, 0.0f, 0.0f, 1.0f};

// A frame draws at most this many grid lines and as many snap points; past
// it the lines would cover the view many times over and stall the GUI.
constexpr int64_t gridBound = 100000;

// A simplified curve strip lies within this many pixels of the full one.
constexpr double maxStripError = 0.2;

// Draws in the sink's current colour at z 0, so the caller sets the colour first. half is half the
// side: x 10 and half 2 span 8 to 12.
void square(SvDrawSink &sink, float x, float y, float half)
{
    sink.begin(SvPrimitive::Quads);
    sink.vertex(x - half, y - half, 0.0f);
    sink.vertex(x + half, y - half, 0.0f);
    sink.vertex(x + half, y + half, 0.0f);
    sink.vertex(x - half, y + half, 0.0f);
    sink.end();
}

// Six significant digits hide the noise of widening a float: 0.1f prints as 0.1, not 0.100000001.
// Values from a million up switch to exponent form, so 1234567 prints as 1.23457e+06.
QString number(float value)
{
    return QString::number(static_cast<double>(value), 'g', 6);
}

// Grid indices k * step (k from 0) that lie within [low, high] hundredths and
// within [0, limit]; empty when none does.
struct GridRange {
    int64_t first = 0;
    int64_t count = 0;
};

// Works on integer multiples of step, so positions carry no rounding drift. With step 25, limit
// 1000 and a window of 110 to 260, the indices run from ceil(4.4) = 5 to floor(10.4) = 10, giving
// first 125 and count 6. step must be positive because it is a divisor; drawGrid raises it to at
// least 1.
GridRange gridRange(int64_t step, int64_t limit, double low, double high)
{
    // Integer division truncates toward zero, so without this test a limit of -50 with step 100
    // would still yield index 0 and one line.
    if (limit < 0)
        return {};
    int64_t firstIndex = 0;
    int64_t lastIndex = limit / step;
    // Infinite bounds mean that the view sets no window, and the full [0, limit] range stands. The
    // test also keeps infinities out of the integer casts below.
    if (std::isfinite(low) && std::isfinite(high)) {
        if (high < 0.0 || low > static_cast<double>(limit))
            return {};
        if (low > 0.0)
            firstIndex = static_cast<int64_t>(std::ceil(low / static_cast<double>(step)));
        if (high < static_cast<double>(limit))
            lastIndex = std::min(lastIndex, static_cast<int64_t>(std::floor(high / static_cast<double>(step))));
    }
    // A window that falls between two neighbours ends here: step 25 with 110 to 120 gives first
    // index 5 and last index 4.
    if (lastIndex < firstIndex)
        return {};
    return {firstIndex * step, lastIndex - firstIndex + 1};
}

// One drawn grid line standing for count lines that fall in its pixel.
struct MergedLine {
    float position = 0.0f;
    int64_t count = 0;
};

// The lines of a range, one per pixel they fall in; empty when they lie a pixel or more apart (drawn as they are).
// scale and offset map score units to normalized device coordinates.
std::vector<MergedLine> mergeLines(const GridRange &range, int64_t step, double scale, double offset,
                                   int pixels)
{
    // Distance in pixels between neighbouring lines. step / 100 is in score units, scale turns it
    // into device coordinates, and half the pixel count converts those, because the device range
    // from -1 to 1 is 2 wide.
    const double stepPixels = std::fabs(static_cast<double>(step) / 100.0 * scale * 0.5 * pixels);
    // Written as a negated comparison so that a NaN distance is refused too. Fewer than two lines
    // leave nothing to merge.
    if (range.count < 2 || !(stepPixels < 1.0) || !std::isfinite(scale) || scale == 0.0 || pixels <= 0)
        return {};
    std::vector<MergedLine> merged;
    int64_t column = std::numeric_limits<int64_t>::min();
    // Each merged line stands at the mean of the lines it replaces.
    double sum = 0.0;
    for (int64_t i = 0, k = range.first; i < range.count; ++i, k += step) {
        const double ndc = static_cast<double>(k) / 100.0 * scale + offset;
        const double px = std::floor((ndc + 1.0) * 0.5 * pixels);
        // Clamped before the cast, since converting a double outside the integer's range is
        // undefined.
        const int64_t c = static_cast<int64_t>(std::clamp(px, -1e15, 1e15));
        // Pixel positions move in one direction as k grows, so lines of one pixel follow each
        // other and comparing with the latest column is enough. The mean of a finished pixel is
        // stored when the next one opens.
        if (merged.empty() || c != column) {
            if (!merged.empty())
                merged.back().position = static_cast<float>(sum / static_cast<double>(merged.back().count));
            column = c;
            sum = 0.0;
            merged.push_back({0.0f, 0});
        }
        sum += static_cast<double>(k) / 100.0;
        ++merged.back().count;
    }
    // The loop stores a mean only when a new pixel starts, so the last one is closed here. merged
    // cannot be empty, as the range holds at least two lines.
    merged.back().position = static_cast<float>(sum / static_cast<double>(merged.back().count));
    // The outermost lines keep their places: the smoothed edge of the grid
    // reaches as far as it did.
    merged.front().position = static_cast<float>(static_cast<double>(range.first) / 100.0);
    // If the whole range fell into one pixel, front and back are the same entry, and this later
    // assignment decides its place.
    merged.back().position =
        static_cast<float>(static_cast<double>(range.first + (range.count - 1) * step) / 100.0);
    return merged;
}

// Under the additive blend (source alpha, one) each line adds its colour
// times alpha to a pixel it covers, rounded to the 8-bit framebuffer, and GL
// clamps the sum at 1. One line reaches what count lines would: that sum at
// alpha 1.
SvRgba mergedColor(const SvRgba &c, int64_t count)
{
    // Clamped because the snap points pass four times the grid opacity, which exceeds 1 once the
    // opacity is above 0.25.
    const double a = std::clamp(static_cast<double>(c.a), 0.0, 1.0);
    auto channel = [&](float v) {
        // Rounding comes before the multiplication, as the framebuffer rounds on each add. Alpha
        // 0.2 on a full channel adds 51, so 3 lines reach 153 and 6 lines stop at 255. Alpha 0.001
        // rounds to 0, and no number of lines brightens the pixel.
        const double step = std::round(255.0 * a * std::clamp(static_cast<double>(v), 0.0, 1.0));
        return static_cast<float>(std::min(255.0, static_cast<double>(count) * step) / 255.0);
    };
    return {channel(c.r), channel(c.g), channel(c.b), 1.0f};
}

// What the lines of a range add to each pixel column (or row) they touch,
// drawn one by one as smoothed or sharp lines of the given width: each line
// adds its colour times its alpha times its coverage, rounded to the 8-bit
// framebuffer on every add, and the sum is clamped at 255. Empty when the
// lines lie a pixel or more apart (they are drawn as they are).
struct PixelSums {
    int64_t first = 0;              // first pixel index
    std::vector<std::array<int, 3>> sums; // per pixel, per channel, 0..255
};

// One PixelSums per factor in alongs, the share of a pixel along the lines
// that they cover (1 inside, less over the ends of smoothed lines).
std::vector<PixelSums> pixelSums(const GridRange &range, int64_t step, double scale, double offset, int pixels,
                                 const QColor &color, double alpha, bool smooth, double width,
                                 const std::vector<double> &alongs)
{
    // One entry per along factor, in the same order; the caller pairs them with its pieces by
    // index. On the early return below the entries keep empty sums, which draw nothing.
    std::vector<PixelSums> all(alongs.size());
    PixelSums out;
    const double stepPixels = std::fabs(static_cast<double>(step) / 100.0 * scale * 0.5 * pixels);
    if (range.count < 2 || !(stepPixels < 1.0) || !std::isfinite(scale) || scale == 0.0 || pixels <= 0 ||
        !std::isfinite(offset) || alongs.empty())
        return all;
    const double half = width / 2.0;
    // Smoothed coverage ends at half + 0.5 from the line and sharp coverage at half, so looking
    // one pixel past half misses no pixel that a line touches.
    const double reach = half + 1.0;
    const double a = std::clamp(alpha, 0.0, 1.0);
    const int channel[3] = {color.red(), color.green(), color.blue()};
    // Maps hundredths to a pixel coordinate that may be fractional. With scale 0.02, offset -1 and
    // 1000 pixels, k = 500 is 5 units, device coordinate -0.9, pixel 50.
    const auto pixelOf = [&](int64_t k) { return (static_cast<double>(k) / 100.0 * scale + offset + 1.0) * 0.5 * pixels; };
    const double p0 = pixelOf(range.first);
    const double p1 = pixelOf(range.first + (range.count - 1) * step);
    // The limits of 1e9 keep the casts below in range. min and max of the two ends are needed
    // because a negative scale reverses the axis.
    const double lo = std::max(std::min(p0, p1) - reach, -1e9);
    const double hi = std::min(std::max(p0, p1) + reach, 1e9);
    out.first = static_cast<int64_t>(std::floor(lo));
    const int64_t last = static_cast<int64_t>(std::ceil(hi));
    out.sums.assign(static_cast<size_t>(std::max<int64_t>(0, last - out.first + 1)), {0, 0, 0});
    // Each factor starts from the same zeroed array with the same first pixel, so one index, c -
    // out.first, fits them all.
    for (PixelSums &p : all)
        p = out;
    for (int64_t i = 0, k = range.first; i < range.count; ++i, k += step) {
        const double p = pixelOf(k);
        const int64_t c0 = static_cast<int64_t>(std::floor(p - reach));
        const int64_t c1 = static_cast<int64_t>(std::ceil(p + reach));
        for (int64_t c = std::max(c0, out.first); c <= std::min(c1, last); ++c) {
            // Coverage is judged at the pixel's centre, hence the 0.5.
            const double d = std::fabs(static_cast<double>(c) + 0.5 - p);
            // Smoothed lines of width 1.5 cover fully up to 0.25 from the centre, half at 0.75 and
            // nothing from 1.25 on. Sharp lines take the pixels whose centre lies within half:
            // width 2 at position 50.3 takes pixels 49 and 50.
            const double across = smooth ? std::clamp(half + 0.5 - d, 0.0, 1.0) : (d < half ? 1.0 : 0.0);
            if (across <= 0.0)
                continue;
            for (size_t j = 0; j < alongs.size(); ++j) {
                // Alpha, the coverage across and the coverage along are combined and rounded to 8
                // bits before the colour is applied. Contributions that round to 0 are dropped, as
                // they would leave the pixel unchanged.
                const double a8 = std::round(255.0 * a * across * alongs[j]);
                if (a8 <= 0.0)
                    continue;
                auto &sum = all[j].sums[static_cast<size_t>(c - out.first)];
                // The channel is rounded again per add: alpha byte 51 on channel 128 gives 25.6,
                // so 26. Contributions are not negative, so clamping at each add ends at the same
                // value as clamping once at the end, and the int stays small.
                for (int ch = 0; ch < 3; ++ch)
                    sum[ch] = std::min(255, sum[ch] + static_cast<int>(std::round(channel[ch] * a8 / 255.0)));
            }
        }
    }
    return all;
}

// Maps pixel edges of one axis back to score units.
struct Axis {
    // Device coordinate = score * scale + offset. drawGrid fills these from the diagonal and the
    // translation of the frame's matrix, which describe an axis fully only in the flat, unturned
    // view.
    double scale = 1.0;
    double offset = 0.0;
    int pixels = 1;
    double pixelOf(double score) const { return (score * scale + offset + 1.0) * 0.5 * pixels; }
    // The inverse of pixelOf, for the low edge of a pixel: with scale 0.02, offset -1 and 1000
    // pixels, pixel 50 gives 5. It divides by scale, so callers must have ruled out a scale of 0.
    float scoreOf(int64_t pixel) const
    {
        return static_cast<float>(((static_cast<double>(pixel) / pixels) * 2.0 - 1.0 - offset) / scale);
    }
};

// Lines closer than a pixel, all running from start to end along their
// length, as one band per pixel across them (neighbours alike share one), as bright as the
// lines would leave it. Smoothed lines fade over the pixel at each end; those
// pixels are drawn on their own. quad(acrossLow, acrossHigh, alongLow,
// alongHigh) draws a rectangle in score units.
template<typename Quad>
void drawMergedBands(SvDrawSink &sink, const GridRange &range, int64_t step, const Axis &across, const Axis &along,
                     float start, float end, const QColor &color, double alpha, bool smooth, Quad quad)
{
    // Sharp lines are as wide as the width rounded to whole pixels.
    const double width = smooth ? 1.5 : 2.0;
    // Pieces along the lines: [first, last) pixels and how much of each the lines cover.
    struct Piece {
        // By the time a piece is stored, its two ends are in score units, taken from start and end
        // or converted through along.scoreOf.
        float low;
        float high;
        double along;
    };
    std::vector<Piece> pieces;
    // A negative scale turns the line round on screen, so the ends are sorted in pixels.
    const double s0 = std::min(along.pixelOf(start), along.pixelOf(end));
    const double s1 = std::max(along.pixelOf(start), along.pixelOf(end));
    // One piece of full coverage is used when the ends need no fade or cannot be split well. The
    // lower limit of 4 pixels also sends a zero scale along the lines here, since both ends then
    // fall on one pixel position, and scoreOf is not asked to divide by it.
    if (!smooth || !std::isfinite(s0) || !std::isfinite(s1) || s1 - s0 < 4.0 || s1 - s0 > 1e7) {
        pieces.push_back({start, end, 1.0});
    } else {
        // Share of pixel c that a smoothed line covers lengthwise. With an end at 10.3, pixel 9
        // gets 0, pixel 10 has its centre 0.2 inside and gets 0.7, and pixel 11 gets 1.
        const auto coverAt = [&](int64_t c) {
            const double centre = static_cast<double>(c) + 0.5;
            return std::clamp(0.5 - std::max(s0 - centre, centre - s1), 0.0, 1.0);
        };
        // One pixel is added on both sides so that the partly covered ones are inside the scan.
        const int64_t first = static_cast<int64_t>(std::floor(s0)) - 1;
        const int64_t last = static_cast<int64_t>(std::ceil(s1)) + 1;
        int64_t bandLow = first;
        // The two loops close in from both ends on the run of fully covered pixels. A line of at
        // least 4 pixels contains such a run, so bandLow ends up at or below bandHigh.
        while (bandLow <= last && coverAt(bandLow) < 1.0)
            ++bandLow;
        int64_t bandHigh = last;
        while (bandHigh >= bandLow && coverAt(bandHigh) < 1.0)
            --bandHigh;
        for (int64_t c = first; c <= last; ++c) {
            // The whole inner run becomes a single piece. Setting c to bandHigh makes the loop's
            // increment continue with the first pixel after the run, so the scan visits just the
            // few pixels at the ends.
            if (c == bandLow) {
                pieces.push_back({along.scoreOf(bandLow), along.scoreOf(bandHigh + 1), 1.0});
                c = bandHigh;
                continue;
            }
            if (const double e = coverAt(c); e > 0.0)
                pieces.push_back({along.scoreOf(c), along.scoreOf(c + 1), e});
        }
    }
    std::vector<double> alongs;
    for (const Piece &piece : pieces)
        alongs.push_back(piece.along);
    // One pass over the lines serves all pieces. sums[n] belongs to pieces[n] because alongs was
    // filled in piece order.
    const std::vector<PixelSums> sums =
        pixelSums(range, step, across.scale, across.offset, across.pixels, color, alpha, smooth, width, alongs);
    for (size_t n = 0; n < sums.size(); ++n) {
        const Piece &piece = pieces[n];
        const PixelSums &p = sums[n];
        // Neighbours of one colour share a quad: the same pixels, fewer to set up.
        std::map<uint32_t, std::vector<std::pair<int64_t, int64_t>>> byColor;
        // Collects runs [i, j) of equal sums. i jumps to j at the bottom, so each pixel belongs to
        // one run.
        for (size_t i = 0; i < p.sums.size();) {
            const auto &s = p.sums[i];
            size_t j = i + 1;
            while (j < p.sums.size() && p.sums[j] == s)
                ++j;
            // Black adds nothing under the additive blend, so those runs are left out. The three
            // sums are at most 255 and pack into 24 bits as the map key without overlapping.
            if (s[0] != 0 || s[1] != 0 || s[2] != 0)
                byColor[(static_cast<uint32_t>(s[0]) << 16) | (static_cast<uint32_t>(s[1]) << 8) |
                        static_cast<uint32_t>(s[2])]
                    .emplace_back(p.first + static_cast<int64_t>(i), p.first + static_cast<int64_t>(j));
            i = j;
        }
        // Unpacks the key back to channels. Alpha is 1 because the sums already contain the lines'
        // alpha, and the blend must add them unscaled.
        for (const auto &[rgb, runs] : byColor) {
            sink.setColor({static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                           static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
                           1.0f});
            sink.begin(SvPrimitive::Quads);
            // high is one past the last pixel of the run, and scoreOf gives low edges, so the quad
            // ends flush: run [3, 7) covers pixels 3 to 6 and stops where pixel 7 begins.
            for (const auto &[low, high] : runs)
                quad(across.scoreOf(low), across.scoreOf(high), piece.low, piece.high);
            sink.end();
        }
    }
}

// Each 8-bit channel / 255; allocates nothing, it runs several times per
// object and frame.
SvRgba colorToGL(const SvColor &color)
{
    const QColor &c = color.color;
    return {static_cast<float>(c.red()) / 255.0f, static_cast<float>(c.green()) / 255.0f,
            static_cast<float>(c.blue()) / 255.0f, static_cast<float>(c.alpha()) / 255.0f};
}

} // namespace

// Draws an object's shape through m_keptShapes when keeping is on, and directly otherwise. The key
// has to hold the values that the geometry depends on, including those the callable reads for
// itself, such as sizes derived from the zoom; when adding an input to such a drawing, add it to
// its key too. The leading number in a key tells the kinds of shape apart: 1 for circles, 2 and 3
// for cursors on circles and on lines.
template<typename Draw>
void SvGLScore::drawKept(SvDrawSink &sink, const SvObject *object, const SvKeptShapes::Key &key, SvColor color,
                         Draw &&draw)
{
    // Drawings that set no colour of their own draw in this one.
    sink.setColor(colorToGL(color));
    if (!m_keepShapes) {
        draw(sink);
        return;
    }
    const SvKeptShapes::Shape &shape = m_keptShapes.shape(object, key, draw);
    // A shape that was not kept whole is drawn live instead, so the frame does not show part of
    // it.
    if (!shape.complete) {
        draw(sink);
        return;
    }
    SvKeptShapes::send(sink, shape);
}

// Hashes the view's state as raw bytes, field by field. A new setting or interaction field that
// changes the picture must be added here, or two different frames would share one digest. The
// contents of score objects are not included; drawFrame records the score's revision next to the
// digest for those.
uint64_t SvGLScore::viewStateDigest() const
{
    SvDigest digest;
    auto add = [&](const void *data, size_t size) { digest.addBytes(data, size); };
    // Hashes the bytes of the value as it lies in memory, so it suits scalars and pointers.
    // Structures go through helpers such as point, member by member, which also leaves out the ID
    // of an SvPoint.
    auto value = [&](auto v) { add(&v, sizeof v); };
    auto point = [&](const SvPoint &p) {
        value(p.x);
        value(p.y);
        value(p.z);
    };
    auto color = [&](const SvColor &c) { value(c.color.rgba()); };
    const QMatrix4x4 projection = m_camera.projectionMatrix();
    const QMatrix4x4 modelView = m_camera.modelViewMatrix();
    add(projection.constData(), 16 * sizeof(float));
    add(modelView.constData(), 16 * sizeof(float));
    value(m_camera.glyphSize());
    value(m_camera.viewportWidth());
    value(m_camera.viewportHeight());
    value(m_camera.is3D());
    value(m_camera.circleSegments());
    const SvViewInteraction &ix = m_ix;
    // The pointer itself is hashed, not the object: selecting another object changes the digest,
    // while editing the selected one shows in the score's revision.
    value(ix.selected);
    point(ix.currentMouse);
    point(ix.mousePoint);
    value(ix.mouseWidgetPos.x());
    value(ix.mouseWidgetPos.y());
    point(ix.pressPoint);
    point(ix.drawnCurveStart);
    point(ix.draggedPoint);
    value(ix.cursorDragDistance);
    value(ix.measureStartX);
    value(ix.measureStartY);
    value(ix.measureDistance);
    value(ix.measureAngle);
    value(ix.lineAngle);
    value(ix.pickedLineEnd);
    value(ix.pickedCurvePoint);
    value(ix.pointPreview.x());
    value(ix.pointPreview.y());
    value(ix.newLine);
    value(ix.editedLine);
    // Gathered in one bool array so that a single call hashes them. sizeof follows the list, so a
    // flag appended here is covered without further change.
    const bool flags[] = {ix.buttonDown, ix.rubberBand, ix.shiftHeld, ix.zoomBand, ix.measuring,
                          ix.lineEditMode, ix.lineEndDrag, ix.curveEditMode, ix.pointDragging,
                          ix.pointMoveCommitted, ix.isFirstPoint, ix.isLastPoint, ix.curveDrawing,
                          ix.curveBeingDrawn, m_showTrajects, m_showCursors, m_showCurves, m_showTriggers,
                          m_showGrid, m_crossesDraw, m_scoreDraw, m_displayOn, m_circlesDraw, m_rectDraw,
                          m_snapGrid, m_autoGridStep, m_showCursorsArea, m_antialiasingWanted, m_mergeGrid};
    add(flags, sizeof flags);
    value(m_gridStep);
    value(m_gridStepHundredths);
    value(m_gridOpacity);
    value(m_cursorZonesOpacity);
    color(m_backgroundColor);
    color(m_scoreColor);
    color(m_gridColor);
    color(m_selectionColor);
    color(m_curveRectColor);
    color(m_inactiveColor);
    return digest.h;
}

// Highlighting comes before the inactive state, so a highlighted object that is inactive still
// appears in the selection colour. Triggers, trajectories and cursors use this; drawCurves picks
// its colours itself.
SvColor SvGLScore::objectColor(const SvObject &object) const
{
    if (object.isHighlighted())
        return m_selectionColor;
    if (!object.isActive())
        return m_inactiveColor;
    return object.color();
}

// Gives a length in score units that grows with the score's length and shrinks as zoomX rises:
// length 300, zoom 2 and divisor 300 give 0.5. A larger divisor means a smaller mark. A length of
// zero or less counts as 1, so marks do not vanish or turn over.
float SvGLScore::sizeForZoom(double divisor) const
{
    const double length = m_camera.length() > 0 ? m_camera.length() : 1.0;
    return static_cast<float>(length / (static_cast<double>(m_camera.zoomX()) * divisor));
}

// Texts gather in a local layer while the frame is drawn. They are painted after sink.finish(), so
// that they lie over the geometry, batched or not.
void SvGLScore::paintGL()
{
    SvTextLayer texts;
    SvGLDrawSink sink(context(), texts, m_frameBatch,
                      m_immediateDrawing ? SvGLDrawSink::Mode::Immediate : SvGLDrawSink::Mode::Batched);
    drawFrame(sink);
    sink.finish();
    texts.paint(this);
}

// Emits the whole picture into the given sink; with blending on, the order of the blocks decides
// what lies on top. It first records what is being drawn (revision, digest, anchors, matrix),
// because the helpers called later read the anchors and the matrix from members.
void SvGLScore::drawFrame(SvDrawSink &sink)
{
    m_drawnRevision = m_score->revision();
    m_drawnViewState = viewStateDigest();
    m_frameDrawn = true;
    // floor rather than a plain cast keeps the step between pixels even across zero: -0.5 becomes
    // -1, where a cast would give 0.
    m_textAnchorX = static_cast<int32_t>(std::floor(m_ix.mouseWidgetPos.x()));
    m_textAnchorY = static_cast<int32_t>(std::floor(m_ix.mouseWidgetPos.y()));

    SvFrameState state;
    state.projection = m_camera.projectionMatrix();
    state.modelView = m_camera.modelViewMatrix();
    state.clearColor = colorToGL(m_backgroundColor);
    state.antialiasing = m_antialiasingWanted;
    state.lineWidth = 1.5f;
    state.width = m_camera.viewportWidth();
    state.height = m_camera.viewportHeight();
    sink.beginFrame(state);
    m_projectionDirty = false;
    // Must be the product that was just handed to the sink: offScreen decides with it what to
    // skip, and drawCurves takes its pixel scale from it. It has to be set before the first object
    // is drawn.
    m_frameMatrix = state.projection * state.modelView;

    const float length = static_cast<float>(m_camera.length());
    const float height = static_cast<float>(m_camera.height());

    if (m_scoreDraw) {
        sink.setColor(colorToGL(m_scoreColor));
        sink.begin(SvPrimitive::Quads);
        sink.vertex(0.0f, 0.0f, 0.0f);
        sink.vertex(0.0f, height, 0.0f);
        sink.vertex(length, height, 0.0f);
        sink.vertex(length, 0.0f, 0.0f);
        sink.end();
        sink.setColor(workspaceOutline);
        sink.begin(SvPrimitive::LineLoop);
        sink.vertex(0.0f, 0.0f, 0.0f);
        sink.vertex(0.0f, height, 0.0f);
        sink.vertex(length, height, 0.0f);
        sink.vertex(length, 0.0f, 0.0f);
        sink.end();
        // Arm length of the cross at the origin, half of each stroke: length 320 at zoom 1 gives 2
        // units to either side.
        const float d = sizeForZoom(160.0);
        sink.setColor(originCross);
        sink.begin(SvPrimitive::Lines);
        sink.vertex(0.0f, -d, 0.0f);
        sink.vertex(0.0f, d, 0.0f);
        sink.vertex(-d, 0.0f, 0.0f);
        sink.vertex(d, 0.0f, 0.0f);
        sink.end();
    }

    if (m_showGrid)
        drawGrid(sink);

    // The rectangle runs between the press point and the current mouse position, in score units at
    // z 0. Its corners need no sorting, as an outline looks the same whichever way it was dragged.
    if (m_ix.zoomBand && m_ix.rubberBand) {
        sink.setColor(zoomBandColor);
        sink.begin(SvPrimitive::LineLoop);
        sink.vertex(m_ix.pressPoint.x, m_ix.pressPoint.y, 0.0f);
        sink.vertex(m_ix.pressPoint.x, m_ix.currentMouse.y, 0.0f);
        sink.vertex(m_ix.currentMouse.x, m_ix.currentMouse.y, 0.0f);
        sink.vertex(m_ix.currentMouse.x, m_ix.pressPoint.y, 0.0f);
        sink.end();
    }

    if (m_showTriggers)
        drawTriggers(sink);
    // Called whatever m_showTrajects says: drawTrajects checks that flag itself, since selection
    // frames, end squares and cursors are drawn even when the paths are hidden.
    drawTrajects(sink);
    if (m_showCurves)
        drawCurves(sink);

    const float mark = sizeForZoom(1500.0);
    if (m_ix.curveBeingDrawn) {
        // Left without a colour of its own, it would take the last object's.
        sink.setColor(white);
        square(sink, m_ix.drawnCurveStart.x, m_ix.drawnCurveStart.y, mark);
    }

    // Holds while a picked point is dragged and the move is not yet committed; -1 means that no
    // point is picked. The result is kept because drawTexts shows the coordinates under the same
    // condition.
    const bool pointPreview = m_ix.curveEditMode && m_ix.pointDragging && m_ix.pickedCurvePoint != -1
                              && !m_ix.pointMoveCommitted;
    if (pointPreview) {
        // draggedPoint.x is relative to the curve's origin, so the origin is added back, while y
        // comes straight from the mouse position in score units.
        const float dx = static_cast<float>(m_ix.curveOrigin.x()) + m_ix.draggedPoint.x;
        const float dy = m_ix.mousePoint.y;
        sink.setColor(white);
        // The preview joins the dragged point to its neighbours. The first point has none before
        // it and the last none after it, so that segment is left out.
        if (!m_ix.isFirstPoint) {
            sink.begin(SvPrimitive::Lines);
            sink.vertex(static_cast<float>(m_ix.prevPoint.x()), static_cast<float>(m_ix.prevPoint.y()), 0.0f);
            sink.vertex(dx, dy, 0.0f);
            sink.end();
        }
        if (!m_ix.isLastPoint) {
            sink.begin(SvPrimitive::Lines);
            sink.vertex(dx, dy, 0.0f);
            sink.vertex(static_cast<float>(m_ix.nextPoint.x()), static_cast<float>(m_ix.nextPoint.y()), 0.0f);
            sink.end();
        }
        square(sink, dx, dy, mark);
    }

    if (m_ix.measuring) {
        sink.setColor(measureColor);
        sink.begin(SvPrimitive::Lines);
        sink.vertex(m_ix.measureStartX, m_ix.measureStartY, 0.0f);
        sink.vertex(m_ix.mousePoint.x, m_ix.mousePoint.y, 0.0f);
        sink.end();
    }

    // The sink's colour carries over from the last thing drawn, so it is set again before the
    // texts.
    sink.setColor(white);
    drawTexts(sink, pointPreview);
    // Comes after the drawing steps, so the frame's drawKept calls have been made by then.
    if (m_keepShapes)
        m_keptShapes.sweep();
}

// Answers true only when the rectangle at height z certainly lies outside the view; in doubt it
// says false and the object is drawn. Callers must pass a rectangle that encloses everything the
// object draws, or visible parts would disappear.
bool SvGLScore::offScreen(float x0, float y0, float x1, float y1, float z) const
{
    // Reversed or NaN bounds fail these comparisons and count as visible, so odd geometry is drawn
    // rather than dropped.
    if (!(x0 <= x1) || !(y0 <= y1) || !std::isfinite(z))
        return false;
    // In clip space every corner beyond the same plane; works for the
    // perspective of the 3D view as well.
    int left = 0, right = 0, below = 0, above = 0, behind = 0;
    const float xs[2] = {x0, x1};
    const float ys[2] = {y0, y1};
    for (float x : xs) {
        for (float y : ys) {
            const QVector4D c = m_frameMatrix.map(QVector4D(x, y, z, 1.0f));
            const float w = c.w();
            // Each comparison adds 0 or 1. The tests are linear in the corner, so one that holds
            // at all four corners holds across the whole rectangle, even if w differs between
            // them. A rectangle spanning the view, with two corners left and two right, reaches 4
            // in neither count and is kept.
            left += c.x() < -w;
            right += c.x() > w;
            below += c.y() < -w;
            above += c.y() > w;
            behind += w <= 0.0f;
        }
    }
    return left == 4 || right == 4 || below == 4 || above == 4 || behind == 4;
}

// Works in hundredths of a score unit throughout. It narrows rows and columns to the visible ones,
// decides what fits under gridBound, draws lines singly or as merged bands, and then does the same
// for the snap points.
void SvGLScore::drawGrid(SvDrawSink &sink)
{
    // Refreshed on each grid drawing in automatic mode. drawInfoTexts prints m_gridStepHundredths
    // later in the same frame, so the text matches the grid just drawn.
    if (m_autoGridStep)
        m_gridStepHundredths = hundredthsOf(m_gridStep);
    // A step of 0 would divide by zero in gridRange and leave the loops standing still.
    const int64_t step = std::max<int64_t>(1, m_gridStepHundredths);
    const int64_t lengthLimit = static_cast<int64_t>(m_camera.length()) * 100;
    const int64_t heightLimit = static_cast<int64_t>(m_camera.height()) * 100;
    const float length = static_cast<float>(m_camera.length());
    const float height = static_cast<float>(m_camera.height());

    // In the flat, unturned view only the lines and points on screen are
    // drawn (a margin of a few pixels keeps those at the edges); the pixels
    // are the same.
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The bounds start out infinite, which gridRange reads as no window. They stay so in a turned
    // or 3D view, where the visible part is not a simple x and y interval.
    double lowX = -inf;
    double highX = inf;
    double lowY = -inf;
    double highY = inf;
    // Without rotation, screen x depends on score x alone and screen y on score y alone, so one
    // scale and one offset per axis describe the view. Both the window and the merging rest on
    // this.
    const bool flat = !m_camera.is3D() && m_camera.rotationX() == 0.0f && m_camera.rotationY() == 0.0f;
    double flatSx = 0.0, flatSy = 0.0, flatTx = 0.0, flatTy = 0.0;
    if (flat) {
        const QMatrix4x4 m = m_camera.projectionMatrix() * m_camera.modelViewMatrix();
        const double sx = m(0, 0);
        const double sy = m(1, 1);
        flatSx = sx;
        flatSy = sy;
        flatTx = m(0, 3);
        flatTy = m(1, 3);
        const double w = std::max(1, m_camera.viewportWidth());
        const double h = std::max(1, m_camera.viewportHeight());
        if (sx != 0.0 && sy != 0.0 && std::isfinite(sx) && std::isfinite(sy)) {
            // Four pixels expressed in device coordinates, where the viewport is 2 wide: at 800
            // pixels the margin is 0.01.
            const double marginX = 4.0 * 2.0 / w;
            const double marginY = 4.0 * 2.0 / h;
            // Solves device = scale * score + offset for the view's edges. With sx 0.02, offset -1
            // and 800 pixels, x0 is -0.5 and x1 is 100.5, so the window is -50 to 10050
            // hundredths.
            const double x0 = (-1.0 - marginX - m(0, 3)) / sx;
            const double x1 = (1.0 + marginX - m(0, 3)) / sx;
            const double y0 = (-1.0 - marginY - m(1, 3)) / sy;
            const double y1 = (1.0 + marginY - m(1, 3)) / sy;
            // Sorted because a negative scale swaps the edges; the factor 100 moves to the unit of
            // gridRange.
            lowX = std::min(x0, x1) * 100.0;
            highX = std::max(x0, x1) * 100.0;
            lowY = std::min(y0, y1) * 100.0;
            highY = std::max(y0, y1) * 100.0;
        }
    }

    // Rows are the horizontal lines, limited by the score's height; columns are the vertical ones,
    // limited by its length.
    const GridRange rows = gridRange(step, heightLimit, lowY, highY);
    const GridRange columns = gridRange(step, lengthLimit, lowX, highX);

    const QColor &g = m_gridColor.color;
    const SvRgba lineColor{static_cast<float>(g.red()) / 255.0f, static_cast<float>(g.green()) / 255.0f,
                           static_cast<float>(g.blue()) / 255.0f, m_gridOpacity};
    const SvRgba pointColor{1.0f, 1.0f, 1.0f, 4.0f * m_gridOpacity};
    // Rows claim the budget first. With 60000 rows and 50000 columns only the rows are drawn; with
    // 150000 rows and 50000 columns the rows drop out and the columns fit.
    const bool drawRows = rows.count <= gridBound;
    const bool drawColumns = (drawRows ? rows.count : 0) + columns.count <= gridBound;
    // Tests rows * columns against the bound by dividing, so the product cannot overflow; the
    // check for more than zero rows protects the division. With 1000 rows, up to 100 columns still
    // get points.
    const bool drawPoints = m_snapGrid && rows.count > 0 && columns.count <= gridBound / rows.count;

    // Lines closer than a pixel are merged, one per pixel column or row.
    std::vector<MergedLine> mergedRows;
    std::vector<MergedLine> mergedColumns;
    if (flat && m_mergeGrid) {
        if (drawRows)
            mergedRows = mergeLines(rows, step, flatSy, flatTy, m_camera.viewportHeight());
        if (drawColumns)
            mergedColumns = mergeLines(columns, step, flatSx, flatTx, m_camera.viewportWidth());
    }
    // An empty result means that the lines are far enough apart or that the axis was not to be
    // drawn. The plain loops below therefore check drawRows and drawColumns again.
    const bool rowsMerged = !mergedRows.empty();
    const bool columnsMerged = !mergedColumns.empty();

    sink.setColor(lineColor);
    sink.begin(SvPrimitive::Lines);
    if (drawRows && !rowsMerged) {
        // k stays an integer and is divided afresh for each line, so the last line is as exact as
        // the first.
        for (int64_t i = 0, k = rows.first; i < rows.count; ++i, k += step) {
            const float y = static_cast<float>(static_cast<double>(k) / 100.0);
            sink.vertex(0.0f, y, 0.0f);
            sink.vertex(length, y, 0.0f);
        }
    }
    if (drawColumns && !columnsMerged) {
        for (int64_t i = 0, k = columns.first; i < columns.count; ++i, k += step) {
            const float x = static_cast<float>(static_cast<double>(k) / 100.0);
            sink.vertex(x, 0.0f, 0.0f);
            sink.vertex(x, height, 0.0f);
        }
    }
    sink.end();
    // Merged lines become one pixel-wide band per row and column, as bright
    // as the lines that touch it would leave it.
    const Axis axisX{flatSx, flatTx, std::max(1, m_camera.viewportWidth())};
    const Axis axisY{flatSy, flatTy, std::max(1, m_camera.viewportHeight())};
    const double opacity = static_cast<double>(m_gridOpacity);
    // Rows are spaced along y and run along x, so axisY is the across axis. The callback receives
    // the across pair first, which is why its parameters start with y here and with x for the
    // columns.
    if (rowsMerged)
        drawMergedBands(sink, rows, step, axisY, axisX, 0.0f, length, g, opacity, m_antialiasingWanted,
                        [&](float y0, float y1, float x0, float x1) {
                            sink.vertex(x0, y0, 0.0f);
                            sink.vertex(x1, y0, 0.0f);
                            sink.vertex(x1, y1, 0.0f);
                            sink.vertex(x0, y1, 0.0f);
                        });
    if (columnsMerged)
        drawMergedBands(sink, columns, step, axisX, axisY, 0.0f, height, g, opacity, m_antialiasingWanted,
                        [&](float x0, float x1, float y0, float y1) {
                            sink.vertex(x0, y0, 0.0f);
                            sink.vertex(x1, y0, 0.0f);
                            sink.vertex(x1, y1, 0.0f);
                            sink.vertex(x0, y1, 0.0f);
                        });

    if (!m_snapGrid)
        return;
    // Reached when at least one axis was merged. The other may still have its lines apart, and the
    // lambda then gives it one entry of count 1 per line so that both axes combine alike.
    if (drawPoints && (rowsMerged || columnsMerged)) {
        // Points on merged lines merge the same way: one per pixel, as
        // bright as the points it stands for would make it.
        const auto axis = [&](const std::vector<MergedLine> &merged, const GridRange &r) {
            if (!merged.empty())
                return merged;
            std::vector<MergedLine> one;
            for (int64_t i = 0, k = r.first; i < r.count; ++i, k += step)
                one.push_back({static_cast<float>(static_cast<double>(k) / 100.0), 1});
            return one;
        };
        const std::vector<MergedLine> ys = axis(mergedRows, rows);
        const std::vector<MergedLine> xs = axis(mergedColumns, columns);
        // A merged point stands for the product of its two counts: a row of 3 lines and a column
        // of 4 make 12 points. Grouping by that product needs one colour change per group. The
        // product stays within gridBound, because drawPoints already limits the total.
        std::map<int64_t, std::vector<std::pair<float, float>>> byCount;
        for (const MergedLine &y : ys) {
            for (const MergedLine &x : xs)
                byCount[x.count * y.count].emplace_back(x.position, y.position);
        }
        for (const auto &[count, points] : byCount) {
            sink.setColor(mergedColor(pointColor, count));
            sink.begin(SvPrimitive::Points);
            for (const auto &[x, y] : points)
                sink.vertex(x, y, 0.0f);
            sink.end();
        }
        return;
    }
    sink.setColor(pointColor);
    sink.begin(SvPrimitive::Points);
    if (drawPoints) {
        for (int64_t j = 0, kj = rows.first; j < rows.count; ++j, kj += step) {
            const float y = static_cast<float>(static_cast<double>(kj) / 100.0);
            for (int64_t i = 0, ki = columns.first; i < columns.count; ++i, ki += step)
                sink.vertex(static_cast<float>(static_cast<double>(ki) / 100.0), y, 0.0f);
        }
    }
    sink.end();
}

void SvGLScore::drawTexts(SvDrawSink &sink, bool pointPreview)
{
    const QFont verdana(QStringLiteral("Verdana"));
    const QFont normal;
    const int ax = m_textAnchorX;
    const int ay = m_textAnchorY;

    if (m_displayOn) {
        drawInfoTexts(sink, normal);
        drawSelectedTexts(sink, verdana, normal);
    }

    const QString angleText = QStringLiteral("Angle : %1") + QChar(0x00A1);
    if (m_ix.measuring) {
        sink.text(ax + 10, ay, QStringLiteral("Length : %1 s").arg(number(m_ix.measureDistance)), normal);
        sink.text(ax + 10, ay - 15, angleText.arg(number(m_ix.measureAngle)), normal);
    }

    // While a line's end is dragged, the line under construction is the one to measure, so
    // editedLine is pointed at it and keeps that value after the frame. The null test below is
    // needed since neither condition here proves that a line exists.
    if ((m_ix.lineEditMode && m_ix.pickedLineEnd != -1) || m_ix.lineEndDrag) {
        if (m_ix.lineEndDrag)
            m_ix.editedLine = m_ix.newLine;
        if (m_ix.editedLine) {
            sink.text(ax + 10, ay, QStringLiteral("Length : %1 s").arg(number(m_ix.editedLine->length())),
                      normal);
            // The angle is shown for freely oriented lines alone.
            if (m_ix.editedLine->orientation() == FreeOrientation)
                sink.text(ax + 10, ay - 15, angleText.arg(number(m_ix.lineAngle)), normal);
        }
    }

    if (pointPreview) {
        sink.text(ax + 10, ay - 15,
                  QStringLiteral("X = %1").arg(number(static_cast<float>(m_ix.pointPreview.x()))), verdana);
        sink.text(ax + 10, ay,
                  QStringLiteral("Y = %1").arg(number(static_cast<float>(m_ix.pointPreview.y()))), normal);
    }
}

void SvGLScore::drawInfoTexts(SvDrawSink &sink, const QFont &font)
{
    const int w = m_camera.viewportWidth();
    const int h = m_camera.viewportHeight();
    // The step is stored in hundredths, so 25 prints as 0.25.
    sink.text(w - 210, h - 10,
              QStringLiteral("Grid Step : %1").arg(number(static_cast<float>(m_gridStepHundredths) / 100.0f)),
              font);
    sink.text(w - 100, h - 50, QStringLiteral("X = %1 s").arg(number(m_ix.mousePoint.x)), font);
    sink.text(w - 100, h - 40, QStringLiteral("Y = %1 s").arg(number(m_ix.mousePoint.y)), font);
    sink.text(w - 100, h - 30, QStringLiteral("Z = %1 s").arg(0), font);
    if (m_camera.is3D()) {
        sink.text(w - 100, h - 10, QStringLiteral("3D Mode"), font);
        sink.text(w - 100, h - 80, QStringLiteral("Angle (X) : %1").arg(number(m_camera.rotationX())), font);
        sink.text(w - 100, h - 70, QStringLiteral("Angle (Y) : %1").arg(number(m_camera.rotationY())), font);
    } else {
        sink.text(w - 100, h - 10, QStringLiteral("2D Mode"), font);
    }
}

// Lists the selected object's data in the lower left corner. Heights are counted upwards from the
// bottom edge, and each kind chooses its own title height so that its lines stay apart: a
// trigger's title at 120 puts the header on 120, 100, 90, 80 and 70, above its own lines at 50,
// 30, 20 and 10.
void SvGLScore::drawSelectedTexts(SvDrawSink &sink, const QFont &title, const QFont &font)
{
    if (!m_ix.selected)
        return;
    const SvObject &o = *m_ix.selected;
    const int h = m_camera.viewportHeight();
    auto line = [&](int above, const QString &text, const QFont &f) { sink.text(10, h - above, text, f); };
    // Title, IDs and layer at the kind's own heights.
    auto header = [&](const QString &kind, int top) {
        line(top, kind.arg(o.name()), title);
        line(top - 20, QStringLiteral("Real ID (unique) : %1").arg(o.id()), font);
        line(top - 30, QStringLiteral("Custom ID : %1").arg(o.customID()), font);
        line(top - 40, QStringLiteral("Group ID : %1").arg(o.groupID()), font);
        line(top - 50, QStringLiteral("Layer : %1").arg(o.layer()), font);
    };
    auto position = [&]() {
        line(30, QStringLiteral("X: %1").arg(number(o.position().x)), font);
        line(20, QStringLiteral("Y: %1").arg(number(o.position().y)), font);
        line(10, QStringLiteral("Z: %1").arg(number(o.position().z)), font);
    };

    // The static casts in the cases rely on type() naming the object's real class. A new kind
    // falls to the default and shows nothing until it gets a case.
    switch (o.type()) {
    case CurveObject: {
        const auto &c = static_cast<const SvCurve &>(o);
        header(QStringLiteral("Curve : %1"), 170);
        line(100, QStringLiteral("OSC : %1:%2").arg(c.host()).arg(c.port()), font);
        line(90, QStringLiteral("Scan Period : %1 ms").arg(c.spatialPeriod()), font);
        line(70, QStringLiteral("Control Points : %1").arg(c.points().size()), font);
        line(60, QStringLiteral("Values in [ %1 , %2 ]").arg(number(c.realMin()), number(c.realMax())), font);
        line(50, QStringLiteral("Duration : %1 s").arg(number(c.width())), font);
        position();
        break;
    }
    case TrajectObject: {
        const auto &t = static_cast<const SvTraject &>(o);
        header(QStringLiteral("Trajectory : %1"), 140);
        line(70, QStringLiteral("Child Cursors : %1").arg(t.nbCursors()), font);
        line(60, QStringLiteral("Length: %1").arg(number(t.length())), font);
        if (t.shapeType() == CircleShape)
            line(50, QStringLiteral("Radius: %1").arg(number(t.circle().radius)), font);
        position();
        break;
    }
    // Does not call position(): the heights 20 and 10 hold the cursor's offset and its range
    // instead.
    case CursorObject: {
        const auto &c = static_cast<const SvCursor &>(o);
        header(QStringLiteral("Cursor : %1"), 110);
        line(40, QStringLiteral("Parent ID : %1").arg(c.parentTraject()->id()), font);
        line(20, QStringLiteral("Offset = %1 s").arg(number(c.offset())), font);
        line(10, QStringLiteral("[ %1 - %2 ]").arg(number(c.initOffset()), number(c.finalOffset())), font);
        break;
    }
    case TriggerObject: {
        const auto &t = static_cast<const SvTrigger &>(o);
        header(QStringLiteral("Trigger : %1"), 120);
        line(50, QStringLiteral("OSC : %1:%2").arg(t.host()).arg(t.port()), font);
        position();
        break;
    }
    default:
        break;
    }
}

// Uses the z of p1 for all four corners and ignores that of p2; drawCurves sets topLeft.z for this
// reason. Draws in the current colour.
void SvGLScore::drawRectOutline(SvDrawSink &sink, SvPoint p1, SvPoint p2)
{
    sink.begin(SvPrimitive::LineLoop);
    sink.vertex(p1.x, p1.y, p1.z);
    sink.vertex(p1.x, p2.y, p1.z);
    sink.vertex(p2.x, p2.y, p1.z);
    sink.vertex(p2.x, p1.y, p1.z);
    sink.end();
}

void SvGLScore::drawCurveRect(SvDrawSink &sink, SvPoint p1, SvPoint p2)
{
    sink.setColor(colorToGL(m_curveRectColor));
    drawRectOutline(sink, p1, p2);
}

void SvGLScore::drawCenterCross(SvDrawSink &sink, SvPoint c, float half)
{
    sink.setColor(centerCrossColor);
    sink.begin(SvPrimitive::Lines);
    sink.vertex(c.x - half, c.y, c.z);
    sink.vertex(c.x + half, c.y, c.z);
    sink.vertex(c.x, c.y - half, c.z);
    sink.vertex(c.x, c.y + half, c.z);
    sink.end();
}

void SvGLScore::drawSegment(SvDrawSink &sink, SvPoint a, SvPoint b, SvColor color)
{
    sink.setColor(colorToGL(color));
    sink.begin(SvPrimitive::Lines);
    sink.vertex(a.x, a.y, a.z);
    sink.vertex(b.x, b.y, b.z);
    sink.end();
}

// A diamond twice as high as it is wide: glyph size 2 reaches 2 units up and down but 1 to each
// side.
void SvGLScore::drawTriggerGlyph(SvDrawSink &sink, float x, float y, float z, SvColor color)
{
    const float s = m_camera.glyphSize();
    sink.setColor(colorToGL(color));
    sink.begin(SvPrimitive::Quads);
    sink.vertex(x, y + s, z);
    sink.vertex(x - s / 2.0f, y, z);
    sink.vertex(x, y - s, z);
    sink.vertex(x + s / 2.0f, y, z);
    sink.end();
}

// The triangle points along local +x from a base of 0.8 * g, and the bar of the cursor's width
// crosses it on the y axis. Turning by 180 degrees about y makes the tip point to -x and leaves
// the bar as it was. The matrix is pushed and popped here, so callers can nest the glyph in their
// own transforms.
void SvGLScore::drawCursorGlyph(SvDrawSink &sink, float x, float y, float z, float width,
                                SvColor color, bool mirrored)
{
    const float g = sizeForZoom(300.0);
    sink.setColor(colorToGL(color));
    sink.pushMatrix();
    sink.translate(x, y, z);
    if (mirrored)
        sink.rotate(180.0f, 0.0f, 1.0f, 0.0f);
    sink.begin(SvPrimitive::Triangles);
    sink.vertex(0.0f, -0.4f * g, 0.0f);
    sink.vertex(0.0f, 0.4f * g, 0.0f);
    sink.vertex(g, 0.0f, 0.0f);
    sink.end();
    sink.begin(SvPrimitive::Lines);
    sink.vertex(0.0f, -width / 2.0f, 0.0f);
    sink.vertex(0.0f, width / 2.0f, 0.0f);
    sink.end();
    sink.popMatrix();
}

// Mode 1 gives the outline; other modes give a filled disc as one triangle per segment. Segment
// count and angle are part of the key because the camera can change them while the circle stays
// the same.
void SvGLScore::drawCircle(SvDrawSink &sink, const SvObject *owner, float radius, float x, float y, float z,
                           int mode, SvColor color)
{
    const int segments = m_camera.circleSegments();
    const double step = static_cast<double>(m_camera.degreesPerSegment()) * pi / 180.0;
    SvKeptShapes::Key key;
    key.add(int32_t{1}).add(radius).add(x).add(y).add(z).add(int32_t{mode}).add(int32_t{segments});
    key.add(m_camera.degreesPerSegment());
    drawKept(sink, owner, key, color, [&](SvDrawSink &b) {
        const std::vector<SvCircleTable::Angle> &t = m_circleTable.angles(segments, step);
        b.pushMatrix();
        b.translate(x, y, z);
        b.begin(mode == 1 ? SvPrimitive::LineLoop : SvPrimitive::Triangles);
        for (int i = 0; i < segments; ++i) {
            // Both modes send the two ends of each segment, so neighbouring segments repeat a
            // point; for the disc the centre comes first. The last pass reads t[segments], so the
            // table needs one entry more than there are segments.
            if (mode != 1)
                b.vertex(0.0f, 0.0f, 0.0f);
            b.vertex(static_cast<float>(radius * t[i].cos), static_cast<float>(radius * t[i].sin), 0.0f);
            b.vertex(static_cast<float>(radius * t[i + 1].cos), static_cast<float>(radius * t[i + 1].sin), 0.0f);
        }
        b.end();
        b.popMatrix();
    });
}

// Covers the line from a to b with a translucent rectangle of the given thickness, built around
// the midpoint and then turned. The height z is taken from a.
void SvGLScore::drawZoneSegment(SvDrawSink &sink, SvPoint a, SvPoint b, float thickness)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // A zone of no length covers nothing, and its angle would be 0 / 0.
    if (!(d > 0.0) || !std::isfinite(d))
        return;
    // atan yields -90 to 90 degrees, which is enough because a rectangle looks the same after half
    // a turn, so the order of a and b does not matter. Points (0, 0) and (3, 4) give 53.13 degrees
    // and half length 2.5. For a vertical line the quotient is infinite and atan gives 90 or -90.
    const float angle = static_cast<float>(std::atan(dy / dx) * 180.0 / pi);
    const float half = static_cast<float>(d / 2.0);
    const float t = thickness / 2.0f;
    sink.setColor({1.0f, 1.0f, 1.0f, m_cursorZonesOpacity});
    sink.pushMatrix();
    sink.translate((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, a.z);
    sink.rotate(angle, 0.0f, 0.0f, 1.0f);
    sink.begin(SvPrimitive::Quads);
    sink.vertex(-half, t, 0.0f);
    sink.vertex(-half, -t, 0.0f);
    sink.vertex(half, -t, 0.0f);
    sink.vertex(half, t, 0.0f);
    sink.end();
    sink.popMatrix();
}

void SvGLScore::drawTriggers(SvDrawSink &sink)
{
    // Straight through the table, in ID order: no list of IDs, no look-ups.
    const QMap<int32_t, SvTrigger *> &triggers = m_score->triggerTable();
    for (auto it = triggers.cbegin(); it != triggers.cend(); ++it) {
        const SvTrigger *t = it.value();
        {
            const SvPoint p = t->position();
            const float s = m_camera.glyphSize();
            const SvBounds &b = t->boundingBox();
            const bool boxed = t->isSelected();
            // The tested area is the glyph plus, for a selected trigger, the frame drawn around
            // it. The box corners go through min and max, so it does not matter which of them has
            // the larger y.
            if (offScreen(std::min(p.x - s, boxed ? std::min(b.topLeft.x, b.bottomRight.x) : p.x),
                          std::min(p.y - s, boxed ? std::min(b.topLeft.y, b.bottomRight.y) : p.y),
                          std::max(p.x + s, boxed ? std::max(b.topLeft.x, b.bottomRight.x) : p.x),
                          std::max(p.y + s, boxed ? std::max(b.topLeft.y, b.bottomRight.y) : p.y), p.z))
                continue;
        }
        const SvColor color = objectColor(*t);
        if (t->isSelected())
            drawCurveRect(sink, t->boundingBox().topLeft, t->boundingBox().bottomRight);
        const SvPoint p = t->position();
        drawTriggerGlyph(sink, p.x, p.y, p.z, color);
    }
}

// For each visible trajectory, in table order, draws the selection frame, the path, the squares of
// an edited line and then its cursors, so cursors lie over their own path.
void SvGLScore::drawTrajects(SvDrawSink &sink)
{
    const float g = m_camera.glyphSize();
    const QMap<int32_t, SvTraject *> &trajects = m_score->trajectTable();
    for (auto it = trajects.cbegin(); it != trajects.cend(); ++it) {
        const int32_t id = it.key();
        const SvTraject *t = it.value();
        if (trajectOffScreen(*t))
            continue;
        const SvColor color = objectColor(*t);
        if (t->shapeType() == CircleShape) {
            if (t->isSelected())
                drawCurveRect(sink, t->boundingBox().topLeft, t->boundingBox().bottomRight);
            if (m_showTrajects) {
                const SvCircle c = t->circle();
                drawCircle(sink, t, c.radius, c.center.x, c.center.y, c.center.z, 1, color);
                if (m_crossesDraw)
                    drawCenterCross(sink, c.center, g);
            }
        } else if (t->shapeType() == LineShape) {
            const SvPoint s = t->start();
            const SvPoint e = t->end();
            if (t->isSelected()) {
                if (t->orientation() == FreeOrientation) {
                    float a = t->angle();
                    // A line shorter than the glyph size still gets a frame of that length, so the
                    // frame of a very short line stays visible.
                    float l = std::max(t->length(), g);
                    // Running backwards along 180 - a is the same direction as -a, so the frame
                    // follows a line that goes down: for a = 30 it is turned to 150 and drawn
                    // towards -l, which points to -30 degrees.
                    if (s.y > e.y) {
                        a = 180.0f - a;
                        l = -l;
                    }
                    sink.setColor(colorToGL(m_curveRectColor));
                    sink.pushMatrix();
                    sink.translate(s.x, s.y, s.z);
                    sink.rotate(a, 0.0f, 0.0f, 1.0f);
                    sink.begin(SvPrimitive::LineLoop);
                    sink.vertex(0.0f, g, 0.0f);
                    sink.vertex(0.0f, -g, 0.0f);
                    sink.vertex(l, -g, 0.0f);
                    sink.vertex(l, g, 0.0f);
                    sink.end();
                    sink.popMatrix();
                } else {
                    drawCurveRect(sink, t->boundingBox().topLeft, t->boundingBox().bottomRight);
                }
            }
            if (m_showTrajects)
                drawSegment(sink, s, e, color);
            // Only the selected line in edit mode shows squares on its ends. The comparison is by
            // pointer, which identifies the object whatever its ID.
            if (m_ix.lineEditMode && t == m_ix.selected) {
                const float q = sizeForZoom(1500.0);
                sink.setColor(white);
                square(sink, s.x, s.y, q);
                square(sink, e.x, e.y, q);
            }
        }
        if (m_showCursors)
            drawCursors(sink, id, t->shapeType());
    }
}

// Places each cursor at its offset, measured along the path from its start, and draws the glyph
// there. The selected cursor also has its bounds recomputed here, so drawing it changes the object
// and takes the edit lock.
void SvGLScore::drawCursors(SvDrawSink &sink, int trajectID, int shape)
{
    const SvTraject *t = m_score->traject(trajectID);
    if (!t)
        return;
    const float g = m_camera.glyphSize();
    // The size drawCursorGlyph draws at.
    const float glyph = sizeForZoom(300.0);
    const QList<int32_t> ids = t->cursorIDs();
    for (int32_t id : ids) {
        SvCursor *c = m_score->cursor(id);
        // An ID without a cursor in the score is passed over, and the remaining cursors are still
        // drawn.
        if (!c)
            continue;
        const SvColor color = objectColor(*c);
        const float w = c->width();
        const float o = c->offset();
        // Pointer identity: a curve or trigger may carry the same ID.
        const bool boxed = c->isSelected() && c == m_ix.selected;

        if (shape == CircleShape) {
            const SvCircle circle = t->circle();
            const double r = circle.radius;
            // The circumference turns the offset into an angle: radius 1 gives 6.283, so an offset
            // of 1.5708 stands at 90 degrees.
            const double u = 2.0 * pi * r;
            // On a circle of no length the cursor stands at angle 0.
            const double a = u > 0.0 ? static_cast<double>(o) * 360.0 / u : 0.0;
            if (!boxed) {
                const float af = static_cast<float>(a);
                SvKeptShapes::Key key;
                key.add(int32_t{2}).add(circle.center.x).add(circle.center.y).add(circle.center.z).add(af);
                // glyph is in the key although the callable does not receive it: drawCursorGlyph
                // computes the same size itself, and a zoom change must not replay a glyph of the
                // old size.
                key.add(circle.radius).add(w).add(glyph).add(int32_t{c->isForward()});
                drawKept(sink, c, key, color, [&](SvDrawSink &s) {
                    s.pushMatrix();
                    s.translate(circle.center.x, circle.center.y, circle.center.z);
                    // Turns to the cursor's angle, moves out to the rim, then turns back by 90
                    // degrees so that the glyph lies along the tangent. Its tip now points towards
                    // falling angles, so a forward cursor is mirrored to face rising ones. On
                    // lines the tip already points forward, and the flag is inverted.
                    s.rotate(af, 0.0f, 0.0f, 1.0f);
                    s.translate(circle.radius, 0.0f, 0.0f);
                    s.rotate(-90.0f, 0.0f, 0.0f, 1.0f);
                    drawCursorGlyph(s, 0.0f, 0.0f, 0.0f, w, color, c->isForward());
                    s.popMatrix();
                });
                continue;
            }
            sink.pushMatrix();
            sink.translate(circle.center.x, circle.center.y, circle.center.z);
            sink.rotate(static_cast<float>(a), 0.0f, 0.0f, 1.0f);
            sink.translate(circle.radius, 0.0f, 0.0f);
            if (boxed) {
                SvBounds box;
                {
                    // Bounds are computed twice under the lock. The first call, around the origin,
                    // yields the box to draw, as the matrix has already moved to the cursor; it is
                    // copied before the second call stores the bounds at the cursor's real place
                    // in the score.
                    SvEditLock lock(*m_scheduler);
                    c->updateBounds(SvPoint{0, 0.0f, 0.0f, 0.0f}, g);
                    box = c->boundingBox();
                    const double ar = a * pi / 180.0;
                    c->updateBounds(SvPoint{0, static_cast<float>(r * std::cos(ar) + circle.center.x),
                                            static_cast<float>(r * std::sin(ar) + circle.center.y), 0.0f},
                                    g);
                }
                drawCurveRect(sink, box.topLeft, box.bottomRight);
            }
            sink.rotate(-90.0f, 0.0f, 0.0f, 1.0f);
            drawCursorGlyph(sink, 0.0f, 0.0f, 0.0f, w, color, c->isForward());
            sink.popMatrix();
        } else if (shape == LineShape) {
            const SvPoint s = t->start();
            const SvPoint e = t->end();
            const double dx = static_cast<double>(e.x) - s.x;
            const double dy = static_cast<double>(e.y) - s.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            double a = 0.0;
            // acos gives the unsigned angle from 0 to 180. It is skipped for a line of no length,
            // where dx / d would be 0 / 0, and for one that runs practically straight to the
            // right, where the angle stays 0. The clamp keeps rounding from pushing the quotient
            // outside the domain of acos.
            if (d != 0.0 && !(std::fabs(dx - d) < 0.0001))
                a = std::acos(std::clamp(dx / d, -1.0, 1.0)) * 180.0 / pi;
            if (m_showCursorsArea)
                drawZoneSegment(sink, s, e, w);
            // Gives the angle its sign for lines that go down: from (0, 0) to (3, -4) the quotient
            // 0.6 yields 53.13, which becomes -53.13.
            if (e.y < s.y || (e.y == s.y && e.x < s.x))
                a = -a;
            const float af = static_cast<float>(a);
            if (boxed) {
                const double ar = a * pi / 180.0;
                {
                    // The bounds are written to the cursor while drawing, hence the lock. The
                    // centre is the start point plus the offset along the line's direction.
                    SvEditLock lock(*m_scheduler);
                    c->updateBounds(SvPoint{0, static_cast<float>(s.x + o * std::cos(ar)),
                                            static_cast<float>(s.y + o * std::sin(ar)), 0.0f},
                                    g);
                }
                sink.pushMatrix();
                sink.translate(s.x, s.y, 0.0f);
                sink.rotate(af, 0.0f, 0.0f, 1.0f);
                // Drawn in the turned frame, where x runs along the line: the box is 5 * g long
                // and 3.4 * g high, centred on the cursor's offset.
                drawCurveRect(sink, SvPoint{0, o - 2.5f * g, 1.7f * g, 0.0f},
                              SvPoint{0, o + 2.5f * g, -1.7f * g, 0.0f});
                sink.popMatrix();
            }
            SvKeptShapes::Key key;
            key.add(int32_t{3}).add(s.x).add(s.y).add(s.z).add(af).add(o).add(w).add(glyph);
            key.add(int32_t{!c->isForward()});
            drawKept(sink, c, key, color, [&](SvDrawSink &to) {
                to.pushMatrix();
                to.translate(s.x, s.y, s.z);
                to.rotate(af, 0.0f, 0.0f, 1.0f);
                drawCursorGlyph(to, o, 0.0f, 0.0f, w, color, !c->isForward());
                to.popMatrix();
            });
        }
    }
}

// Draws each curve from a strip of vertices that m_curveVertices supplies, in the precision chosen
// for the current zoom, together with its frame, value lines and edit points. In a turned or 3D
// view, band and tolerance keep their starting values.
void SvGLScore::drawCurves(SvDrawSink &sink)
{
    const float g = m_camera.glyphSize();
    const float q = sizeForZoom(1500.0);
    // Simplified strips only in the flat, unturned view, where a score unit
    // is the same number of pixels everywhere.
    int band = std::numeric_limits<int>::min();
    float tolerance = 0.0f;
    if (!m_camera.is3D() && m_camera.rotationX() == 0.0f && m_camera.rotationY() == 0.0f) {
        // Pixels per score unit, from the axis with the larger scale so that the error limit holds
        // on both. A matrix entry of 0.02 on 1000 pixels gives 10, where 0.2 pixels are 0.02
        // units.
        const double px = std::max(std::fabs(m_frameMatrix(0, 0)) * std::max(1, m_camera.viewportWidth()),
                                   std::fabs(m_frameMatrix(1, 1)) * std::max(1, m_camera.viewportHeight()))
                          / 2.0;
        SvCurveVertices::bandFor(px, maxStripError, band, tolerance);
    }
    // Given before the first strip is requested, so the strips of this frame are asked for under
    // the current revision.
    m_curveVertices.setScoreRevision(m_score->revision());
    const QMap<int32_t, SvCurve *> &curves = m_score->curveTable();
    for (auto it = curves.cbegin(); it != curves.cend(); ++it) {
        const SvCurve *curve = it.value();
        const SvPoint p = curve->position();
        const float k = curve->scale();
        const float m = curve->realMin();
        const float mx = curve->realMax();
        const float r = std::fabs(mx - m);
        const float a = curve->angle();
        const float w = curve->width();
        const float h = curve->halfWidth();
        const SvPoint center = curve->center();
        const QVector<SvPoint> points = curve->points();
        SvColor c2 = curve->color2();
        SvColor c = curve->color();

        const bool editing = m_ix.curveEditMode && curve == m_ix.selected;
        // Stays null for the other draw types. curveOffScreen then reads the points themselves,
        // and the strip is used further down under the same test on the draw type.
        const SvCurveVertices::Strip *strip = nullptr;
        if (curve->drawType() == SplinesDraw || curve->drawType() == LinesDraw)
            strip = &m_curveVertices.strip(*curve, band, tolerance);
        if (curveOffScreen(*curve, strip, editing))
            continue;
        if (!curve->isActive()) {
            c2 = m_inactiveColor;
            c = m_inactiveColor;
        }

        if (curve->isSelected()) {
            // A turned curve gets a turned frame around its centre, with the glyph size as the
            // smallest side so that a flat or narrow curve can still be seen. An unturned one uses
            // its bounding box.
            if (a != 0.0f) {
                const float wb = std::max(w, g);
                const float hb = std::max(r * k, g);
                sink.setColor(colorToGL(m_curveRectColor));
                sink.pushMatrix();
                sink.translate(center.x, center.y, center.z);
                sink.rotate(a, 0.0f, 0.0f, 1.0f);
                sink.begin(SvPrimitive::LineLoop);
                sink.vertex(-wb / 2.0f, hb / 2.0f, 0.0f);
                sink.vertex(-wb / 2.0f, -hb / 2.0f, 0.0f);
                sink.vertex(wb / 2.0f, -hb / 2.0f, 0.0f);
                sink.vertex(wb / 2.0f, hb / 2.0f, 0.0f);
                sink.end();
                sink.popMatrix();
            } else {
                drawCurveRect(sink, curve->boundingBox().topLeft, curve->boundingBox().bottomRight);
            }
        }
        if (m_circlesDraw)
            drawCircle(sink, curve, h, center.x, center.y, center.z, 1, c2);
        if (m_crossesDraw)
            drawCenterCross(sink, center, g);

        // The turn about the centre; an edited curve is drawn unturned.
        sink.pushMatrix();
        // Moves the centre to the origin, turns, and moves back, so the vertices below stay in
        // score coordinates. The push and pop stand outside this test and balance in both cases.
        if (!editing) {
            sink.translate(center.x, center.y, center.z);
            sink.rotate(a, 0.0f, 0.0f, 1.0f);
            sink.translate(-center.x, -center.y, -center.z);
        }

        if (m_rectDraw) {
            // With fewer than two points there is no extent in x, so a placeholder is drawn
            // instead: the value range high, half as wide, starting at the curve's position.
            if (points.size() < 2) {
                sink.setColor(valueRect);
                drawRectOutline(sink, SvPoint{0, p.x, p.y + r * k / 2.0f, 0.0f},
                                SvPoint{0, p.x + r * k / 2.0f, p.y - r * k / 2.0f, 0.0f});
            } else {
                if (!curve->isSelected()) {
                    SvRgba rect = valueRect;
                    if (curve->isHighlighted())
                        rect = colorToGL(m_selectionColor);
                    // Tested after highlighting, so here the inactive colour wins, the reverse of
                    // objectColor.
                    if (!curve->isActive())
                        rect = colorToGL(m_inactiveColor);
                    sink.setColor(rect);
                    SvPoint topLeft = curve->boundingBox().topLeft;
                    topLeft.z = center.z;
                    drawRectOutline(sink, topLeft, curve->boundingBox().bottomRight);
                }
                sink.setColor(curve->isActive() ? valueZeroLine : colorToGL(m_inactiveColor));
                // The zero line appears only when 0 lies within the curve's value range.
                if (m <= 0.0f && 0.0f <= mx) {
                    // Values are centred on p.y, so v is drawn at p.y + (v - m - r / 2) * k, here
                    // with v = 0. For a range of -1 to 3, scale 2 and p.y 10 the line lies at 8, a
                    // quarter of the way up from 6 to 14.
                    const float y0 = p.y - (m + r / 2.0f) * k;
                    sink.begin(SvPrimitive::Lines);
                    sink.vertex(p.x, y0, p.z);
                    sink.vertex(p.x + 2.0f * h, y0, p.z);
                    sink.end();
                }
                sink.setColor(curve->isActive() ? curveCenterLine : colorToGL(m_inactiveColor));
                sink.begin(SvPrimitive::Lines);
                sink.vertex(center.x - h, center.y, center.z);
                sink.vertex(center.x + h, center.y, center.z);
                sink.end();
            }
        }

        if (curve->drawType() == SplinesDraw || curve->drawType() == LinesDraw) {
            sink.setColor(colorToGL(c));
            sink.primitive(SvPrimitive::LineStrip, strip->vertices.data(), strip->vertices.size());
        }
        sink.popMatrix();

        // Drawn after popMatrix, so the squares stand at the unturned positions of the points.
        if (curve->isEdited()) {
            for (const SvPoint &pt : points) {
                const float x = p.x + pt.x;
                // The same mapping from value to y as for the zero line. curveOffScreen repeats it
                // for curves without a strip, so the two must be changed together.
                const float y = (pt.y - m - r / 2.0f) * k + p.y;
                sink.setColor(editSquare);
                square(sink, x, y, q);
                // The picked point gets a second square of twice the size over the first.
                if (pt.ID == m_ix.pickedCurvePoint) {
                    sink.setColor(pickedEditSquare);
                    square(sink, x, y, 2.0f * q);
                }
            }
        }
    }
    m_curveVertices.sweep();
}

// Encloses everything drawTrajects would draw for this object in one rectangle and tests that.
// Anything added to the drawing of trajectories or cursors must fit within these bounds, or it
// will vanish near the edges of the view.
bool SvGLScore::trajectOffScreen(const SvTraject &t) const
{
    const float g = m_camera.glyphSize();
    // The cursor glyphs, their width bars, impact zones and boxes reach this
    // far beyond the path.
    float reach = std::max(2.5f * sizeForZoom(300.0), 3.0f * g);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const bool circle = t.shapeType() == CircleShape;
    if (circle) {
        const SvCircle c = t.circle();
        const float r = std::fabs(c.radius);
        x0 = c.center.x - r;
        x1 = c.center.x + r;
        y0 = c.center.y - r;
        y1 = c.center.y + r;
    } else if (t.shapeType() == LineShape) {
        x0 = std::min(t.start().x, t.end().x);
        x1 = std::max(t.start().x, t.end().x);
        y0 = std::min(t.start().y, t.end().y);
        y1 = std::max(t.start().y, t.end().y);
    } else {
        // No extent is known for other shapes, so they are not skipped.
        return false;
    }
    if (m_showCursors) {
        for (int32_t id : t.cursorIDs()) {
            const SvCursor *c = m_score->cursor(id);
            if (!c)
                continue;
            // The selected cursor's box is measured while it is drawn.
            if (c == m_ix.selected)
                return false;
            reach = std::max(reach, std::fabs(c->width()));
            if (!circle) {
                // The offset may run past the line's end, so the box grows by it around the start
                // in all four directions, without working out the line's angle. Circles need no
                // such step, since an offset there only moves the cursor round the rim.
                const float len = std::max(std::fabs(c->offset()), 0.0f);
                x0 = std::min(x0, t.start().x - len);
                x1 = std::max(x1, t.start().x + len);
                y0 = std::min(y0, t.start().y - len);
                y1 = std::max(y1, t.start().y + len);
            }
        }
    }
    if (t.isSelected()) {
        const SvBounds &b = t.boundingBox();
        x0 = std::min({x0, b.topLeft.x, b.bottomRight.x});
        x1 = std::max({x1, b.topLeft.x, b.bottomRight.x});
        y0 = std::min({y0, b.topLeft.y, b.bottomRight.y});
        y1 = std::max({y1, b.topLeft.y, b.bottomRight.y});
        // The frame of a selected free line is at least g long and g to each side, whatever the
        // length of the line.
        reach = std::max(reach, std::max(t.length(), g) + g);
    }
    const float z = circle ? t.circle().center.z : t.start().z;
    return offScreen(x0 - reach, y0 - reach, x1 + reach, y1 + reach, z);
}

// The counterpart of trajectOffScreen for curves: gathers the extent of everything drawn in
// unturned coordinates, then widens it for the turn. It must stay at least as large as what
// drawCurves emits.
bool SvGLScore::curveOffScreen(const SvCurve &curve, const SvCurveVertices::Strip *strip, bool editing) const
{
    // Curves being edited are drawn in any case; their squares and their unturned display are not
    // measured here.
    if (editing || curve.isEdited())
        return false;
    // Everything a curve draws, in its unturned coordinates: the strip, the
    // points, the value rectangles and lines, the box; turned about the
    // centre it stays within the circle through the farthest corner.
    const SvPoint p = curve.position();
    const SvPoint c = curve.center();
    const float m = curve.realMin();
    const float r = std::fabs(curve.realMax() - m);
    const float k = curve.scale();
    const float h = curve.halfWidth();
    float x0 = std::min(p.x, c.x - h), x1 = std::max(p.x + 2.0f * h, c.x + h);
    float y0 = std::min(p.y - std::fabs(r * k), c.y), y1 = std::max(p.y + std::fabs(r * k), c.y);
    // The extent of the vertices is read only when there are some.
    if (strip && !strip->vertices.empty()) {
        x0 = std::min(x0, strip->minX);
        x1 = std::max(x1, strip->maxX);
        y0 = std::min(y0, strip->minY);
        y1 = std::max(y1, strip->maxY);
    }
    if (strip) {
        // The strip already carries the extent of the control points, which spares a walk over all
        // of them for each curve and frame.
        if (strip->hasPoints) {
            x0 = std::min(x0, strip->pointsMinX);
            x1 = std::max(x1, strip->pointsMaxX);
            y0 = std::min(y0, strip->pointsMinY);
            y1 = std::max(y1, strip->pointsMaxY);
        }
    } else {
        for (const SvPoint &pt : curve.points()) {
            const float x = p.x + pt.x;
            const float y = (pt.y - m - r / 2.0f) * k + p.y;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    const SvBounds &b = curve.boundingBox();
    x0 = std::min({x0, b.topLeft.x, b.bottomRight.x});
    x1 = std::max({x1, b.topLeft.x, b.bottomRight.x});
    y0 = std::min({y0, b.topLeft.y, b.bottomRight.y});
    y1 = std::max({y1, b.topLeft.y, b.bottomRight.y});
    const float g = m_camera.glyphSize();
    // Distance from the centre to the farthest corner: a corner 3 across and 4 up gives 5. The
    // last three terms cover the circle of half width and the sides of the turned selection frame.
    float reach = std::max({std::hypot(x0 - c.x, y0 - c.y), std::hypot(x1 - c.x, y0 - c.y),
                            std::hypot(x0 - c.x, y1 - c.y), std::hypot(x1 - c.x, y1 - c.y),
                            std::fabs(h), std::max(curve.width(), g), std::max(r * k, g)});
    // An unturned curve is tested with its plain box, which is tighter than the circle and lets
    // more curves be skipped. The box is widened to hold the circle of half width, and g leaves
    // room for the centre cross.
    if (curve.angle() == 0.0f) {
        const float ch = std::fabs(h);
        return offScreen(std::min(x0, c.x - ch) - g, std::min(y0, c.y - ch) - g, std::max(x1, c.x + ch) + g,
                         std::max(y1, c.y + ch) + g, c.z);
    }
    reach += g;
    return offScreen(c.x - reach, c.y - reach, c.x + reach, c.y + reach, c.z);
}
