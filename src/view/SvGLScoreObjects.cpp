#include "SvGLScore.h"

// Creation, paste and removal of objects. Stand-ins until object creation,
// the editing commands and the clipboard land: nothing is created or removed.

void SvGLScore::addTrigger(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &, SvColor,
                           const QString &, int32_t, int32_t)
{
}

void SvGLScore::addTraject(SvPoint, int32_t, int32_t, int32_t, int32_t, const QString &, SvColor,
                           int, int, float)
{
}

void SvGLScore::pasteTrigger(QAction *)
{
}

