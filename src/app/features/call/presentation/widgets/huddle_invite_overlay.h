#pragma once

#include "call_card_layer.h"

#include <optional>

namespace vesk {

class ChatCubit;

// The full-window card of a pending huddle invitation: who calls, to which channel, "Recusar" and
// "Entrar". It follows only the inviter's id, so a name change alone keeps what is shown.
class HuddleInviteOverlay : public CallCardLayer
{
    Q_OBJECT

public:
    explicit HuddleInviteOverlay(ChatCubit &chat, QWidget *parent = nullptr);

private:
    void refresh();

    ChatCubit &_chat;
    std::optional<QString> _shownInviter;
    bool _refreshed = false;
};

} // namespace vesk
