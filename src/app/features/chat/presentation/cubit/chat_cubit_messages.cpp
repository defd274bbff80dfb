/*
 * Applies server events to the chat state. initMessageListeners connects each server-client signal
 * to a handler, and each handler copies the current state, changes one channel's messages or the
 * channel lists, and emits a new state. Incoming messages and history merge so that the server's
 * copy of an own message replaces the local copy waiting for it, matched by id, by text, or for
 * history by sender, text and time. A message for a channel that is neither open nor the user's
 * own raises that channel's unread count, creating the channel when no workspace holds it, and
 * bumps the notification trigger count. Edits, deletions and reactions change every copy with the
 * id, and failed actions become a user-facing error text.
 */
#include "chat_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/resolve_display_name.h"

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
    // The window applies in either direction because of llabs. A local copy at time t matches a
    // record at t+59 999 ms or t-59 999 ms, but not one at t+60 000 ms.
    constexpr qint64 window = 60'000;
    return isUnconfirmedOwnCopy(local) && record.isMine && local.senderName == record.senderName
        && local.content == record.content && std::llabs(local.timestamp.msecsTo(record.timestamp)) < window;
}

// Finds the first channel with that id. On a hit it fills changed with a copy of the list whose
// entry has unreadCount one higher, and returns the channel as it was before the increment so
// callers can read its name. On a miss changed is left untouched and nullopt comes back.
std::optional<ChannelEntity> withOneMoreUnread(const QList<ChannelEntity> &channels, const QString &channelId,
                                               QList<ChannelEntity> &changed)
{
    for (qsizetype i = 0; i < channels.size(); ++i) {
        if (channels.at(i).id == channelId) {
            changed = channels;
            changed[i] = channels.at(i).copyWith({.unreadCount = channels.at(i).unreadCount + 1});
            return channels.at(i);
        }
    }
    return std::nullopt;
}

// Replaces every message with that id by its changed copy.
template<typename Change> void changeEach(MessageList &list, const QString &id, Change &&change)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id)
            list.replace(i, change(list.at(i)));
    }
}

} // namespace

void ChatCubit::initMessageListeners()
{
    // Each connection is handed to own. Because this is passed as the receiver context, Qt also
    // drops the connection if the cubit is destroyed.
    own(QObject::connect(&_serverClient, &ZorpServerClient::onMessage, this,
                         &ChatCubit::handleIncomingMessage));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onChannelHistory, this,
                         &ChatCubit::handleChannelHistory));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onReconnected, this,
                         &ChatCubit::rejoinOpenChannel));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onChatReaction, this,
                         &ChatCubit::handleIncomingReaction));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onChatMessageEdited, this,
                         &ChatCubit::handleIncomingChatMessageEdit));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onChatMessageDeleted, this,
                         &ChatCubit::handleIncomingChatMessageDelete));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onChatMessageActionResult, this,
                         &ChatCubit::handleChatMessageActionResult));
}

