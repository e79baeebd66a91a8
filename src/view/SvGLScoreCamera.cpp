/*
 * Passes zooms, pans, rotations and the 2D/3D switch to m_camera and then brings the view's own
 * state in line. Zooming to a rectangle or about the centre and fitting the workspace share one
 * order: camera first, then the projection flag, then the boxes that depend on glyph size. The GL
 * callbacks set the drawing state and give the camera the real widget size.
 */
#include "SvGLScore.h"

#include "SvEditLock.h"
#include "SvScheduler.h"
#include "SvScore.h"
#include "SvTraject.h"
#include "SvTrigger.h"
#include "SvViewHost.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

void SvGLScore::cameraZoomed(float factor)
{
    // A fixed grid step stays as it is. With an automatic one, factor 0.5 turns a step of 8 into
    // 4, as it turns a mouse point of (10, 6) into (5, 3).
    if (m_autoGridStep)
        m_gridStep *= factor;
    m_ix.mousePoint.x *= factor;
    m_ix.mousePoint.y *= factor;
    setTitle();
}

void SvGLScore::cameraPanned(float dx, float dy)
{
    m_ix.mousePoint.x -= dx;
    m_ix.mousePoint.y -= dy;
}

void SvGLScore::cameraViewReset()
{
    m_ix.pickPointX = m_ix.pickPointY = 0.0f;
    m_ix.dragLastX = m_ix.dragLastY = 0.0f;
    m_ix.moveOffsetX = m_ix.moveOffsetY = 0.0f;
    m_ix.cursorDragDistance = 0.0f;
    m_ix.hoverWidgetX = m_ix.hoverWidgetY = 0;
    m_ix.currentMouse.x = m_ix.currentMouse.y = 0.0f;
    m_ix.pressPoint.x = m_ix.pressPoint.y = 0.0f;
    m_ix.pickedCurvePoint = -1;
    if (m_autoGridStep)
        m_gridStep = float(m_camera.length()) / 10.0f;
}

void SvGLScore::setupProjection()
{
    // Sets a flag and issues no GL call, so no current context is needed here.
    m_projectionDirty = true;
}

void SvGLScore::zoomBy(float factor)
{
    m_camera.zoomBy(factor);
}

void SvGLScore::panBy(float dx, float dy, bool alsoOffsets)
{
    m_camera.panBy(dx, dy, alsoOffsets);
}

void SvGLScore::rotateViewX(float degrees)
{
    m_camera.rotateViewX(degrees);
}

void SvGLScore::rotateViewY(float degrees)
{
    m_camera.rotateViewY(degrees);
}

float SvGLScore::snapToGrid(float value) const
{
    return SvCamera::snapToGrid(value, m_gridStepHundredths);
}

void SvGLScore::applyObjectGeometry()
{
    // Refreshed before it is read, or the boxes below would be built for the previous glyph size.
    m_camera.updateGlyphSize();
    const float glyph = m_camera.glyphSize();
    SvEditLock lock(*m_scheduler);
    for (int32_t id : m_score->triggerIDs()) {
        if (SvTrigger *trigger = m_score->trigger(id))
            trigger->updateBounds(trigger->position(), glyph);
    }
    for (int32_t id : m_score->trajectIDs()) {
        SvTraject *traject = m_score->traject(id);
        // Circles are left out because their box depends on the radius, not on the glyph size.
        if (traject && traject->shapeType() == LineShape)
            traject->updateBounds(traject->position(), glyph);
    }
}

void SvGLScore::resetViewState(bool reapplyGeometry)
{
    m_camera.resetViewState();
    if (reapplyGeometry)
        applyObjectGeometry();
}

void SvGLScore::zoomToRect(SvPoint a, SvPoint b)
{
    if (!m_camera.zoomToRect(a, b))
        return;
    setupProjection();
    applyObjectGeometry();
}

void SvGLScore::zoomKeepCenter(float factor)
{
    // The button test comes first, so during a drag the camera is not even asked to zoom.
    if (m_ix.buttonDown || !m_camera.zoomKeepCenter(factor))
        return;
    setupProjection();
    applyObjectGeometry();
}

void SvGLScore::fitWorkspace()
{
    // Until the first resize the fit works with a default size, so it is noted here and resizeGL
    // repeats it.
    if (!m_resizedOnce)
        m_refitAtFirstResize = true;
    m_camera.fitWorkspace();
    setupProjection();
    applyObjectGeometry();
}

void SvGLScore::resetViewToWidget()
{
    m_camera.resetToWidget(frameSize().width(), frameSize().height());
    setupProjection();
    fitWorkspace();
}

void SvGLScore::resetViewFor2D3D()
{
    // Both edit modes, a drawing and a line placement end here, as a double
    // click ends them; the next click must not add to them.
    leaveEditModes();
    endCurveDrawing();
    m_ix.lineEndDrag = false;
    m_camera.resetViewState();
    m_ix.selected = nullptr;
    m_camera.setRotation(0.0f, 0.0f);
    m_ix.measuring = false;
    m_ix.measureStartPending = true;
    m_ix.drawnCurveClicks = 1;
    applyObjectGeometry();
    setTitle();
}

void SvGLScore::toggle2D3D()
{
    m_camera.set3D(!m_camera.is3D());
    m_ix.selected = nullptr;
    setupProjection();
    resetViewFor2D3D();
    // Stored after the reset, so the saved state belongs to the new mode.
    storeViewState();
    updateViewMenus();
}

void SvGLScore::setAntialiasing(bool on)
{
    m_antialiasingWanted = on;
    m_antialiasingSet = true;
    update();
}

void SvGLScore::applyAntialiasing()
{
    setAntialiasing(m_mainWindow->antialiasing());
}

void SvGLScore::initializeGL()
{
    QOpenGLFunctions *gl = context()->functions();
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glLineWidth(1.5f);
    gl->glEnable(GL_BLEND);
    // Additive blending: overlapping strokes brighten each other over the black background,
    // whatever their drawing order.
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // A choice made before the first show stands.
    if (!m_antialiasingSet)
        m_antialiasingWanted = m_antialiasingAtInit;
    m_projectionDirty = true;
}

void SvGLScore::resizeGL(int width, int height)
{
    m_camera.resizeViewport(width, height);
    setupProjection();
    if (!m_resizedOnce) {
        // Set before fitWorkspace runs, which would otherwise request a refit again.
        m_resizedOnce = true;
        // The size at construction was a default: fit again to the real one.
        if (m_refitAtFirstResize)
            fitWorkspace();
    }
}
