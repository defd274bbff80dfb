/*
 * The call cubit's state: one session entity, compared member by member.
 */
#pragma once

#include "features/call/domain/call_session_entity.h"

namespace vesk {

struct CallState
{
    CallSessionEntity session;

    bool operator==(const CallState &) const = default;
};

} // namespace vesk
