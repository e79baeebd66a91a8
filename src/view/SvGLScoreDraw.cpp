#include "SvGLScore.h"

void SvGLScore::paintGL()
{
}

void SvGLScore::drawFrame(SvDrawSink &)
{
}
