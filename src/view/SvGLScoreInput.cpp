#include "SvGLScore.h"

// Mouse, keys, the context menu and its Select menus, and saving. The
// handlers only pass events on until working in the view lands.

void SvGLScore::mousePressEvent(QMouseEvent *event)
{
    QOpenGLWidget::mousePressEvent(event);
}

void SvGLScore::mouseReleaseEvent(QMouseEvent *event)
{
    QOpenGLWidget::mouseReleaseEvent(event);
}

void SvGLScore::mouseDoubleClickEvent(QMouseEvent *event)
{
    QOpenGLWidget::mouseDoubleClickEvent(event);
}

void SvGLScore::mouseMoveEvent(QMouseEvent *event)
{
    QOpenGLWidget::mouseMoveEvent(event);
}

void SvGLScore::keyPressEvent(QKeyEvent *event)
{
    QOpenGLWidget::keyPressEvent(event);
}

void SvGLScore::keyReleaseEvent(QKeyEvent *event)
{
    QOpenGLWidget::keyReleaseEvent(event);
}

void SvGLScore::contextMenuEvent(QContextMenuEvent *event)
{
    QOpenGLWidget::contextMenuEvent(event);
}

void SvGLScore::selectTraject(QAction *)
{
}

void SvGLScore::selectCursor(QAction *)
{
}

void SvGLScore::selectCurve(QAction *)
{
}

void SvGLScore::selectTrigger(QAction *)
{
}

// Nothing is written yet: false tells the shell nothing was saved.
bool SvGLScore::save()
{
    return false;
}

bool SvGLScore::saveAs()
{
    return false;
}
