/*
 * Reads the monotonic clock in nanoseconds and reports whole milliseconds since start(), which has
 * to run before elapsed() or sleepUntil().
 */
#include "SvStepClock.h"

#include <cerrno>
#include <ctime>

namespace {

int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

SvStepClock::~SvStepClock() = default;

void SvStepClock::start()
{
    m_startNs = monotonicNs();
}

int64_t SvStepClock::elapsed()
{
    return (monotonicNs() - m_startNs) / 1000000;
}

void SvStepClock::sleepUntil(int64_t reading)
{
    const int64_t due = m_startNs + reading * 1000000;
    const timespec deadline{time_t(due / 1000000000), long(due % 1000000000)};
    // A signal ends the sleep early with EINTR; the deadline is absolute, so repeating the call
    // adds no time.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
        ;
}
