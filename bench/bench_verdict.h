#pragma once

#include <cstdio>

// What a benchmark prints beside a figure: nothing when it meets its goal, "MISSED" when it does not,
// so a run that misses a goal is seen at a glance.
inline const char *verdict(bool met)
{
    return met ? "" : "  MISSED";
}

// A benchmark whose subject did not run (no paint, no answer, no file) prints why and ends with status
// 1 instead of printing the time of nothing.
inline int notMeasured(const char *bench, const char *why)
{
    std::fprintf(stderr, "%s: NOT MEASURED: %s\n", bench, why);
    return 1;
}
