#pragma once

#include <QtGlobal>
#include <chrono>

namespace vesk {

// Milliseconds on the machine's monotonic clock: lengths of time measured on it do not change when the
// wall clock is set forward or back.
inline qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace vesk
