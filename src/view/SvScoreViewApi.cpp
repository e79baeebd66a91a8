/*
 * Holds the default stop sequence: cursors are placed only once playback has ended.
 */
#include "SvScoreViewApi.h"

#include "SvScheduler.h"

SvScoreViewApi::~SvScoreViewApi() = default;

void SvScoreViewApi::stopPlaybackAndWait()
{
    scheduler()->stopAndWait();
    placeCursors();
}
