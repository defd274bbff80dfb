/*
 * Keeps a single message list matched to the chat holder's current conversation. On every state
 * change, follow works out which channel should be shown. When that channel differs from the last
 * one, it deletes the old list and builds a fresh one. The new list hides system messages and
 * shows an empty text that names the conversation.
 */
#include "conversation_timeline.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "timeline/channel_message_list.h"

#include <QVBoxLayout>

namespace vesk {

ConversationTimeline::ConversationTimeline(ChatCubit &chat, TimelineServices services, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _services(std::move(services))
{
    setObjectName(QStringLiteral("conversationTimeline"));
    (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    connect(&chat, &CubitBase::changed, this, &ConversationTimeline::follow);
    follow();
}

ChannelMessageList *ConversationTimeline::list() const
{
    return _list;
}

QString ConversationTimeline::emptyText(const ChatState &state)
{
    const std::optional<ChannelEntity> channel = state.currentChannel();
    const bool direct = channel && channel->type == ChannelType::directMessage;
    const QString name = channel ? channel->name : QString();
    // Direct messages get the contact wording; anything else, including no current channel, gets
    // the group wording. For example, a direct channel with an empty name yields "Início da
    // conversa com contato".
    if (direct)
        return QStringLiteral("Início da conversa com ")
            + (name.isEmpty() ? QStringLiteral("contato") : name);
    return QStringLiteral("Início do grupo ") + (name.isEmpty() ? QStringLiteral("grupo") : name);
}

void ConversationTimeline::follow()
{
    const ChatState &state = _chat.state();
    // Nothing is shown when there is no current channel or when the self vault is selected;
    // channelId is then empty.
    const bool shown = state.currentChannel() && !state.isSelfVaultSelected();
    const QString channelId = shown ? state.selectedChannelId : QString();
    // Stops when the channel is unchanged and a list already exists, or when nothing should be
    // shown. If the QPointer went null for the same non-empty channel, the list is rebuilt.
    if (channelId == _channelId && (_list || channelId.isEmpty()))
        return;
    _channelId = channelId;
    // Removes the previous list before any new one is added, so the layout holds at most one. A
    // null pointer here is a no-op delete.
    delete _list;
    if (channelId.isEmpty())
        return;
    ChannelMessageList::Options options;
    options.filter = [](const MessageEntity &message) { return message.type != MessageType::system; };
    options.emptyIcon = QStringLiteral("💬");
    options.emptyText = emptyText(state);
    _list = new ChannelMessageList(_chat, std::move(options), _services, nullptr, this);
    layout()->addWidget(_list);
}

} // namespace vesk
