#pragma once

#include "SvTypes.h"

#include <QMatrix4x4>

#include <cstdint>
#include <functional>
#include <optional>

// The camera of a score view: zoom, pan, rotation, projection and the
// conversion of widget pixels to score units. Plain values, no GL and no
// widget: the view applies what it computes and adds its own side effects
// through the hooks.
//
// Degenerate sizes: a workspace length or height, a viewHeight or a widget
// side of 0 or less counts as 1 in every formula, so every result stays
// finite (the stored values are kept as given).
class SvCamera
{
public:
    static constexpr float startZoom = 0.17f;
    static constexpr int32_t startReferenceWidth = 795;
    static constexpr int32_t startReferenceHeight = 504;
    static constexpr int32_t minCircleSegments = 60;
    static constexpr int32_t maxCircleSegments = 100;
    // The projection spans length / 5: at ratio 1 and this zoom the length
    // fills the widget's width; zoomPercent reads it as 100.
    static constexpr double fullZoom = 0.2;
    static constexpr float minZoom = 1e-12f;
    static constexpr float maxZoom = 1e12f;
    static constexpr float cameraDistance = 10.0f;
    static constexpr float nearPlane = 5.0f;
    static constexpr float farPlane = 200.0f;

    // Called once per applied zoom factor, per pan and per reset, in the
    // order the operations apply them; the view scales its automatic grid
    // step and its mouse point, resets its mouse working values.
    struct Hooks {
        std::function<void(float factor)> zoomed;
        std::function<void(float dx, float dy)> panned;
        std::function<void()> viewReset;
    };

    // Starting values of a view over a workspace of that size.
    explicit SvCamera(int32_t length = 0, int32_t height = 0);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The workspace size changes; viewHeight keeps its value until the next
    // resetToWidget.
    void setWorkspace(int32_t length, int32_t height);
    int32_t length() const { return m_length; }
    int32_t height() const { return m_height; }

    float zoomX() const { return m_zoomX; }
    float zoomY() const { return m_zoomY; }
    float zoomZ() const { return m_zoomZ; }
    float ratioX() const { return m_ratioX; }
    float ratioY() const { return m_ratioY; }
    float panX() const { return m_panX; }
    float panY() const { return m_panY; }
    float panOffsetX() const { return m_panOffsetX; }
    float panOffsetY() const { return m_panOffsetY; }
    float rotationX() const { return m_rotationX; }
    float rotationY() const { return m_rotationY; }
    float rotationXStart() const { return m_rotationXStart; }
    float rotationYStart() const { return m_rotationYStart; }
    bool is3D() const { return m_is3D; }
    float viewHeight() const { return m_viewHeight; }
    int32_t viewportWidth() const { return m_viewportWidth; }
    int32_t viewportHeight() const { return m_viewportHeight; }
    int32_t referenceWidth() const { return m_referenceWidth; }
    int32_t referenceHeight() const { return m_referenceHeight; }
    int32_t circleSegments() const { return m_circleSegments; }
    float degreesPerSegment() const { return m_degreesPerSegment; }
    float glyphSize() const { return m_glyphSize; }

    // floor(zoomX * 100 / 0.2) within the int range.
    int zoomPercent() const;
    // length / (zoomX * 600), the value updateGlyphSize stores.
    float glyphSizeForZoom() const;
    void updateGlyphSize() { m_glyphSize = glyphSizeForZoom(); }

    // Score units per widget pixel along x and y in 2D.
    float unitsPerPixelX() const;
    float unitsPerPixelY() const;

    // Divides the zoom by factor and rescales the circle resolution. A factor
    // that is not finite and positive, or a resulting zoom outside
    // [minZoom, maxZoom] (beyond it glyph sizes and conversions leave the
    // float range), changes nothing (false, no hook).
    bool zoomBy(float factor);
    void panBy(float dx, float dy, bool alsoOffsets);
    void rotateViewX(float degrees);
    void rotateViewY(float degrees);
    void setRotationStart(float x, float y);
    void setRotation(float x, float y);

    float screenToScoreX(float px) const;
    float screenToScoreY(float py) const;
    // Nearest multiple of gridStepHundredths / 100; halfway goes up.
    static float snapToGrid(float value, int32_t gridStepHundredths);

    // The camera's share of the view's operations of the same names.
    void resetViewState();
    // False, and nothing changes, for a rectangle of zero width and zero
    // height, a corner that is not finite, or a zoom zoomBy would refuse.
    bool zoomToRect(SvPoint a, SvPoint b);
    // False, and nothing changes, for a factor zoomBy would refuse.
    bool zoomKeepCenter(float factor);
    void fitWorkspace();
    // The widget's size without touching the ratios (construction).
    void setViewportSize(int width, int height);
    // Viewport and ratios for a resize.
    void resizeViewport(int width, int height);
    void resetToWidget(int width, int height);
    void set3D(bool on) { m_is3D = on; }

    // The projection box (glOrtho in 2D, glFrustum in 3D).
    struct Projection {
        bool perspective = false;
        double left = 0.0;
        double right = 0.0;
        double bottom = 0.0;
        double top = 0.0;
        double nearPlane = SvCamera::nearPlane;
        double farPlane = SvCamera::farPlane;
    };
    Projection projection() const;
    QMatrix4x4 projectionMatrix() const;
    // Translate (pan, -10), rotate x then y, scale by zoom times ratio,
    // translate by minus half the workspace.
    QMatrix4x4 modelViewMatrix() const;

private:
    static bool usableZoom(float zoom);
    // Sizes as every formula uses them.
    double lengthUsed() const;
    double heightUsed() const;
    double viewHeightUsed() const;
    double viewportWidthUsed() const;
    double viewportHeightUsed() const;

    int32_t m_length = 0;
    int32_t m_height = 0;
    float m_zoomX = startZoom;
    float m_zoomY = startZoom;
    float m_zoomZ = startZoom;
    float m_ratioX = 1.0f;
    float m_ratioY = 1.0f;
    float m_panX = 0.0f;
    float m_panY = 0.0f;
    float m_panOffsetX = 0.0f;
    float m_panOffsetY = 0.0f;
    float m_rotationX = 0.0f;
    float m_rotationY = 0.0f;
    float m_rotationXStart = 0.0f;
    float m_rotationYStart = 0.0f;
    bool m_is3D = false;
    float m_viewHeight = 0.0f;
    int32_t m_viewportWidth = startReferenceWidth;
    int32_t m_viewportHeight = startReferenceHeight;
    int32_t m_referenceWidth = startReferenceWidth;
    int32_t m_referenceHeight = startReferenceHeight;
    int32_t m_circleSegments = minCircleSegments;
    float m_degreesPerSegment = 6.0f;
    float m_glyphSize = 0.0f;
    Hooks m_hooks;
};
