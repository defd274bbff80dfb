/*
 * Shows the full-window card for the direct call the chat state names, and hides it when there is
 * none. The constructor connects refresh to the chat cubit's change signal and runs it once.
 * refresh compares the incoming and outgoing peer ids with the last pair shown and rebuilds only
 * when they differ. It picks the card with cardFor, makes new round buttons wired to the chat
 * cubit's decline, accept or cancel calls, and passes them to showCard with the peer's avatar,
 * name, status line and photo.
 */
#include "call_overlay.h"

#include "call_icons.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "round_action_button.h"
#include "tulvane/tulvane_colors.h"

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// The photo of the member a call is with, by the user id or address the call names them by.
QString photoOf(const ChatState &state, const std::optional<QString> &peer)
{
    // With no peer id there is nothing to look up, so there is no photo.
    if (!peer)
        return {};
    for (const WorkspaceMemberEntity &member : state.members) {
        if (member.id == *peer || member.email.compare(*peer, Qt::CaseInsensitive) == 0)
            return member.avatarUrl.value_or(QString());
    }
    // An id that no member has gives an empty photo, not a failure.
    return {};
}

} // namespace

CallOverlay::CallOverlay(ChatCubit &chat, MediaImageCache *photos, QWidget *parent)
    : CallCardLayer(parent)
    , _chat(chat)
{
    setObjectName(QStringLiteral("callOverlay"));
    setPhotoCache(photos);
    connect(&chat, &CubitBase::changed, this, &CallOverlay::refresh);
    refresh();
}

CallOverlay::Card CallOverlay::cardFor(const ChatState &state)
{
    // Incoming is tested first, so it wins when both ids are set.
    if (state.incomingCallPeerId)
        return Card::Incoming;
    return state.outgoingCallPeerId ? Card::Outgoing : Card::None;
}

void CallOverlay::refresh()
{
    const ChatState &state = _chat.state();
    const std::pair ids {state.incomingCallPeerId, state.outgoingCallPeerId};
    // _shownIds starts empty and so never equals the first pair; the first refresh always runs,
    // even when both ids are empty.
    if (_shownIds == ids)
        return;
    _shownIds = ids;
    const Card card = cardFor(state);
    if (card == Card::None) {
        hideCard();
        return;
    }
    // The lambdas capture this pointer and use the chat cubit as connection context, so the
    // connections end when the cubit is destroyed.
    ChatCubit *chat = &_chat;
    if (card == Card::Incoming) {
        auto *decline = new RoundActionButton(CallIcons::icon(CallIcons::Kind::hangUp, colors::white),
                                              colors::dangerRed, QStringLiteral("Recusar"));
        auto *accept = new RoundActionButton(CallIcons::icon(CallIcons::Kind::phone, colors::white),
                                             colors::onlineGreen, QStringLiteral("Aceitar"));
        connect(decline, &QAbstractButton::clicked, chat, [chat] { chat->declineDirectCall(); });
        connect(accept, &QAbstractButton::clicked, chat, [chat] { chat->acceptDirectCall(); });
        showCard({state.incomingCallPeerAvatar.value_or(QString()),
                  textOr(state.incomingCallPeerName, QStringLiteral("Contato")),
                  QStringLiteral("Chamada de voz recebida"), photoOf(state, state.incomingCallPeerId)},
                 {decline, accept});
        return;
    }
    auto *cancel = new RoundActionButton(CallIcons::icon(CallIcons::Kind::hangUp, colors::white),
                                         colors::dangerRed, QStringLiteral("Cancelar"));
    connect(cancel, &QAbstractButton::clicked, chat, [chat] { chat->cancelOutgoingCall(); });
    showCard({state.outgoingCallPeerAvatar.value_or(QString()),
              textOr(state.outgoingCallPeerName, QStringLiteral("Contato")), QStringLiteral("Chamando..."),
              photoOf(state, state.outgoingCallPeerId)},
             {cancel});
}

} // namespace vesk
