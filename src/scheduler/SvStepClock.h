#pragma once

#include <cstdint>

// The clock a run measures its steps with: whole milliseconds of the
// monotonic clock, counted from start(). Used on the playback thread only;
// tests put in a clock of their own to choose every reading.
class SvStepClock
{
public:
    virtual ~SvStepClock();

    virtual void start();
    // Milliseconds since start().
    virtual int64_t elapsed();
    // Sleeps until elapsed() reads at least the given value. The deadline is
    // absolute, so a late wake-up or the part of a millisecond already gone
    // when the step's work ended does not lengthen the step.
    virtual void sleepUntil(int64_t reading);

private:
    int64_t m_startNs = 0;
};
