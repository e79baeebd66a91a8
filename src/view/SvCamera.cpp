/*
 * Turns zoom, pan, rotation and widget size into the projection and model-view matrices, and runs
 * the same 2D mapping backwards to convert pixels to score units. The larger view operations are
 * built from resetViewState, zoomBy and panBy, which report through the hooks after changing the
 * state. The glyph size is cached, so whatever changes the zoom or the workspace length must be
 * followed by updateGlyphSize; zoomBy, resetViewState and resetToWidget leave that to their
 * caller.
 */
#include "SvCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Replaces only 0, negatives and NaN by 1; a fraction such as 0.5 passes unchanged.
double atLeastOne(double value)
{
    return value > 0.0 ? value : 1.0;
}

} // namespace

SvCamera::SvCamera(int32_t length, int32_t height)
    : m_length(length)
    , m_height(height)
    , m_viewHeight(float(double(length) * startReferenceHeight / startReferenceWidth))
{
    updateGlyphSize();
}

void SvCamera::setWorkspace(int32_t length, int32_t height)
{
    m_length = length;
    m_height = height;
}

double SvCamera::lengthUsed() const
{
    return atLeastOne(m_length);
}

double SvCamera::heightUsed() const
{
    return atLeastOne(m_height);
}

double SvCamera::viewHeightUsed() const
{
    // Also takes NaN to 1.
    return m_viewHeight > 0.0f ? double(m_viewHeight) : 1.0;
}

double SvCamera::viewportWidthUsed() const
{
    return atLeastOne(m_viewportWidth);
}

double SvCamera::viewportHeightUsed() const
{
    return atLeastOne(m_viewportHeight);
}

