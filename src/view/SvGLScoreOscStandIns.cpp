#include "SvGLScore.h"

// Stand-ins until working in the view lands with the three OSC creators:
// nothing is created.

void SvGLScore::oscNewTrigger(float, float, float, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t)
{
}

void SvGLScore::oscNewCircle(float, float, float, float, int32_t, int32_t, int32_t, int32_t,
                             int32_t)
{
}

void SvGLScore::oscNewLine(float, float, float, float, float, float, int32_t, int32_t, int32_t,
                           int32_t, int32_t)
{
}
