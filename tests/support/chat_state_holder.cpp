/*
 * Keeps each state passed to apply, in order, and makes the latest one current.
 */
#include "chat_state_holder.h"

namespace vesk::testing {

ChatStateHolder::ChatStateHolder(ChatState initial)
    : _state(std::move(initial))
{ }

void ChatStateHolder::apply(ChatState next)
{
    // Appended before the move below; in the other order the list would get an emptied state.
    _applied.append(next);
    _state = std::move(next);
}

} // namespace vesk::testing
