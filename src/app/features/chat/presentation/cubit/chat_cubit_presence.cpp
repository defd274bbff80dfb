/*
 * Builds the ChatPresence helper over the cubit's state port with a hook for the chat user id, and
 * forwards presence reads and application to it. onlineUsers and applyOnlinePresence dereference
 * _presence, so initPresence must run first.
 */
#include "chat_cubit.h"
#include "chat_presence.h"

namespace vesk {

void ChatCubit::initPresence()
{
    ChatStatePort &port = *this;
    _presence = std::make_unique<ChatPresence>(
        port, ChatPresence::Hooks {.chatUserId = [this] { return chatUserId(); }});
}

const QSet<QString> &ChatCubit::onlineUsers() const
{
    return _presence->onlineUsers();
}

void ChatCubit::applyOnlinePresence()
{
    _presence->apply();
}

} // namespace vesk
