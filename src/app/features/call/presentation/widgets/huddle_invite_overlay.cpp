/*
 * Shows or hides the full-window invitation card as the chat state changes. Every change of the
 * chat cubit runs refresh. refresh rebuilds the card only when the inviter id differs from the one
 * last shown. The card's two buttons forward to the cubit's decline and accept.
 */
#include "huddle_invite_overlay.h"

#include "call_icons.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "round_action_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_isolated_name.h"

namespace vesk {

namespace colors = tulvane::colors;

HuddleInviteOverlay::HuddleInviteOverlay(ChatCubit &chat, QWidget *parent)
    : CallCardLayer(parent)
    , _chat(chat)
{
    setObjectName(QStringLiteral("huddleInviteOverlay"));
    connect(&chat, &CubitBase::changed, this, &HuddleInviteOverlay::refresh);
    // Run once now so that an invitation already pending at construction shows at once.
    refresh();
}

void HuddleInviteOverlay::refresh()
{
    const ChatState &state = _chat.state();
    // _refreshed makes the first call act even with no inviter: an empty id would otherwise equal
    // the empty _shownInviter and skip hideCard.
    if (_refreshed && _shownInviter == state.incomingHuddleInviteInviterId)
        return;
    _refreshed = true;
    _shownInviter = state.incomingHuddleInviteInviterId;
    if (!state.incomingHuddleInviteInviterId) {
        hideCard();
        return;
    }
    // The cubit is the connections' context object, so Qt drops them if the cubit is destroyed
    // first.
    ChatCubit *chat = &_chat;
    auto *decline = new RoundActionButton(CallIcons::icon(CallIcons::Kind::hangUp, colors::white),
                                          colors::dangerRed, QStringLiteral("Recusar"));
    auto *join = new RoundActionButton(CallIcons::icon(CallIcons::Kind::phone, colors::white),
                                       colors::onlineGreen, QStringLiteral("Entrar"));
    connect(decline, &QAbstractButton::clicked, chat, [chat] { chat->declineHuddleInvite(); });
    connect(join, &QAbstractButton::clicked, chat, [chat] { chat->acceptHuddleInvite(); });
    // A missing inviter name shows as "Alguém", and a missing channel name shows as "Huddle".
    showCard(
        {state.incomingHuddleInviteInviterAvatar.value_or(QString()),
         textOr(state.incomingHuddleInviteInviterName, QStringLiteral("Alguém")),
         QStringLiteral("Chamando você pro Huddle em #")
             + tulvane::isolatedName(textOr(state.incomingHuddleInviteChannelName, QStringLiteral("Huddle"))),
         QString()},
        {decline, join});
}

} // namespace vesk
