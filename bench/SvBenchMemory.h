#pragma once

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

// The process's resident set in KiB, -1 where it cannot be read.
inline long residentKiB()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    long size = 0;
    long resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Bytes the allocator has handed out and not had back, over every arena, in
// KiB: what the program really holds, without the allocator's free slack.
inline long heapInUseKiB()
{
    const struct mallinfo2 info = ::mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}
