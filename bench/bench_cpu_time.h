#pragma once

#include <ctime>

// CPU time used so far, in ms, by `clock`'s subject (this thread, this process): on a busy machine the
// wall clock also counts the time other processes held the core.
inline double cpuMs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The CPU time this thread has used, in ms.
inline double threadCpuMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}
