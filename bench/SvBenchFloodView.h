#pragma once

#include "SvGLScore.h"
#include "SvScheduler.h"
#include "SvScore.h"

// A view as the OSC benchmarks drive it: output on (inside the private
// namespace), input on a free port, playback reset, shown at the size of the
// measurements and refreshing.
inline void showFloodedView(SvGLScore &view)
{
    SvEnv env = view.score()->env();
    env.inPort = 0;
    env.oscOutMode = true;
    view.score()->setEnv(env);
    view.scheduler()->setOSCoutMode(true);
    view.loadStatsAndBounds();
    view.resetPlayback();
    view.resize(795, 504);
    view.show();
    view.startRefreshTimer();
    view.setOSCinListening(true);
}
