#pragma once

#include "features/chat/presentation/cubit/chat_state_port.h"

#include <QList>

namespace vesk::testing {

// The state a part of the chat controller works on, without the controller: what the part was handed
// becomes the state, and every hand-over is kept for the test to read.
class ChatStateHolder final : public ChatStatePort
{
public:
    explicit ChatStateHolder(ChatState initial = {});

    const ChatState &current() const override { return _state; }
    void apply(ChatState next) override;
    // Sets the state as the controller would have it, without counting a hand-over.
    void set(ChatState state) { _state = std::move(state); }

    const QList<ChatState> &applied() const { return _applied; }

private:
    ChatState _state;
    QList<ChatState> _applied;
};

} // namespace vesk::testing
