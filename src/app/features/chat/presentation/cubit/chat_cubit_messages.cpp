#include "chat_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/resolve_display_name.h"
#include "message_inbox.h"

#include <QDateTime>

namespace vesk {

namespace {

struct Nudge
{
    ZorpEffectType effect;
    QString text;
};

Nudge nudgeFor(const QString &kind, const QString &name)
{
    const ZorpEffectType effect = ChatCubit::effectTypeFromWire(kind);
    switch (effect) {
    case ZorpEffectType::fire:
        return {effect, QStringLiteral("🔥 ") + name + QStringLiteral(" colocou FOGO na tela!")};
    case ZorpEffectType::melt:
        return {effect, QStringLiteral("🫠 ") + name + QStringLiteral(" fez a tela DERRETER!")};
    case ZorpEffectType::bugSwarm:
        return {effect, QStringLiteral("🐛 ") + name + QStringLiteral(" soltou uma INVASÃO DE BUGS na tela!")};
    case ZorpEffectType::wolfPack:
        return {effect,
                QStringLiteral("🐺 ") + name + QStringLiteral(" disparou um UIVADO DE GUERRA (WAR ROOM)!")};
    case ZorpEffectType::bite:
        return {effect,
                QStringLiteral("🦷 ") + name + QStringLiteral(" deu uma MORDIDINHA LEVE de lembrete!")};
    case ZorpEffectType::shake:
        break;
    }
    return {ZorpEffectType::shake,
            QStringLiteral("⚡ ") + name + QStringLiteral(" deu um ZORPIDO e chacoalhou a tela!")};
}

} // namespace

void ChatCubit::initMessageListeners()
{
    for (const QMetaObject::Connection &connection : _inbox->subscribe())
        own(connection);
    own(QObject::connect(&_serverClient, &ZorpServerClient::onNudge, this, &ChatCubit::handleIncomingNudge));
}

void ChatCubit::handleIncomingNudge(const NudgeEvent &nudge)
{
    const QString me = chatUserId().trimmed().toLower();
    if (!me.isEmpty() && me == nudge.senderId.trimmed().toLower())
        return;
    _incomingNudgeChannelId = nudge.channelId;
    const Nudge effect = nudgeFor(nudge.kind, resolveDisplayName(nudge.senderId, state().members));

    MessageEntity notice;
    notice.id = QString::number(nextMillis());
    notice.senderName = resolveDisplayName(nudge.senderId, state().members);
    notice.senderAvatar = QStringLiteral("🐶");
    notice.content = effect.text;
    notice.type = MessageType::nudge;
    notice.timestamp = QDateTime::currentDateTime();
    notice.isRead = true;

    MessageList list = state().currentMessages();
    list.append(notice);
    MessagesByChannel messages = state().messagesByChannel;
    messages.insert(state().selectedChannelId, list);
    const bool shakes = effect.effect == ZorpEffectType::shake;
    ChatState next = state().copyWith({.messagesByChannel = messages,
                                       .shakeTriggerCount = state().shakeTriggerCount + (shakes ? 1 : 0),
                                       .activeEffect = effect.effect});
    // The channel of an effect is known only for one triggered here: a received effect that replaces an
    // own one must not carry the own one's channel (a received wolf pack would join the wrong huddle).
    next.activeEffectChannelId.reset();
    next.activeEffectChannelName.reset();
    emit(next);
}

} // namespace vesk
