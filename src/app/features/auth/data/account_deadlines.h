#pragma once

#include <chrono>

namespace vesk {

// Whole-answer deadlines of the account-server requests.
struct AccountDeadlines
{
    std::chrono::milliseconds sessionCheck {6000};
    std::chrono::milliseconds profileLookup {6000};
    std::chrono::milliseconds memberList {4000};
    // Every other operation (sign-in, pairing, profile, supervision): a stalled server must not leave a
    // spinner running for good.
    std::chrono::milliseconds operation {30'000};
};

} // namespace vesk