void ChatCubit::handleIncomingMessage(const MessageEntity &message)
{
    const ChatState &current = state();
    // A message with no channel id, or an empty one, is filed under the channel currently
    // selected.
    const QString channelId
        = message.channelId && !message.channelId->isEmpty() ? *message.channelId : current.selectedChannelId;
    // value gives an empty list for a channel not held yet, so a first message starts that
    // channel's entry.
    MessageList list = current.messagesByChannel.value(channelId);

    // The server's copy of an own message takes the place of the local copy it confirms (same id, or the
    // same text under another id); any other repeat is dropped.
    qsizetype replaced = list.indexOf(message.id);
    // A held id is replaced only when the incoming copy is mine and the held copy is still
    // unconfirmed. A second delivery of someone else's message returns here with no state change.
    if (replaced >= 0 && (!message.isMine || !isUnconfirmedOwnCopy(list.at(replaced))))
        return;
    if (replaced < 0 && message.isMine) {
        // Searched from the end of the list, and the loop stops at the first hit. With two waiting
        // copies of the same text, the later one in the list is confirmed first.
        for (qsizetype i = list.size() - 1; i >= 0 && replaced < 0; --i) {
            if (isUnconfirmedOwnCopy(list.at(i)) && list.at(i).content == message.content)
                replaced = i;
        }
    }
    MessagesByChannel messages = current.messagesByChannel;
    if (replaced >= 0) {
        // The uploaded-clip entry is removed under the local copy's id, since the server copy may
        // carry a different id.
        _uploadedClipUrls.remove(list.at(replaced).id);
        list.replace(replaced, message);
        messages.insert(channelId, list);
        emit(current.copyWith({.messagesByChannel = messages}));
        return;
    }
    list.append(message);
    messages.insert(channelId, list);
    // The open channel and the user's own messages only update the list: no unread count and no
    // notification.
    if (channelId == current.selectedChannelId || message.isMine) {
        emit(current.copyWith({.messagesByChannel = messages}));
        return;
    }
    // Every other message goes through notifyUnread, which emits the new list together with the
    // channel and notification changes as one state.
    notifyUnread(message, channelId, messages);
}

// Raises the unread count of the message's channel and emits one state with the updated messages
// and notification fields. workspaceId and channelName end up as the values the notification
// shows.
void ChatCubit::notifyUnread(const MessageEntity &message, const QString &channelId,
                             const MessagesByChannel &messages)
{
    const ChatState &current = state();
    ChannelsByWorkspace channels = current.channelsByWorkspace;
    QString workspaceId;
    QString channelName;

    bool found = false;
    // The first workspace whose list holds the channel id wins. Later workspaces are not searched
    // or changed.
    for (const QString &key : channels.keys()) {
        QList<ChannelEntity> changed;
        if (const auto channel = withOneMoreUnread(channels.value(key), channelId, changed)) {
            channels.insert(key, changed);
            workspaceId = key;
            channelName = channel->name;
            found = true;
            break;
        }
    }

    // Returns the first workspace whose isPersonal equals personal, else the first workspace of
    // any kind, else an empty id when there are none.
    const auto firstWorkspace = [&current](bool personal) -> QString {
        for (const WorkspaceEntity &workspace : current.workspaces) {
            if (workspace.isPersonal == personal)
                return workspace.id;
        }
        return current.workspaces.isEmpty() ? QString() : current.workspaces.first().id;
    };

    // An unknown direct-message channel is created with the sender's name and avatar and one
    // unread message. A missing or "personal" scope files it under the first personal workspace,
    // an unknown scope under the first non-personal one, and a known scope under itself.
    if (!found && channelId.startsWith(QLatin1String("dm_"))) {
        const std::optional<QString> scope = workspaceIdFromDmChannelId(channelId);
        const bool known = scope
            && std::any_of(current.workspaces.cbegin(), current.workspaces.cend(),
                           [&scope](const WorkspaceEntity &w) { return w.id == *scope; });
        if (!scope || *scope == QLatin1String("personal"))
            workspaceId = firstWorkspace(true);
        else if (!known)
            workspaceId = firstWorkspace(false);
        else
            workspaceId = *scope;
        ChannelEntity channel;
        channel.id = channelId;
        channel.name = message.senderName;
        channel.avatar = message.senderAvatar;
        channel.type = ChannelType::directMessage;
        channel.unreadCount = 1;
        QList<ChannelEntity> list = channels.value(workspaceId);
        list.append(channel);
        channels.insert(workspaceId, list);
        channelName = message.senderName;
    } else if (!found) {
        // An unknown non-DM channel goes to the first non-personal workspace. If that workspace
        // has no list yet, the list starts from the default corporate channels, where the channel
        // may already exist and just be counted.
        workspaceId = firstWorkspace(false);
        QList<ChannelEntity> list;
        if (const QList<ChannelEntity> *held = channels.find(workspaceId))
            list = *held;
        else
            list = ChatState::defaultCorporateChannels();
        QList<ChannelEntity> changed;
        if (const auto channel = withOneMoreUnread(list, channelId, changed)) {
            list = changed;
            channelName = channel->name;
        } else {
            ChannelEntity created;
            created.id = channelId;
            created.name = channelId;
            created.type = ChannelType::text;
            created.unreadCount = 1;
            list.append(created);
            // A created channel is named in the notification as "#" plus its id, so "sales" shows
            // as "#sales". A found channel keeps its stored name.
            channelName = QLatin1Char('#') + channelId;
        }
        channels.insert(workspaceId, list);
    }

    // The trigger count rises on every call, so two notifications with otherwise identical fields
    // still produce different states.
    emit(current.copyWith({.channelsByWorkspace = channels,
                           .messagesByChannel = messages,
                           .incomingNotificationMessage = message,
                           .incomingNotificationChannelName = channelName,
                           .incomingNotificationWorkspaceId = workspaceId,
                           .incomingNotificationChannelId = channelId,
                           .notificationTriggerCount = current.notificationTriggerCount + 1}));
}

