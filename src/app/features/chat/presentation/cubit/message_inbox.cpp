#include "message_inbox.h"

#include "channel_history_request.h"
#include "chat_state_port.h"
#include "conversation_bound.h"
#include "core/ordered_json.h"
#include "features/chat/data/zorp_server_client.h"

#include <QDateTime>
#include <algorithm>
#include <cstdlib>

namespace vesk {

namespace {

// An own message the server has not echoed yet: only the server's copies carry the read mark.
bool isUnconfirmedOwnCopy(const MessageEntity &message)
{
    return message.isMine && !message.isRead;
}

// A history entry is the server's record of an own copy still waiting for its echo.
bool confirmsLocalCopy(const MessageEntity &local, const MessageEntity &record)
{
    constexpr qint64 window = 60'000;
    return isUnconfirmedOwnCopy(local) && record.isMine && local.senderName == record.senderName
        && local.content == record.content && std::llabs(local.timestamp.msecsTo(record.timestamp)) < window;
}

// Replaces every held message with that id by its changed copy. A message cut from a conversation that
// is not open takes the change into its marks, laid on the history's copy when the conversation opens.
template<typename Change>
void changeMessage(ChatStatePort &state, const QString &channelId, const QString &id, Change &&change)
{
    const ChatState &current = state.current();
    const MessageList *held = current.messagesByChannel.find(channelId);
    if (!held)
        return;
    if (held->indexOf(id) < 0) {
        if (!current.trimmedMessages.contains(channelId))
            return;
        TrimmedByConversation trimmed = current.trimmedMessages;
        QHash<QString, MessageMarks> &marks = trimmed[channelId].marksById;
        const MessageMarks changed
            = MessageMarks::of(change(marks.value(id).laidOn(MessageEntity {}))).value_or(MessageMarks {});
        marks.insert(id, changed);
        ChatState next = current.copyWith({.trimmedMessages = trimmed});
        // The history leaves a message deleted for everyone out: its placeholder goes back now.
        if (changed.isDeletedForEveryone)
            restoreDeletedPlaceholder(next, channelId, id, changed);
        state.apply(std::move(next));
        return;
    }
    MessageList list = *held;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id)
            list.replace(i, change(list.at(i)));
    }
    MessagesByChannel messages = current.messagesByChannel;
    messages.insert(channelId, list);
    state.apply(current.copyWith({.messagesByChannel = messages}));
}

} // namespace

