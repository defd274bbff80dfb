#pragma once

#include <chrono>

namespace vesk {

// Whole-answer deadlines of the account-server requests that have one.
struct AccountDeadlines
{
    std::chrono::milliseconds sessionCheck {6000};
    std::chrono::milliseconds profileLookup {6000};
    std::chrono::milliseconds memberList {4000};
};

} // namespace vesk