// Marks the channel's history as loaded. When the history has messages, it also marks the welcome
// as seen and persists that before merging the records into the held list.
void ChatCubit::handleChannelHistory(const ChannelHistoryEvent &history)
{
    // A history without a channel id changes nothing.
    if (history.channelId.isEmpty())
        return;
    const ChatState &current = state();
    QSet<QString> loaded = current.loadedChannelHistories;
    loaded.insert(history.channelId);
    QSet<QString> seen = current.seenWelcomeChannelIds;
    // An empty history still marks the channel as loaded, but leaves its welcome unseen.
    if (history.messages.isEmpty()) {
        emit(current.copyWith({.loadedChannelHistories = loaded, .seenWelcomeChannelIds = seen}));
        return;
    }
    seen.insert(history.channelId);
    persistChannelWelcomeSeen(history.channelId);

    // Records already held stay; a record confirming an own local copy takes its place. Two real
    // messages with the same text are both kept.
    QList<MessageEntity> merged = state().messagesByChannel.value(history.channelId).toList();
    // Indexes keep a long history linear: ids held, and the own copies still waiting for the server.
    QHash<QString, qsizetype> positions;
    // Holds the indexes of unconfirmed own copies. An index is removed once a record confirms it,
    // so no local copy is confirmed twice.
    QList<qsizetype> waiting;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        positions.insert(merged.at(i).id, i);
        if (isUnconfirmedOwnCopy(merged.at(i)))
            waiting.append(i);
    }
    for (const MessageEntity &record : history.messages) {
        // A record whose id is already held is skipped, unless the record is mine and the held
        // copy is still unconfirmed, in which case the record replaces it.
        qsizetype match = positions.value(record.id, -1);
        if (match >= 0 && !(record.isMine && isUnconfirmedOwnCopy(merged.at(match))))
            continue;
        // Without an id match, a record may still confirm a waiting copy by sender, text and the
        // 60 s window. The first waiting index in list order wins.
        for (qsizetype i = 0; i < waiting.size() && match < 0; ++i) {
            if (confirmsLocalCopy(merged.at(waiting.at(i)), record))
                match = waiting.at(i);
        }
        if (match >= 0) {
            _uploadedClipUrls.remove(merged.at(match).id);
            waiting.removeOne(match);
            merged[match] = record;
        } else {
            match = merged.size();
            merged.append(record);
        }
        // The record's id is indexed at its slot, so a later record with the same id in this
        // history counts as already held.
        positions.insert(record.id, match);
    }
    // Sorting happens after merging. stable_sort keeps messages with equal timestamps in their
    // merge order.
    std::stable_sort(merged.begin(), merged.end(), [](const MessageEntity &a, const MessageEntity &b) {
        return a.timestamp < b.timestamp;
    });
    MessagesByChannel messages = state().messagesByChannel;
    messages.insert(history.channelId, MessageList(merged));
    emit(state().copyWith(
        {.messagesByChannel = messages, .loadedChannelHistories = loaded, .seenWelcomeChannelIds = seen}));
}

