/*
 * Holds the host's out-of-line destructor.
 */
#include "SvScoreHost.h"

// Member cleanup is generated here, so owned types must be complete.
SvScoreHost::~SvScoreHost() = default;
