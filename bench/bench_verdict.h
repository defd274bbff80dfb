#pragma once

#include <cstdio>

// Whether any figure of this run missed its goal.
inline bool &anyGoalMissed()
{
    static bool missed = false;
    return missed;
}

// What a benchmark prints beside a figure: nothing when it meets its goal, "MISSED" when it does not,
// so a run that misses a goal is seen at a glance; the miss is kept for benchStatus().
inline const char *verdict(bool met)
{
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer holds freed blocks in quarantine beside its shadow memory and checks every access:
    // no figure is the program's own, so the run judges only that everything was driven and shown.
    return met ? "" : "  (not judged under the sanitizer)";
#endif
    if (!met)
        anyGoalMissed() = true;
    return met ? "" : "  MISSED";
}

// The status a benchmark ends with once its figures are printed: 1 when any of them missed its goal.
inline int benchStatus()
{
    return anyGoalMissed() ? 1 : 0;
}

// A benchmark whose subject did not run (no paint, no answer, no file) prints why and ends with status
// 1 instead of printing the time of nothing.
inline int notMeasured(const char *bench, const char *why)
{
    std::fprintf(stderr, "%s: NOT MEASURED: %s\n", bench, why);
    return 1;
}