MessageInbox::MessageInbox(ChatStatePort &state, ZorpServerClient &server, Hooks hooks, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _server(server)
    , _hooks(std::move(hooks))
{ }

QList<QMetaObject::Connection> MessageInbox::subscribe()
{
    return {
        connect(&_server, &ZorpServerClient::onMessage, this, &MessageInbox::handleIncomingMessage),
        connect(&_server, &ZorpServerClient::onChannelHistory, this, &MessageInbox::handleChannelHistory),
        connect(&_server, &ZorpServerClient::onReconnected, this, &MessageInbox::handleReconnection),
        connect(&_server, &ZorpServerClient::onChatReaction, this, &MessageInbox::handleReaction),
        connect(&_server, &ZorpServerClient::onChatMessageEdited, this, &MessageInbox::handleEdit),
        connect(&_server, &ZorpServerClient::onChatMessageDeleted, this, &MessageInbox::handleDelete),
        connect(&_server, &ZorpServerClient::onChatMessageActionResult, this,
                &MessageInbox::handleActionResult),
    };
}

void MessageInbox::handleIncomingMessage(const MessageEntity &message)
{
    const ChatState &current = _state.current();
    const QString channelId
        = message.channelId && !message.channelId->isEmpty() ? *message.channelId : current.selectedChannelId;
    MessageList list = current.messagesByChannel.value(channelId);

    // The server's copy of an own message takes the place of the local copy it confirms (same id, or the
    // same text under another id); any other repeat is dropped.
    qsizetype replaced = list.indexOf(message.id);
    if (replaced >= 0 && (!message.isMine || !isUnconfirmedOwnCopy(list.at(replaced))))
        return;
    if (replaced < 0 && message.isMine) {
        for (qsizetype i = list.size() - 1; i >= 0 && replaced < 0; --i) {
            if (isUnconfirmedOwnCopy(list.at(i)) && list.at(i).content == message.content)
                replaced = i;
        }
    }
    MessagesByChannel messages = current.messagesByChannel;
    if (replaced >= 0) {
        _hooks.confirmedOwnCopy(list.at(replaced).id);
        list.replace(replaced, message);
        messages.insert(channelId, list);
        _state.apply(current.copyWith({.messagesByChannel = messages}));
        return;
    }
    list.append(message);
    messages.insert(channelId, list);
    if (channelId == current.selectedChannelId || message.isMine) {
        ChatState next = current.copyWith({.messagesByChannel = messages});
        cutAfterNewMessage(next, channelId);
        _state.apply(std::move(next));
        return;
    }
    notifyUnread(message, channelId, messages);
}

void MessageInbox::handleChannelHistory(const ChannelHistoryEvent &history)
{
    if (history.channelId.isEmpty())
        return;
    const ChatState &current = _state.current();
    // A server may cut its history: what one answer brought, it brings at least.
    const qsizetype depth = std::max(current.historyDepth, history.messages.size());
    QSet<QString> loaded = current.loadedChannelHistories;
    loaded.insert(history.channelId);
    QSet<QString> requested = current.requestedChannelHistories;
    requested.remove(history.channelId);
    QSet<QString> seen = current.seenWelcomeChannelIds;
    if (history.messages.isEmpty()) {
        _state.apply(current.copyWith({.loadedChannelHistories = loaded,
                                       .requestedChannelHistories = requested,
                                       .seenWelcomeChannelIds = seen,
                                       .historyDepth = depth}));
        return;
    }
    seen.insert(history.channelId);
    _hooks.persistWelcomeSeen(history.channelId);

    // Records already held stay; a record confirming an own local copy takes its place. Two real
    // messages with the same text are both kept.
    QList<MessageEntity> merged = _state.current().messagesByChannel.value(history.channelId).toList();
    // Indexes keep a long history linear: ids held, and the own copies still waiting for the server.
    QHash<QString, qsizetype> positions;
    QList<qsizetype> waiting;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        positions.insert(merged.at(i).id, i);
        if (isUnconfirmedOwnCopy(merged.at(i)))
            waiting.append(i);
    }
    // What the history leaves out of a message cut from the conversation goes back on its copy.
    TrimmedByConversation trimmed = _state.current().trimmedMessages;
    const QHash<QString, MessageMarks> marks = trimmed.take(history.channelId).marksById;
    for (const MessageEntity &entry : history.messages) {
        const auto marked = marks.constFind(entry.id);
        const MessageEntity record = marked == marks.cend() ? entry : marked->laidOn(entry);
        qsizetype match = positions.value(record.id, -1);
        if (match >= 0 && !(record.isMine && isUnconfirmedOwnCopy(merged.at(match))))
            continue;
        for (qsizetype i = 0; i < waiting.size() && match < 0; ++i) {
            if (confirmsLocalCopy(merged.at(waiting.at(i)), record))
                match = waiting.at(i);
        }
        if (match >= 0) {
            _hooks.confirmedOwnCopy(merged.at(match).id);
            waiting.removeOne(match);
            merged[match] = record;
        } else {
            match = merged.size();
            merged.append(record);
        }
        positions.insert(record.id, match);
    }
    std::stable_sort(merged.begin(), merged.end(), [](const MessageEntity &a, const MessageEntity &b) {
        return a.timestamp < b.timestamp;
    });
    MessagesByChannel messages = _state.current().messagesByChannel;
    messages.insert(history.channelId, MessageList(merged));
    ChatState next = _state.current().copyWith({.messagesByChannel = messages,
                                                .loadedChannelHistories = loaded,
                                                .requestedChannelHistories = requested,
                                                .seenWelcomeChannelIds = seen,
                                                .trimmedMessages = trimmed,
                                                .historyDepth = depth});
    // An answer for a conversation already left.
    cutToBound(next, history.channelId);
    _state.apply(std::move(next));
}

