#include "chat_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "millisecond_ids.h"

#include <QDateTime>
#include <array>
#include <utility>

namespace vesk {

namespace {

const std::array<std::pair<ZorpEffectType, const char *>, 6> kWireNames {{
    {ZorpEffectType::shake, "shake"},
    {ZorpEffectType::fire, "fire"},
    {ZorpEffectType::melt, "melt"},
    {ZorpEffectType::bugSwarm, "bug_swarm"},
    {ZorpEffectType::wolfPack, "wolf_pack"},
    {ZorpEffectType::bite, "bite"},
}};

QString senderNotice(ZorpEffectType effect, const QString &target)
{
    switch (effect) {
    case ZorpEffectType::shake:
        return QStringLiteral("⚡ Você deu um ZORPIDO e chacoalhou a tela!");
    case ZorpEffectType::fire:
        return QStringLiteral("🔥 Você colocou FOGO na tela de ") + target + QStringLiteral("!");
    case ZorpEffectType::melt:
        return QStringLiteral("🫠 Você fez a tela de ") + target + QStringLiteral(" DERRETER!");
    case ZorpEffectType::bugSwarm:
        return QStringLiteral("🐛 Você soltou uma INVASÃO DE BUGS na tela de ") + target + QStringLiteral("!");
    case ZorpEffectType::wolfPack:
        return QStringLiteral("🐺 Você disparou um UIVADO DE GUERRA (WAR ROOM)!");
    case ZorpEffectType::bite:
        return QStringLiteral("🦷 Você deu uma MORDIDINHA LEVE de lembrete!");
    }
    return {};
}

// Who the sender's notice names: the other person of a direct conversation, else everyone.
QString targetName(const std::optional<ChannelEntity> &channel)
{
    if (!channel || channel->type != ChannelType::directMessage)
        return QStringLiteral("todos");
    if (channel->name.isEmpty())
        return QStringLiteral("quem você chamou");
    return channel->name;
}

} // namespace

QString ChatCubit::effectWireName(ZorpEffectType effect)
{
    for (const auto &[type, name] : kWireNames) {
        if (type == effect)
            return QLatin1String(name);
    }
    return QStringLiteral("shake");
}

ZorpEffectType ChatCubit::effectTypeFromWire(const std::optional<QString> &name)
{
    if (!name)
        return ZorpEffectType::shake;
    for (const auto &[type, wire] : kWireNames) {
        if (*name == QLatin1String(wire))
            return type;
    }
    return ZorpEffectType::shake;
}

void ChatCubit::triggerSuperZorp(ZorpEffectType effect)
{
    const ChatState &current = state();
    const std::optional<ChannelEntity> channel = current.currentChannel();
    const qint64 now = _ids->now();

    MessageEntity notice;
    notice.id = QString::number(now);
    notice.senderName = QStringLiteral("Você");
    notice.senderAvatar = QStringLiteral("🐕");
    notice.content = senderNotice(effect, targetName(channel));
    notice.type = MessageType::nudge;
    notice.timestamp = QDateTime::currentDateTime();
    notice.isMine = true;
    notice.isRead = true;

    const QString channelId = current.selectedChannelId;
    MessageList list = current.currentMessages();
    list.append(notice);
    MessagesByChannel messages = current.messagesByChannel;
    messages.insert(channelId, list);
    std::optional<QString> channelName;
    if (channel)
        channelName = channel->name;
    // The own effect replaces a received one: a confirmation now belongs to the open channel.
    _incomingNudgeChannelId.clear();
    ChatState next = current.copyWith(
        {.messagesByChannel = messages,
         .shakeTriggerCount = current.shakeTriggerCount + (effect == ZorpEffectType::shake ? 1 : 0),
         .activeEffect = effect,
         .activeEffectChannelId = channelId});
    // copyWith keeps a field given no value, so an absent channel name is set here.
    next.activeEffectChannelName = channelName;
    emit(next);
    _serverClient.sendNudge(channelId, effectWireName(effect), state().workspaceScope());
}

void ChatCubit::nudgeScreen()
{
    triggerSuperZorp(ZorpEffectType::shake);
}

void ChatCubit::clearActiveEffect()
{
    emit(state().copyWith({.clearActiveEffect = true}));
}

void ChatCubit::acknowledgeEffect()
{
    QString channelId = state().selectedChannelId;
    if (!_incomingNudgeChannelId.isEmpty())
        channelId = _incomingNudgeChannelId;
    _incomingNudgeChannelId.clear();
    clearActiveEffect();
    const QString name = _serverClient.userName().value_or(QStringLiteral("Você"));
    const QString text = QStringLiteral("✅ ") + name + QStringLiteral(" confirmou o alerta e está ciente.");
    if (channelId == state().selectedChannelId)
        sendMessage(text);
    else
        sendConfirmationTo(channelId, text);
}

void ChatCubit::sendConfirmationTo(const QString &channelId, const QString &text)
{
    // Another channel than the open one: the reply target belongs to the open composer and stays.
    MessageEntity copy = newLocalCopy(text, MessageType::text, true);
    copy.replyToId.reset();
    copy.replyToSender.reset();
    copy.replyToContent.reset();
    MessageList list = state().messagesByChannel.value(channelId);
    list.append(copy);
    MessagesByChannel messages = state().messagesByChannel;
    messages.insert(channelId, list);
    emit(state().copyWith({.messagesByChannel = messages}));
    const QString scope = workspaceIdFromDmChannelId(channelId).value_or(state().workspaceScope());
    _serverClient.sendChatMessage(channelId, text, copy.id, scope);
}

} // namespace vesk
