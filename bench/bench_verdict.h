#pragma once

// What a benchmark prints beside a figure: nothing when it meets its goal, "MISSED" when it does not,
// so a run that misses a goal is seen at a glance.
inline const char *verdict(bool met)
{
    return met ? "" : "  MISSED";
}
