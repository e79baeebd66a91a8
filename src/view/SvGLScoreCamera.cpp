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
    if (m_autoGridStep)
        m_gridStep *= factor;
    m_mousePoint.x *= factor;
    m_mousePoint.y *= factor;
    setTitle();
}

void SvGLScore::cameraPanned(float dx, float dy)
{
    m_mousePoint.x -= dx;
    m_mousePoint.y -= dy;
}

void SvGLScore::cameraViewReset()
{
    m_pickPointX = m_pickPointY = 0.0f;
    m_dragLastX = m_dragLastY = 0.0f;
    m_moveOffsetX = m_moveOffsetY = 0.0f;
    m_cursorDragDistance = 0.0f;
    m_hoverWidgetX = m_hoverWidgetY = 0;
    m_currentMouse.x = m_currentMouse.y = 0.0f;
    m_pressPoint.x = m_pressPoint.y = 0.0f;
    m_pickedCurvePoint = -1;
    if (m_autoGridStep)
        m_gridStep = float(m_camera.length()) / 10.0f;
}

void SvGLScore::setupProjection()
{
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
    m_camera.updateGlyphSize();
    const float glyph = m_camera.glyphSize();
    SvEditLock lock(*m_scheduler);
    for (int32_t id : m_score->triggerIDs()) {
        if (SvTrigger *trigger = m_score->trigger(id))
            trigger->updateBounds(trigger->position(), glyph);
    }
    for (int32_t id : m_score->trajectIDs()) {
        SvTraject *traject = m_score->traject(id);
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
    if (m_buttonDown || !m_camera.zoomKeepCenter(factor))
        return;
    setupProjection();
    applyObjectGeometry();
}

void SvGLScore::fitWorkspace()
{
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
    m_curveEditMode = false;
    m_lineEditMode = false;
    m_camera.resetViewState();
    m_selected = nullptr;
    m_camera.setRotation(0.0f, 0.0f);
    m_measuring = false;
    m_measureStartPending = true;
    m_drawnCurveClicks = 1;
    applyObjectGeometry();
    setTitle();
}

void SvGLScore::toggle2D3D()
{
    m_camera.set3D(!m_camera.is3D());
    m_selected = nullptr;
    setupProjection();
    resetViewFor2D3D();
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
        m_resizedOnce = true;
        // The size at construction was a default: fit again to the real one.
        if (m_refitAtFirstResize)
            fitWorkspace();
    }
}
