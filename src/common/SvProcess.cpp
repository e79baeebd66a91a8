#include "SvProcess.h"

#include <csignal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace SvProcess {

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void holdAllocatorThresholds()
{
#if defined(__GLIBC__)
    // Setting either stops glibc from raising both; these are its defaults.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace SvProcess
