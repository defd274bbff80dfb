#pragma once

#include "timeline/timeline_services.h"

#include <QPointer>
#include <QWidget>

namespace vesk {

class ChatCubit;
class ChannelMessageList;
struct ChatState;

// The open conversation's messages under its top bar: the Chat list (every message but the system
// ones), made anew for each conversation so it starts at its newest message with its own empty text.
class ConversationTimeline : public QWidget
{
    Q_OBJECT

public:
    ConversationTimeline(ChatCubit &chat, TimelineServices services, QWidget *parent = nullptr);

    ChannelMessageList *list() const;

    // The empty list's text for a conversation: "Início da conversa com …" or "Início do grupo …".
    static QString emptyText(const ChatState &state);

private:
    void follow();

    ChatCubit &_chat;
    TimelineServices _services;
    QPointer<ChannelMessageList> _list;
    QString _channelId;
};

} // namespace vesk