int SvCamera::zoomPercent() const
{
    // The starting zoom 0.17 reads as 85. Very large zooms exceed the int range, so the clamp has
    // to come before the conversion.
    const double percent = std::floor(double(m_zoomX) * 100.0 / fullZoom);
    return int(std::clamp(percent, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

float SvCamera::glyphSizeForZoom() const
{
    // Shrinks as the zoom grows, so a glyph keeps its size on screen: at ratio 1 it is 1/120 of
    // the view's width. Length 795 at zoom 0.17 gives about 7.8.
    return float(lengthUsed() / (double(m_zoomX) * 600.0));
}

float SvCamera::unitsPerPixelX() const
{
    // Half the visible length divided by half the widget's pixels: 795 units at zoom 0.17 and
    // ratio 1 on 795 pixels give about 1.18.
    return float(lengthUsed() / (10.0 * m_zoomX * m_ratioX) / (viewportWidthUsed() / 2.0));
}

float SvCamera::unitsPerPixelY() const
{
    return float(viewHeightUsed() / (10.0 * m_zoomY * m_ratioY) / (viewportHeightUsed() / 2.0));
}

bool SvCamera::usableZoom(float zoom)
{
    return std::isfinite(zoom) && zoom >= minZoom && zoom <= maxZoom;
}

// A factor above 1 zooms out. All three axes are checked before one is stored, so a refusal cannot
// leave them out of step.
bool SvCamera::zoomBy(float factor)
{
    if (!std::isfinite(factor) || factor <= 0.0f)
        return false;
    const float zoomX = m_zoomX / factor;
    const float zoomY = m_zoomY / factor;
    const float zoomZ = m_zoomZ / factor;
    if (!usableZoom(zoomX) || !usableZoom(zoomY) || !usableZoom(zoomZ))
        return false;
    m_zoomX = zoomX;
    m_zoomY = zoomY;
    m_zoomZ = zoomZ;
    // Clamped before the conversion: a huge quotient never reaches int.
    const double segments = std::clamp(std::trunc(double(m_circleSegments) / double(factor)),
                                       double(minCircleSegments), double(maxCircleSegments));
    // From 60 segments, factor 0.75 gives 80 segments of 4.5 degrees. Because of the clamp,
    // zooming in and back out need not restore the earlier count.
    m_circleSegments = int32_t(segments);
    m_degreesPerSegment = 360.0f / float(m_circleSegments);
    if (m_hooks.zoomed)
        m_hooks.zoomed(factor);
    return true;
}

void SvCamera::panBy(float dx, float dy, bool alsoOffsets)
{
    // m_panX and m_panY move the drawing, while the offsets feed the pixel conversion. Both are in
    // projection units, applied after the zoom, not in score units.
    m_panX += dx;
    m_panY += dy;
    if (alsoOffsets) {
        m_panOffsetX += dx;
        m_panOffsetY += dy;
    }
    if (m_hooks.panned)
        m_hooks.panned(dx, dy);
}

void SvCamera::rotateViewX(float degrees)
{
    float r = m_rotationX + degrees;
    // Only an exact full turn folds to 0: 350 + 10 gives 0, but 350 + 20 stays 370.
    if (r == 360.0f || r == -360.0f)
        r = 0.0f;
    m_rotationX = r;
    m_rotationXStart = r;
}

void SvCamera::rotateViewY(float degrees)
{
    float r = m_rotationY + degrees;
    if (r == 360.0f || r == -360.0f)
        r = 0.0f;
    m_rotationY = r;
    m_rotationYStart = r;
}

void SvCamera::setRotationStart(float x, float y)
{
    m_rotationXStart = x;
    m_rotationYStart = y;
}

void SvCamera::setRotation(float x, float y)
{
    m_rotationX = x;
    m_rotationY = y;
}

// Undoes modelViewMatrix and the 2D projection, ignoring rotation: pixel to projection units,
// minus the pan offset, divided by the scale, then back from the workspace's middle.
float SvCamera::screenToScoreX(float px) const
{
    const double scale = double(m_zoomX) * m_ratioX;
    const double half = viewportWidthUsed() / 2.0;
    return float(lengthUsed() / (10.0 * scale) * (double(px) - half) / half
                 - double(m_panOffsetX) / scale + double(m_length) / 2.0);
}

float SvCamera::screenToScoreY(float py) const
{
    const double scale = double(m_zoomY) * m_ratioY;
    const double half = viewportHeightUsed() / 2.0;
    // Widget y grows downwards and score y upwards, hence half - py.
    return float(viewHeightUsed() / (10.0 * scale) * (half - double(py)) / half
                 - double(m_panOffsetY) / scale + double(m_height) / 2.0);
}

float SvCamera::snapToGrid(float value, int32_t gridStepHundredths)
{
    // Steps below 1 count as 1, which also avoids dividing by zero. With 25 the step is 0.25: 0.3
    // goes to 0.25 and 0.375 to 0.5.
    const double step = double(std::max<int32_t>(gridStepHundredths, 1)) / 100.0;
    return float(std::floor(double(value) / step + 0.5) * step);
}

// Rotation, ratios, circle segments and glyph size keep their values.
void SvCamera::resetViewState()
{
    m_panX = m_panY = 0.0f;
    m_panOffsetX = m_panOffsetY = 0.0f;
    m_zoomX = m_zoomY = m_zoomZ = startZoom;
    if (m_hooks.viewReset)
        m_hooks.viewReset();
}

bool SvCamera::zoomToRect(SvPoint a, SvPoint b)
{
    const double cx = (double(a.x) + double(b.x)) / 2.0;
    const double cy = (double(a.y) + double(b.y)) / 2.0;
    const double w = std::fabs(double(b.x) - double(a.x));
    const double h = std::fabs(double(b.y) - double(a.y));
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(w) || !std::isfinite(h))
        return false;
    if (!(w > 0.0) && !(h > 0.0))
        return false;
    // The factor as the zoom will be after the reset. h == 0 gives an
    // infinite quotient: the width decides.
    const float factor = float((w / h > viewportWidthUsed() / viewportHeightUsed())
                                   ? 5.0 * startZoom * m_ratioX * w / lengthUsed()
                                   : 5.0 * startZoom * m_ratioY * h / viewHeightUsed());
    // Checked against startZoom, the zoom in force after the reset, so a refusal comes before
    // anything has changed.
    if (!std::isfinite(factor) || factor <= 0.0f || !usableZoom(startZoom / factor))
        return false;
    resetViewState();
    zoomBy(factor);
    // Has to follow zoomBy, since the pan is scaled by the new zoom. With length 795, ratio 1 and
    // a rectangle 159 wide that decides the factor, the zoom becomes 1, and cx = 500 pans by
    // -102.5.
    panBy(float(-(cx - double(m_length) / 2.0) * m_zoomX * m_ratioX),
          float(-(cy - double(m_height) / 2.0) * m_zoomY * m_ratioY), true);
    updateGlyphSize();
    return true;
}

bool SvCamera::zoomKeepCenter(float factor)
{
    if (!std::isfinite(factor) || factor <= 0.0f || !usableZoom(m_zoomX / factor))
        return false;
    // Takes the offsets in score units, before the reset clears them, so the same score point
    // stays centred at the new zoom.
    const float sx = float(double(m_panOffsetX) / (double(m_zoomX) * m_ratioX));
    const float sy = float(double(m_panOffsetY) / (double(m_zoomY) * m_ratioY));
    const float z0 = m_zoomX;
    resetViewState();
    // The reset has set the zoom to startZoom, so the factor is corrected for it: from 0.34 with
    // factor 2 this divides 0.17 by 1. The zoomed hook receives this corrected factor.
    zoomBy(factor * m_zoomX / z0);
    panBy(m_zoomX * m_ratioX * sx, m_zoomY * m_ratioY * sy, true);
    updateGlyphSize();
    return true;
}

void SvCamera::fitWorkspace()
{
    m_rotationX = 0.0f;
    m_rotationY = 0.0f;
    resetViewState();
    // The side that is relatively larger decides. For the width, the division leaves a zoom of 1 /
    // (5 * ratioX), or 0.2 at ratio 1, where the length exactly fills the view.
    if (lengthUsed() / heightUsed() > viewportWidthUsed() / viewportHeightUsed())
        zoomBy(m_zoomX * m_ratioX * 5.0f);
    else
        zoomBy(float(double(m_zoomX) * m_ratioY * heightUsed() * 5.0 / viewHeightUsed()));
    // Zooms out a little further to leave a margin around the workspace.
    zoomBy(1.05f);
    updateGlyphSize();
}

void SvCamera::setViewportSize(int width, int height)
{
    m_viewportWidth = width;
    m_viewportHeight = height;
}

void SvCamera::resizeViewport(int width, int height)
{
    m_viewportWidth = width;
    m_viewportHeight = height;
    // Cancels the stretch of the new size: a widget twice its reference width gets ratio 0.5, so
    // the score keeps its size in pixels and more of it shows.
    m_ratioX = float(atLeastOne(m_referenceWidth) / viewportWidthUsed());
    m_ratioY = float(atLeastOne(m_referenceHeight) / viewportHeightUsed());
}

void SvCamera::resetToWidget(int width, int height)
{
    m_zoomX = m_zoomY = m_zoomZ = startZoom;
    m_ratioX = m_ratioY = 1.0f;
    m_referenceWidth = m_viewportWidth = width;
    m_referenceHeight = m_viewportHeight = height;
    // Must come after the viewport is stored. Taking the widget's proportions makes a unit equally
    // long in pixels on both axes.
    m_viewHeight = float(double(m_length) * viewportHeightUsed() / viewportWidthUsed());
}

SvCamera::Projection SvCamera::projection() const
{
    Projection p;
    p.perspective = m_is3D;
    p.left = -lengthUsed() / 10.0;
    p.right = lengthUsed() / 10.0;
    p.bottom = -viewHeightUsed() / 10.0;
    p.top = viewHeightUsed() / 10.0;
    return p;
}

QMatrix4x4 SvCamera::projectionMatrix() const
{
    const Projection p = projection();
    QMatrix4x4 m;
    // The frustum's sides are measured at the near plane, 5 away. The unrotated score lies 10
    // away, where the visible span is twice as wide as in 2D.
    if (p.perspective)
        m.frustum(float(p.left), float(p.right), float(p.bottom), float(p.top),
                  float(p.nearPlane), float(p.farPlane));
    else
        m.ortho(float(p.left), float(p.right), float(p.bottom), float(p.top),
                float(p.nearPlane), float(p.farPlane));
    return m;
}

// Each call applies to a vertex before those written above it, so the workspace is first centred
// on the origin and then scaled and rotated about its middle.
QMatrix4x4 SvCamera::modelViewMatrix() const
{
    QMatrix4x4 m;
    m.translate(m_panX, m_panY, -cameraDistance);
    m.rotate(m_rotationX, 1.0f, 0.0f, 0.0f);
    m.rotate(m_rotationY, 0.0f, 1.0f, 0.0f);
    m.scale(m_zoomX * m_ratioX, m_zoomY * m_ratioY, m_zoomZ);
    m.translate(float(-double(m_length) / 2.0), float(-double(m_height) / 2.0), 0.0f);
    return m;
}
