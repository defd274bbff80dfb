#pragma once

#include "chat_state.h"

namespace vesk {

// What a part of the chat controller sees of it: the state now, and the way to hand over the next one.
// The controller publishes what it is handed (nothing when it equals the current state); a part never
// reaches another part or the controller's other members through it.
class ChatStatePort
{
public:
    virtual const ChatState &current() const = 0;
    virtual void apply(ChatState next) = 0;

protected:
    ~ChatStatePort() = default;
};

} // namespace vesk
