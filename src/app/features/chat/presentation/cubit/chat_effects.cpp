/*
 * Builds the local notices for screen effects and nudges, puts them into the chat state and
 * exchanges them with the server. trigger appends a sender notice to the open channel, starts the
 * effect with that channel's id and name, and sends the nudge. handleIncoming drops the user's own
 * echo, appends a received notice to the open channel and starts the effect with no channel.
 * acknowledge clears the effect and posts a confirmation, either through the composer hook or
 * directly into another channel. _incomingChannelId links these: handleIncoming sets it, trigger
 * and acknowledge clear it.
 */
#include "chat_effects.h"

#include "chat_state_port.h"
#include "direct_messages.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/resolve_display_name.h"
#include "millisecond_ids.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QDateTime>
#include <array>
#include <utility>

namespace vesk {

namespace {

// Both wireName and typeFromWire scan this table, so an effect type without a row is sent as
// "shake" and its name is read back as shake.
const std::array<std::pair<ZorpEffectType, const char *>, 6> kWireNames {{
    {ZorpEffectType::shake, "shake"},
    {ZorpEffectType::fire, "fire"},
    {ZorpEffectType::melt, "melt"},
    {ZorpEffectType::bugSwarm, "bug_swarm"},
    {ZorpEffectType::wolfPack, "wolf_pack"},
    {ZorpEffectType::bite, "bite"},
}};

// Only fire, melt and bug swarm put the target in the sentence; the empty return is reached only
// for a value outside the enum.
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

// Shake and any value outside the enum fall through the switch to the shake sentence after it.
QString receivedNotice(ZorpEffectType effect, const QString &sender)
{
    const QString name = tulvane::isolatedName(sender);
    switch (effect) {
    case ZorpEffectType::fire:
        return QStringLiteral("🔥 ") + name + QStringLiteral(" colocou FOGO na tela!");
    case ZorpEffectType::melt:
        return QStringLiteral("🫠 ") + name + QStringLiteral(" fez a tela DERRETER!");
    case ZorpEffectType::bugSwarm:
        return QStringLiteral("🐛 ") + name + QStringLiteral(" soltou uma INVASÃO DE BUGS na tela!");
    case ZorpEffectType::wolfPack:
        return QStringLiteral("🐺 ") + name + QStringLiteral(" disparou um UIVADO DE GUERRA (WAR ROOM)!");
    case ZorpEffectType::bite:
        return QStringLiteral("🦷 ") + name + QStringLiteral(" deu uma MORDIDINHA LEVE de lembrete!");
    case ZorpEffectType::shake:
        break;
    }
    return QStringLiteral("⚡ ") + name + QStringLiteral(" deu um ZORPIDO e chacoalhou a tela!");
}

// Who the sender's notice names: the other person of a direct conversation, else everyone.
QString targetName(const std::optional<ChannelEntity> &channel)
{
    if (!channel || channel->type != ChannelType::directMessage)
        return QStringLiteral("todos");
    // An unnamed direct conversation gets a phrase instead of an empty name inside the sentence.
    if (channel->name.isEmpty())
        return QStringLiteral("quem você chamou");
    return tulvane::isolatedName(channel->name);
}

} // namespace

ChatEffects::ChatEffects(ChatStatePort &state, ZorpServerClient &serverClient, MillisecondIds &ids,
                         Hooks hooks)
    : _state(state)
    , _serverClient(serverClient)
    , _ids(ids)
    , _hooks(std::move(hooks))
{ }

// Linear scan of the six rows; the trailing fallback only matters for a value with no row.
QString ChatEffects::wireName(ZorpEffectType effect)
{
    for (const auto &[type, name] : kWireNames) {
        if (type == effect)
            return QLatin1String(name);
    }
    return QStringLiteral("shake");
}

ZorpEffectType ChatEffects::typeFromWire(const std::optional<QString> &name)
{
    // A missing kind is a shake, so an older or kindless nudge still plays something.
    if (!name)
        return ZorpEffectType::shake;
    for (const auto &[type, wire] : kWireNames) {
        // Case-sensitive: "Fire" or " fire" matches no row and becomes shake.
        if (*name == QLatin1String(wire))
            return type;
    }
    return ZorpEffectType::shake;
}

void ChatEffects::trigger(ZorpEffectType effect)
{
    const ChatState &current = _state.current();
    const std::optional<ChannelEntity> channel = current.currentChannel();
    // The notice id is this millisecond value written as a decimal string.
    const qint64 now = _ids.now();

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
    // current is a const reference, so the list and the map are copied, the notice appended and
    // the list stored back under the open channel's id.
    MessageList list = current.currentMessages();
    list.append(notice);
    MessagesByChannel messages = current.messagesByChannel;
    messages.insert(channelId, list);
    std::optional<QString> channelName;
    if (channel)
        channelName = channel->name;
    // The own effect replaces a received one: a confirmation now belongs to the open channel.
    _incomingChannelId.clear();
    ChatState next = current.copyWith(
        {.messagesByChannel = messages,
         .shakeTriggerCount = current.shakeTriggerCount + (effect == ZorpEffectType::shake ? 1 : 0),
         .activeEffect = effect,
         .activeEffectChannelId = channelId});
    // copyWith keeps a field given no value, so an absent channel name is set here.
    next.activeEffectChannelName = channelName;
    _state.apply(std::move(next));
    // Sent after the local state is applied, so the notice is already shown; the scope is read
    // from the state that was just applied.
    _serverClient.sendNudge(channelId, wireName(effect), _state.current().workspaceScope());
}

void ChatEffects::clear()
{
    // Leaves messages, the shake counter and _incomingChannelId as they are; acknowledge clears
    // the last itself.
    _state.apply(_state.current().copyWith({.clearActiveEffect = true}));
}

void ChatEffects::acknowledge()
{
    QString channelId = _state.current().selectedChannelId;
    // Example: a nudge arrived from channel B while A is open; the confirmation goes to B. After
    // trigger or a prior acknowledge the id is empty and the open channel is used.
    if (!_incomingChannelId.isEmpty())
        channelId = _incomingChannelId;
    // Cleared before anything is sent, so a second acknowledge targets the open channel.
    _incomingChannelId.clear();
    clear();
    const QString name = _serverClient.userName().value_or(QStringLiteral("Você"));
    const QString text = QStringLiteral("✅ ") + name + QStringLiteral(" confirmou o alerta e está ciente.");
    // Only the open channel goes through the composer hook; any other channel is written directly.
    if (channelId == _state.current().selectedChannelId)
        _hooks.sendToOpenChannel(text);
    else
        sendConfirmationTo(channelId, text);
}

void ChatEffects::sendConfirmationTo(const QString &channelId, const QString &text)
{
    // Another channel than the open one: the reply target belongs to the open composer and stays.
    MessageEntity copy = _hooks.newLocalCopy(text);
    copy.replyToId.reset();
    copy.replyToSender.reset();
    copy.replyToContent.reset();
    const ChatState &current = _state.current();
    // value() gives an empty list for a channel with no loaded messages, so the copy then starts
    // that channel's list.
    MessageList list = current.messagesByChannel.value(channelId);
    list.append(copy);
    MessagesByChannel messages = current.messagesByChannel;
    messages.insert(channelId, list);
    _state.apply(current.copyWith({.messagesByChannel = messages}));
    const QString scope
        = DirectMessages::workspaceIdFromChannelId(channelId).value_or(_state.current().workspaceScope());
    _serverClient.sendChatMessage(channelId, text, copy.id, scope);
}

void ChatEffects::handleIncoming(const NudgeEvent &nudge)
{
    const QString me = _serverClient.userId().value_or(QString()).trimmed().toLower();
    if (!me.isEmpty() && me == nudge.senderId.trimmed().toLower())
        return;
    // Remembered for acknowledge, while the notice itself goes into the open channel, not into
    // nudge.channelId.
    _incomingChannelId = nudge.channelId;
    const ChatState &current = _state.current();
    const ZorpEffectType effect = typeFromWire(nudge.kind);
    const QString name = resolveDisplayName(nudge.senderId, current.members);

    MessageEntity notice;
    // Uses nextMillis, where trigger uses now.
    notice.id = QString::number(_ids.nextMillis());
    notice.senderName = name;
    notice.senderAvatar = QStringLiteral("🐶");
    notice.content = receivedNotice(effect, name);
    notice.type = MessageType::nudge;
    notice.timestamp = QDateTime::currentDateTime();
    notice.isRead = true;

    MessageList list = current.currentMessages();
    list.append(notice);
    MessagesByChannel messages = current.messagesByChannel;
    // Stored under the open channel's id, matching the list currentMessages returned.
    messages.insert(current.selectedChannelId, list);
    const bool shakes = effect == ZorpEffectType::shake;
    ChatState next = current.copyWith({.messagesByChannel = messages,
                                       .shakeTriggerCount = current.shakeTriggerCount + (shakes ? 1 : 0),
                                       .activeEffect = effect});
    // The channel of an effect is known only for one triggered here: a received effect that replaces an
    // own one must not carry the own one's channel (a received wolf pack would join the wrong huddle).
    next.activeEffectChannelId.reset();
    next.activeEffectChannelName.reset();
    _state.apply(std::move(next));
}

} // namespace vesk