void MessageInbox::handleReconnection()
{
    // What was posted while the socket was down is missing from every conversation held: none is cut
    // by a count of what it received until its history has arrived again.
    ChatState gapped = _state.current();
    markReconnectionGaps(gapped);
    _state.apply(std::move(gapped));
    // The history the server answers with fills in what was posted while the socket was down.
    const QString channelId = _state.current().selectedChannelId;
    if (channelId.isEmpty() || channelId == ChatState::kSelfVaultChannelId)
        return;
    OrderedJsonObject payload;
    payload.add(QStringLiteral("workspace_scope"), _state.current().workspaceScope());
    requestChannelHistory(_state, _server, channelId, payload);
}

void MessageInbox::handleEdit(const MessageEditEvent &edit)
{
    if (!edit.channelId || !edit.messageId || !edit.content)
        return;
    QDateTime editedAt;
    if (edit.editedAt)
        editedAt = QDateTime::fromString(*edit.editedAt, Qt::ISODateWithMs);
    if (!editedAt.isValid())
        editedAt = QDateTime::currentDateTime();
    changeMessage(_state, *edit.channelId, *edit.messageId, [&](const MessageEntity &message) {
        return message.copyWith({.content = *edit.content, .editedAt = editedAt});
    });
}

void MessageInbox::handleDelete(const MessageDeleteEvent &deletion)
{
    if (!deletion.channelId || !deletion.messageId)
        return;
    changeMessage(_state, *deletion.channelId, *deletion.messageId, [](const MessageEntity &message) {
        return message.copyWith({.isDeletedForEveryone = true});
    });
}

void MessageInbox::handleReaction(const ReactionEvent &reaction)
{
    if (!reaction.channelId || !reaction.messageId || !reaction.emoji)
        return;
    const QString me = _hooks.chatUserId().trimmed().toLower();
    if (!me.isEmpty() && me == reaction.senderId.value_or(QString()).trimmed().toLower())
        return;
    const QString &emoji = *reaction.emoji;
    changeMessage(_state, *reaction.channelId, *reaction.messageId, [&](const MessageEntity &message) {
        ReactionCounts reactions = message.reactions;
        const auto entry = std::find_if(reactions.begin(), reactions.end(),
                                        [&emoji](const auto &pair) { return pair.first == emoji; });
        if (entry == reactions.end())
            reactions.append({emoji, reaction.count});
        else
            entry->second = reaction.count;
        return message.copyWith({.reactions = reactions});
    });
}

void MessageInbox::handleActionResult(const MessageActionResultEvent &result)
{
    if (result.success)
        return;
    const QString action = result.action.value_or(QStringLiteral("ação"));
    const QString reason = result.reason.value_or(QString());
    const bool isEdit = action == QLatin1String("edit");
    const QString verb = isEdit ? QStringLiteral("editar") : QStringLiteral("apagar");
    QString text;
    if (reason == QLatin1String("forbidden"))
        text = QStringLiteral("Você só pode ") + verb + QStringLiteral(" suas próprias mensagens.");
    else if (reason == QLatin1String("expired"))
        text = QStringLiteral("Essa mensagem não pode mais ser ")
            + (isEdit ? QStringLiteral("editada") : QStringLiteral("apagada para todos"))
            + QStringLiteral(" — passou 1h do envio.");
    else if (reason == QLatin1String("not_found"))
        text = QStringLiteral("Não foi possível encontrar essa mensagem no servidor.");
    else
        text = QStringLiteral("Não foi possível ") + verb
            + QStringLiteral(" a mensagem agora. Tente novamente.");
    _state.apply(_state.current().copyWith(
        {.messageActionErrorMessage = text,
         .messageActionErrorTriggerCount = _state.current().messageActionErrorTriggerCount + 1}));
}

} // namespace vesk
