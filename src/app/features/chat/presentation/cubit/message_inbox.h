#pragma once

#include "chat_state.h"
#include "features/chat/data/channel_history_event.h"
#include "features/chat/data/inbound_records.h"
#include "features/chat/domain/message_entity.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

namespace vesk {

class ChatStatePort;
class ZorpServerClient;

// Messages as the chat server sends them: new messages (the server's copy of an own message replacing
// the local one), channel histories, edits, deletions, reactions and refused actions; the unread
// counts and the banner of channels that are not open; after a reconnection, the open channel joined
// again so its history fills what was missed.
class MessageInbox : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The chat connection's user id; empty when none.
        std::function<QString()> chatUserId;
        // A channel with a history has shown its welcome: stored for the user.
        std::function<void(const QString &channelId)> persistWelcomeSeen;
        // The server's copy took the place of this own local copy.
        std::function<void(const QString &messageId)> confirmedOwnCopy;
        // A message created a direct message: its peer's known presence is applied to it.
        std::function<void()> applyPresence;
    };

    MessageInbox(ChatStatePort &state, ZorpServerClient &server, Hooks hooks, QObject *parent = nullptr);

    // The server's message families this part handles; the owner keeps and cuts them.
    QList<QMetaObject::Connection> subscribe();

    void handleIncomingMessage(const MessageEntity &incoming);
    void handleChannelHistory(const ChannelHistoryEvent &history);
    void handleReconnection();
    void handleEdit(const MessageEditEvent &edit);
    void handleDelete(const MessageDeleteEvent &deletion);
    void handleReaction(const ReactionEvent &reaction);
    void handleActionResult(const MessageActionResultEvent &result);

private:
    // A new message, its quote already marked, into conversation `channelId`.
    void receive(const MessageEntity &message, const QString &channelId);
    // The held messages with a history laid over them, ordered by time.
    QList<MessageEntity> mergedWithHistory(QList<MessageEntity> held, const QList<MessageEntity> &history);
    // Counts an inbound message of a channel that is not open and raises the banner for it.
    void notifyUnread(const MessageEntity &message, const QString &channelId,
                      const MessagesByChannel &messages);
    // A message deleted before it was read leaves its channel's unread count.
    void uncountUnread(ChatState &state, const QString &channelId, const QString &messageId);

    ChatStatePort &_state;
    ZorpServerClient &_server;
    Hooks _hooks;
    // By channel, the messages counted unread since it was last read (a count that went back to 0 was
    // read: the next message counted starts afresh).
    QHash<QString, QSet<QString>> _unreadIds;
};

} // namespace vesk
