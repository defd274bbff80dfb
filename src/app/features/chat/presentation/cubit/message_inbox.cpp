#include "message_inbox.h"

#include "channel_history_request.h"
#include "chat_state_port.h"
#include "conversation_bound.h"
#include "core/ordered_json.h"
#include "core/process_setup.h"
#include "deleted_messages.h"
#include "features/chat/data/zorp_server_client.h"
#include "message_marks.h"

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

// The history's copy of a held message: its content, with what the history leaves out (reactions, the
// edit, the transcript, the deletion, the channel, a transcription under way) taken from the held copy.
MessageEntity overHistory(const MessageEntity &held, const MessageEntity &record)
{
    MessageEntity merged = MessageMarks::of(held).value_or(MessageMarks {}).laidOn(record);
    if (!merged.channelId)
        merged.channelId = held.channelId;
    merged.isTranscribing = held.isTranscribing;
    return merged;
}

// Messages sorted by time, those of one time in the order given; a list already in order, as a history
// usually is, is not moved.
QList<MessageEntity> inTimeOrder(QList<MessageEntity> messages)
{
    const auto earlier
        = [](const MessageEntity &a, const MessageEntity &b) { return a.timestamp < b.timestamp; };
    if (!std::is_sorted(messages.cbegin(), messages.cend(), earlier))
        std::stable_sort(messages.begin(), messages.end(), earlier);
    return messages;
}