void ChatCubit::handleIncomingChatMessageEdit(const MessageEditEvent &edit)
{
    // An edit missing its channel, message or content is ignored.
    if (!edit.channelId || !edit.messageId || !edit.content)
        return;
    // editedAt is parsed as ISO with milliseconds. A missing or unparsable value falls back to the
    // current local time.
    QDateTime editedAt;
    if (edit.editedAt)
        editedAt = QDateTime::fromString(*edit.editedAt, Qt::ISODateWithMs);
    if (!editedAt.isValid())
        editedAt = QDateTime::currentDateTime();
    const MessageList *held = state().messagesByChannel.find(*edit.channelId);
    // Edits for a channel with no held messages are dropped, not kept for later.
    if (!held)
        return;
    MessageList list = *held;
    changeEach(list, *edit.messageId, [&](const MessageEntity &message) {
        return message.copyWith({.content = *edit.content, .editedAt = editedAt});
    });
    MessagesByChannel messages = state().messagesByChannel;
    messages.insert(*edit.channelId, list);
    emit(state().copyWith({.messagesByChannel = messages}));
}

void ChatCubit::handleIncomingChatMessageDelete(const MessageDeleteEvent &deletion)
{
    if (!deletion.channelId || !deletion.messageId)
        return;
    const MessageList *held = state().messagesByChannel.find(*deletion.channelId);
    if (!held)
        return;
    MessageList list = *held;
    // Copies are only flagged as deleted for everyone; they stay in the list.
    changeEach(list, *deletion.messageId,
               [](const MessageEntity &message) { return message.copyWith({.isDeletedForEveryone = true}); });
    MessagesByChannel messages = state().messagesByChannel;
    messages.insert(*deletion.channelId, list);
    emit(state().copyWith({.messagesByChannel = messages}));
}

void ChatCubit::handleIncomingReaction(const ReactionEvent &reaction)
{
    if (!reaction.channelId || !reaction.messageId || !reaction.emoji)
        return;
    // Reactions from this user are skipped, comparing trimmed, lower-cased ids, so " AbC " matches
    // "abc". An empty own id skips nothing.
    const QString me = chatUserId().trimmed().toLower();
    if (!me.isEmpty() && me == reaction.senderId.value_or(QString()).trimmed().toLower())
        return;
    const MessageList *held = state().messagesByChannel.find(*reaction.channelId);
    if (!held)
        return;
    MessageList list = *held;
    const QString &emoji = *reaction.emoji;
    // The event's count replaces the stored count for that emoji rather than adding to it. A new
    // emoji is appended after the existing ones.
    changeEach(list, *reaction.messageId, [&](const MessageEntity &message) {
        ReactionCounts reactions = message.reactions;
        const auto entry = std::find_if(reactions.begin(), reactions.end(),
                                        [&emoji](const auto &pair) { return pair.first == emoji; });
        if (entry == reactions.end())
            reactions.append({emoji, reaction.count});
        else
            entry->second = reaction.count;
        return message.copyWith({.reactions = reactions});
    });
    MessagesByChannel messages = state().messagesByChannel;
    messages.insert(*reaction.channelId, list);
    emit(state().copyWith({.messagesByChannel = messages}));
}

// Successes are silent. A failure becomes a Portuguese text chosen by reason: forbidden, expired,
// not_found, or a generic fallback. Only "edit" reads as editing; any other action, including a
// missing one, reads as deleting.
void ChatCubit::handleChatMessageActionResult(const MessageActionResultEvent &result)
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
    // The trigger count rises each time, so the same error text shown twice still changes the
    // state.
    emit(state().copyWith({.messageActionErrorMessage = text,
                           .messageActionErrorTriggerCount = state().messageActionErrorTriggerCount + 1}));
}

} // namespace vesk
