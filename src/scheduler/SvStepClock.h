#pragma once

#include <QElapsedTimer>

#include <cstdint>

// The clock a run measures its steps with: whole milliseconds of one
// monotonic timer, started once when the run starts. Used on the playback
// thread only; tests put in a clock of their own to choose every reading.
class SvStepClock
{
public:
    virtual ~SvStepClock();

    virtual void start() { m_timer.start(); }
    // Milliseconds since start().
    virtual int64_t elapsed() { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};