// Replaces every held message with that id by its changed copy, in full or compact form.
template<typename Change>
void changeMessage(ChatStatePort &state, const QString &channelId, const QString &id, Change &&change)
{
    const ChatState &current = state.current();
    const MessageList *held = current.messagesByChannel.find(channelId);
    if (!held)
        return;
    if (held->indexOf(id) < 0) {
        const auto compact = current.compactMessages.constFind(channelId);
        const qsizetype index = compact == current.compactMessages.cend() ? -1 : compact->indexOf(id);
        if (index < 0)
            return;
        CompactMessages changed = *compact;
        changed.replace(index, change(changed.at(index)));
        CompactByConversation compactMessages = current.compactMessages;
        compactMessages.insert(channelId, changed);
        state.apply(current.copyWith({.compactMessages = compactMessages}));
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

void MessageInbox::handleIncomingMessage(const MessageEntity &incoming)
{
    const QString channelId = incoming.channelId && !incoming.channelId->isEmpty()
        ? *incoming.channelId
        : _state.current().selectedChannelId;
    receive(withDeletedQuote(incoming, _state.current().deletedMessageIds.value(channelId)), channelId);
    // A record that comes deleted already: a later reply to it quotes it as deleted.
    if (incoming.isDeletedForEveryone) {
        ChatState next = _state.current();
        settleDeletions(next, channelId, {incoming.id});
        _state.apply(std::move(next));
    }
}

void MessageInbox::receive(const MessageEntity &message, const QString &channelId)
{
    const ChatState &current = _state.current();
    MessageList list = current.messagesByChannel.value(channelId);

    // The server's copy of an own message takes the place of the local copy it confirms (same id, or the
    // same text under another id); any other repeat is dropped.
    qsizetype replaced = list.indexOf(message.id);
    if (replaced >= 0 && (!message.isMine || !isUnconfirmedOwnCopy(list.at(replaced))))
        return;
    // Compact messages are all settled: a repeat of one is dropped.
    if (const auto compact = current.compactMessages.constFind(channelId);
        replaced < 0 && compact != current.compactMessages.cend() && compact->indexOf(message.id) >= 0)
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
    // A message that comes deleted already is nothing to read.
    if (channelId == current.selectedChannelId || message.isMine || message.isDeletedForEveryone) {
        ChatState next = current.copyWith({.messagesByChannel = messages});
        compactAfterNewMessage(next, channelId);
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
    QSet<QString> loaded = current.loadedChannelHistories;
    loaded.insert(history.channelId);
    QSet<QString> requested = current.requestedChannelHistories;
    requested.remove(history.channelId);
    QSet<QString> seen = current.seenWelcomeChannelIds;
    if (history.messages.isEmpty()) {
        _state.apply(current.copyWith({.loadedChannelHistories = loaded,
                                       .requestedChannelHistories = requested,
                                       .seenWelcomeChannelIds = seen}));
        return;
    }
    seen.insert(history.channelId);
    _hooks.persistWelcomeSeen(history.channelId);

    // An answer for a conversation already left is merged with all it holds, compact messages too.
    ChatState next = _state.current().copyWith({.loadedChannelHistories = loaded,
                                                .requestedChannelHistories = requested,
                                                .seenWelcomeChannelIds = seen});
    QList<MessageEntity> held = takeConversation(next, history.channelId);
    // Only a deletion the history names counts: a message it leaves out may be past its cut, filtered
    // from it or never stored, and stays as the user saw it.
    QSet<QString> named;
    for (const MessageEntity &record : history.messages) {
        if (record.isDeletedForEveryone)
            named.insert(record.id);
    }
    next.messagesByChannel.insert(history.channelId,
                                  MessageList(mergedWithHistory(std::move(held), history.messages)));
    // The history's records bring their quotes back whole, and a server that still serves a message
    // known deleted here brings its words back.
    named.unite(next.deletedMessageIds.value(history.channelId));
    settleDeletions(next, history.channelId, named);
    compactToBound(next, history.channelId);
    ProcessSetup::returnFreedMemorySoon();
    _state.apply(std::move(next));
}

QList<MessageEntity> MessageInbox::mergedWithHistory(QList<MessageEntity> slots,
                                                     const QList<MessageEntity> &history)
{
    // Each held message keeps its place; a record confirming an own local copy takes the copy's place. Two
    // real messages with the same text are both kept.
    // Indexes keep a long history linear: ids held, and the own copies still waiting for the server.
    QHash<QString, qsizetype> positions;
    positions.reserve(slots.size() + history.size());
    QList<qsizetype> waiting;
    for (qsizetype i = 0; i < slots.size(); ++i) {
        positions.insert(slots.at(i).id, i);
        if (isUnconfirmedOwnCopy(slots.at(i)))
            waiting.append(i);
    }
    // A record not held goes right after the held message the history has before it (-1: before all), so
    // messages of one millisecond stay in the order the server gave them. Its id goes into `positions` as
    // kAdded, so a repeat of it is dropped.
    constexpr qsizetype kAdded = -2;
    QHash<qsizetype, QList<MessageEntity>> following;
    // The records following the current anchor, looked up once per anchor rather than per record.
    QList<MessageEntity> *run = nullptr;
    qsizetype anchor = -1;
    qsizetype added = 0;
    for (const MessageEntity &record : history) {
        qsizetype match = positions.value(record.id, -1);
        if (match == kAdded)
            continue;
        if (match >= 0 && !(record.isMine && isUnconfirmedOwnCopy(slots.at(match)))) {
            slots[match] = overHistory(slots.at(match), record);
            anchor = match;
            run = nullptr;
            continue;
        }
        for (qsizetype i = 0; i < waiting.size() && match < 0; ++i) {
            if (confirmsLocalCopy(slots.at(waiting.at(i)), record))
                match = waiting.at(i);
        }
        if (match >= 0) {
            _hooks.confirmedOwnCopy(slots.at(match).id);
            waiting.removeOne(match);
            slots[match] = record;
            positions.insert(record.id, match);
            anchor = match;
            run = nullptr;
        } else {
            positions.insert(record.id, kAdded);
            if (!run)
                run = &following[anchor];
            run->append(record);
            ++added;
        }
    }
    if (following.isEmpty())
        return inTimeOrder(std::move(slots));
    QList<MessageEntity> merged;
    merged.reserve(slots.size() + added);
    const auto moveFollowing = [&](qsizetype after) {
        const auto it = following.find(after);
        if (it == following.end())
            return;
        for (MessageEntity &record : *it)
            merged.append(std::move(record));
        following.erase(it);
    };
    moveFollowing(-1);
    for (qsizetype i = 0; i < slots.size(); ++i) {
        merged.append(std::move(slots[i]));
        moveFollowing(i);
    }
    // Emptied by the moves: its room goes back before sorting takes more.
    slots = {};
    return inTimeOrder(std::move(merged));
}

void MessageInbox::handleReconnection()
{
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
    // Kept also for a conversation that holds nothing yet: its history may bring a reply quoting it.
    ChatState next = _state.current();
    settleDeletions(next, *deletion.channelId, {*deletion.messageId});
    uncountUnread(next, *deletion.channelId, *deletion.messageId);
    _state.apply(std::move(next));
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
