#include "chat_state_port.h"
#include "conversation_bound.h"
#include "direct_messages.h"
#include "message_inbox.h"

#include <algorithm>

namespace vesk {

namespace {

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

// The first channel listed with that id (the one a new message counts in), wherever it is listed.
std::optional<std::pair<QString, qsizetype>> findChannel(const ChannelsByWorkspace &channels,
                                                         const QString &channelId)
{
    for (const QString &key : channels.keys()) {
        const QList<ChannelEntity> &list = channels.value(key);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).id == channelId)
                return std::pair {key, i};
        }
    }
    return std::nullopt;
}

} // namespace

void MessageInbox::uncountUnread(ChatState &state, const QString &channelId, const QString &messageId)
{
    const auto counted = _unreadIds.find(channelId);
    if (counted == _unreadIds.end() || !counted->remove(messageId))
        return;
    const auto place = findChannel(state.channelsByWorkspace, channelId);
    if (!place)
        return;
    QList<ChannelEntity> list = state.channelsByWorkspace.value(place->first);
    const ChannelEntity channel = list.at(place->second);
    // Read since it was counted: what was counted then is no longer in the badge.
    if (channel.unreadCount == 0) {
        _unreadIds.erase(counted);
        return;
    }
    list[place->second] = channel.copyWith({.unreadCount = channel.unreadCount - 1});
    state.channelsByWorkspace.insert(place->first, list);
}

void MessageInbox::notifyUnread(const MessageEntity &message, const QString &channelId,
                                const MessagesByChannel &messages)
{
    const ChatState &current = _state.current();
    ChannelsByWorkspace channels = current.channelsByWorkspace;
    QString workspaceId;
    QString channelName;

    bool found = false;
    bool createdDirectMessage = false;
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

    if (!found && channelId.startsWith(QLatin1String("dm_"))) {
        workspaceId = DirectMessages::workspaceOf(current, channelId);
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
        createdDirectMessage = true;
    } else if (!found) {
        workspaceId = current.firstWorkspaceId(false);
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
            channelName = QLatin1Char('#') + channelId;
        }
        channels.insert(workspaceId, list);
    }

    QSet<QString> &counted = _unreadIds[channelId];
    if (const auto place = findChannel(channels, channelId);
        place && channels.value(place->first).at(place->second).unreadCount <= 1)
        counted.clear();
    counted.insert(message.id);

    ChatState next = current.copyWith({.channelsByWorkspace = channels,
                                       .messagesByChannel = messages,
                                       .incomingNotificationMessage = message,
                                       .incomingNotificationChannelName = channelName,
                                       .incomingNotificationWorkspaceId = workspaceId,
                                       .incomingNotificationChannelId = channelId,
                                       .notificationTriggerCount = current.notificationTriggerCount + 1});
    compactAfterNewMessage(next, channelId);
    _state.apply(std::move(next));
    if (createdDirectMessage && _hooks.applyPresence)
        _hooks.applyPresence();
}

} // namespace vesk
