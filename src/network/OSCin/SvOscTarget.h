#pragma once

// The score view as the OSC command listener reaches it. The view implements
// it; the commands are added with the remote control. GUI thread only.
class SvOscTarget
{
public:
    virtual ~SvOscTarget();
};
