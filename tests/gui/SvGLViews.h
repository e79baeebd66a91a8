#pragma once

// The window's view factory as the program's own: real GL views.

#include "SvGLScore.h"

inline SvScoreViewApi *newGLView(SvViewHost *host, const QString &name, int length, int height,
                                 bool given)
{
    return new SvGLScore(nullptr, host, name, length, height, given);
}
