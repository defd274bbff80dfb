/*
 * Assembles the services the main window gives its message lists. Media, the chat server and
 * transcription come from the app scope. It also adds hooks for forwarding, emoji picking, effect
 * menus, avatar painting and watching avatar changes. An avatar's photo is resolved from a
 * snapshot of the members and the user's own photo. The watcher compares snapshots on each chat
 * change and reports which messages now show another face. A loaded image that is an avatar photo
 * repaints the rows that show it.
 */
#include "main_timeline_services.h"

#include "app_scope.h"
#include "core/services/media_image_cache.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/dialogs/forward_message_dialog.h"
#include "features/chat/presentation/widgets/fx/emoji_effects_picker.h"
#include "features/chat/presentation/widgets/fx/zorp_effect_catalog.h"
#include "features/chat/presentation/widgets/paint_avatar.h"
#include "features/chat/presentation/widgets/sidebar_rows.h"
#include "timeline_picture_hooks.h"
#include "tulvane/tulvane_colors.h"

#include <QPainter>
#include <algorithm>
#include <memory>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// What the avatars of the rows are drawn from, besides the messages: whose photo is where.
struct AvatarFaces
{
    QList<WorkspaceMemberEntity> members;
    QString own;
};

// The photo a message's avatar shows with `faces`: the user's own on its messages; in a direct message
// the peer's, elsewhere the first member with the sender's name.
QString photoOf(ChatCubit &chat, const AvatarFaces &faces, const MessageEntity &message)
{
    // Own messages always take the own avatar address, whatever the members list holds.
    if (message.isMine)
        return faces.own;
    const ChatState &state = chat.state();
    const std::optional<ChannelEntity> channel = state.currentChannel();
    // In a direct message, the peer is found from the selected channel, so the sender's name plays
    // no part.
    if (channel && channel->type == ChannelType::directMessage) {
        const std::optional<WorkspaceMemberEntity> peer
            = findDirectMessagePeer(faces.members, state.selectedChannelId, [&chat](const QString &email) {
                  return chat.getDirectMessageChannelId(email);
              });
        return peer ? peer->avatarUrl.value_or(QString()) : QString();
    }
    // Elsewhere the match is by display name. The first member with that name wins, so two members
    // sharing a name show the first one's photo.
    for (const WorkspaceMemberEntity &member : faces.members) {
        if (member.name == message.senderName)
            return member.avatarUrl.value_or(QString());
    }
    return {};
}

AvatarFaces facesOf(const ChatState &state)
{
    return AvatarFaces {state.members, state.ownAvatarUrl};
}

bool sameAvatarFaces(const AvatarFaces &seen, const ChatState &state)
{
    if (seen.own != state.ownAvatarUrl || seen.members.size() != state.members.size())
        return false;
    // Shared data means the list is an unchanged copy, so the field-by-field walk is skipped.
    if (seen.members.constData() == state.members.constData())
        return true;
    for (qsizetype i = 0; i < seen.members.size(); ++i) {
        const WorkspaceMemberEntity &before = seen.members.at(i);
        const WorkspaceMemberEntity &now = state.members.at(i);
        // Only name, email and avatar address are compared, because these are the member fields
        // photoOf reads.
        if (before.name != now.name || before.email != now.email || before.avatarUrl != now.avatarUrl)
            return false;
    }
    return true;
}

bool isAvatarPhoto(const ChatState &state, const QString &url)
{
    if (url == state.ownAvatarUrl)
        return true;
    return std::any_of(state.members.cbegin(), state.members.cend(),
                       [&url](const WorkspaceMemberEntity &member) { return member.avatarUrl == url; });
}

// Only the rows whose face is another now are repainted: a member list that grows by people without a
// photo, or by people with no message in view, repaints nothing.
void followAvatarFaces(ChatCubit *chat, MediaImageCache *cache, QObject *receiver,
                       std::function<void(const TimelineHooks::AvatarConcerns &)> changed)
{
    // The snapshot sits in a shared_ptr so that every call of the connected lambda reads and
    // updates the same faces.
    auto seen = std::make_shared<AvatarFaces>(facesOf(chat->state()));
    QObject::connect(chat, &ChatCubit::changed, receiver, [chat, seen, changed] {
        const ChatState &state = chat->state();
        if (sameAvatarFaces(*seen, state))
            return;
        const AvatarFaces before = *seen;
        *seen = facesOf(state);
        const AvatarFaces now = *seen;
        // The predicate refers to the local snapshots before and now, so it is valid only during
        // this call to changed.
        changed([chat, &before, &now](const MessageEntity &message) {
            return photoOf(*chat, before, message) != photoOf(*chat, now, message);
        });
    });
    QObject::connect(cache, &MediaImageCache::imageReady, receiver, [chat, changed](const QString &url) {
        // Images that are not anyone's avatar photo repaint nothing.
        if (!isAvatarPhoto(chat->state(), url))
            return;
        const AvatarFaces now = facesOf(chat->state());
        // Only rows whose current face resolves to the loaded address are marked for repaint.
        changed(
            [chat, &now, &url](const MessageEntity &message) { return photoOf(*chat, now, message) == url; });
    });
}

} // namespace

TimelineServices mainTimelineServices(AppScope &scope)
{
    TimelineServices services;
    services.media = &scope.authenticatedMedia();
    services.chatServer = scope.services().chatServer;
    services.transcription = &scope.transcriptionService();
    ChatCubit *chat = &scope.chatCubit();
    MediaImageCache *cache = &scope.mediaImageCache();
    TimelineHooks &hooks = services.hooks;
    hooks.forwardMessage = [chat, cache](QWidget *context, const MessageEntity &message) {
        ForwardMessageDialog::show(context, *chat, message, cache);
    };
    hooks.emojiPicker = [chat](QWidget *context, std::function<void(const QString &)> chosen) {
        EmojiEffectsPicker::show(context->window(), *chat, std::move(chosen));
    };
    hooks.effects = [](bool personal) {
        QList<EffectMenuEntry> entries;
        // The effect menu lists the catalog's effects for a personal or a shared workspace, chosen
        // by the flag.
        for (const ZorpEffectCatalogItem &item : effectsForWorkspace(personal))
            entries.append({item.type, item.emoji, item.name, item.color});
        return entries;
    };
    hooks.paintAvatar = [chat, cache](QPainter &painter, const QRect &rect, const MessageEntity &message) {
        AvatarLook look;
        // Messages without a sender avatar fall back to a generic person emoji.
        look.emoji = message.senderAvatar.isEmpty() ? QStringLiteral("👤") : message.senderAvatar;
        if (message.isMine) {
            // The user's face as the badge and the member row show it, whatever a copy carries.
            look.emoji = chat->ownAvatar().value_or(look.emoji);
            QColor tint = colors::accent;
            tint.setAlphaF(0.2f);
            look.background = tint;
            look.borderColor = colors::accent;
        } else {
            look.background = colors::panel;
            look.borderColor = colors::border;
        }
        // The photo is resolved from the current state on each paint, so a changed face shows as
        // soon as the row repaints.
        look.photoUrl = photoOf(*chat, facesOf(chat->state()), message);
        paintAvatar(painter, QRectF(rect), look, cache);
    };
    hooks.watchAvatars = [chat, cache](QObject *receiver,
                                       std::function<void(const TimelineHooks::AvatarConcerns &)> changed) {
        followAvatarFaces(chat, cache, receiver, std::move(changed));
    };
    usePictureCache(hooks, cache);
    return services;
}

} // namespace vesk
