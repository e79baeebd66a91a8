/*
 * Construction blocks until the scheduler's mutex is free; destruction releases it.
 */
#include "SvEditLock.h"

#include "SvScheduler.h"

SvEditLock::SvEditLock(SvScheduler &scheduler)
    : m_lock(scheduler.m_mutex)
{
}
