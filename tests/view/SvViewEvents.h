/*
 * Turns score coordinates into synthetic Qt mouse and key events and hands them straight to a
 * widget's handlers. The mouse helpers for score points go through pixelOf and then mouse(), while
 * tap goes through key(). Delivery is synchronous, so a test can check the view as soon as a
 * helper returns.
 */
#pragma once

// Events and pixel positions for the view tests: positions come from the
// view's own conversion, inverted, so no test depends on the camera's
// numbers.

#include "SvGLScore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace SvViewEvents {

// Widget pixels of a score point (the conversion is affine on each axis).
inline QPointF pixelOf(const SvGLScore &view, float x, float y)
{
    // Two samples fix each axis. If pixel 0 shows x = -2 and pixel 100 shows x = 3, then ax is 5
    // and x = 8 lies at (8 + 2) / 5 * 100 = 200. A y axis that runs upwards only makes ay
    // negative. The view needs a size first, as ax and ay must not be 0.
    const double x0 = view.screenToScoreX(0.0f);
    const double ax = view.screenToScoreX(100.0f) - x0;
    const double y0 = view.screenToScoreY(0.0f);
    const double ay = view.screenToScoreY(100.0f) - y0;
    return QPointF((double(x) - x0) / ax * 100.0, (double(y) - y0) / ay * 100.0);
}

inline void mouse(QWidget &view, QEvent::Type type, QPointF pos,
                  Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(type, pos, view.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

inline void hover(SvGLScore &view, float x, float y)
{
    mouse(view, QEvent::MouseMove, pixelOf(view, x, y));
}

inline void press(SvGLScore &view, float x, float y, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(view, QEvent::MouseButtonPress, pixelOf(view, x, y), button, button);
}

inline void drag(SvGLScore &view, float x, float y, Qt::MouseButton button = Qt::LeftButton)
{
    // Qt reports a move with no causing button; the held one appears only in the button state.
    mouse(view, QEvent::MouseMove, pixelOf(view, x, y), Qt::NoButton, button);
}

inline void release(SvGLScore &view, float x, float y, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(view, QEvent::MouseButtonRelease, pixelOf(view, x, y), button, Qt::NoButton);
}

inline void click(SvGLScore &view, float x, float y, Qt::MouseButton button = Qt::LeftButton)
{
    // Each half converts the point anew, so the release still hits (x, y) if the press moved the
    // camera.
    press(view, x, y, button);
    release(view, x, y, button);
}

inline void key(QWidget &view, QEvent::Type type, int k, bool autoRepeat = false,
                quint32 scanCode = 0)
{
    QKeyEvent event(type, k, Qt::NoModifier, scanCode, 0, 0, QString(), autoRepeat);
    QApplication::sendEvent(&view, &event);
}

inline void tap(QWidget &view, int k)
{
    key(view, QEvent::KeyPress, k);
    key(view, QEvent::KeyRelease, k);
}

} // namespace SvViewEvents
