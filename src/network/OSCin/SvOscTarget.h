#pragma once

#include <cstdint>

// The score view as the OSC command listener reaches it. The view implements
// it; the commands are added with the remote control. GUI thread only.
class SvOscTarget
{
public:
    virtual ~SvOscTarget();

    // Creation commands, arguments in message order. A float that is not
    // finite creates nothing.
    virtual void oscNewTrigger(float x, float y, float z, int32_t customID, int32_t groupID,
                               int32_t value, int32_t red, int32_t green, int32_t blue) = 0;
    virtual void oscNewCircle(float x, float y, float z, float radius, int32_t customID,
                              int32_t groupID, int32_t red, int32_t green, int32_t blue) = 0;
    virtual void oscNewLine(float x1, float y1, float z1, float x2, float y2, float z2,
                            int32_t customID, int32_t groupID, int32_t red, int32_t green,
                            int32_t blue) = 0;
};
