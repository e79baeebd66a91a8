#include "SvGLScore.h"

// Creation, paste and removal of objects. Stand-ins until object creation,
// the editing commands and the clipboard land: nothing is created or removed.

void SvGLScore::removeObject(SvObject *)
{
}

void SvGLScore::removeSelected()
{
}

void SvGLScore::addTrigger(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &, SvColor,
                           const QString &, int32_t, int32_t)
{
}

void SvGLScore::addTraject(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &, SvColor,
                           int, int, float)
{
}

void SvGLScore::addRandomCurve(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &,
                               SvColor, SvColor, int32_t, float, float, int32_t, float, float,
                               float, int32_t, const QString &, int32_t)
{
}

void SvGLScore::beginDrawnCurve(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &,
                                SvColor, SvColor, float, float, float, int32_t, const QString &,
                                int32_t)
{
}

void SvGLScore::addCursorFromEditor(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &,
                                    SvColor, bool, int32_t, float, float, float, float)
{
}

void SvGLScore::pasteTraject(QAction *)
{
}

void SvGLScore::pasteTrigger(QAction *)
{
}

void SvGLScore::pasteCurve(QAction *)
{
}
