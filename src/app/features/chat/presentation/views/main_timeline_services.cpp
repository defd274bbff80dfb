#include "main_timeline_services.h"

#include "app_scope.h"
#include "core/services/media_image_cache.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/dialogs/forward_message_dialog.h"
#include "features/chat/presentation/widgets/fx/emoji_effects_picker.h"
#include "features/chat/presentation/widgets/fx/zorp_effect_catalog.h"
#include "features/chat/presentation/widgets/paint_avatar.h"
#include "features/chat/presentation/widgets/sidebar_rows.h"
#include "timeline_picture_hooks.h"
#include "tulvane/tulvane_colors.h"

#include <QPainter>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// A sender's photo: in a direct message the peer's, elsewhere the first member with the sender's name.
QString peerPhoto(ChatCubit &chat, const MessageEntity &message)
{
    const ChatState &state = chat.state();
    const std::optional<ChannelEntity> channel = state.currentChannel();
    if (channel && channel->type == ChannelType::directMessage) {
        const std::optional<WorkspaceMemberEntity> peer
            = findDirectMessagePeer(state.members, state.selectedChannelId, [&chat](const QString &email) {
                  return chat.getDirectMessageChannelId(email);
              });
        return peer ? peer->avatarUrl.value_or(QString()) : QString();
    }
    for (const WorkspaceMemberEntity &member : state.members) {
        if (member.name == message.senderName)
            return member.avatarUrl.value_or(QString());
    }
    return {};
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
    ZorpServerClient *client = &scope.serverClient();
    TimelineHooks &hooks = services.hooks;
    hooks.forwardMessage = [chat](QWidget *context, const MessageEntity &message) {
        ForwardMessageDialog::show(context, *chat, message);
    };
    hooks.emojiPicker = [chat](QWidget *context, std::function<void(const QString &)> chosen) {
        EmojiEffectsPicker::show(context->window(), *chat, std::move(chosen));
    };
    hooks.effects = [](bool personal) {
        QList<EffectMenuEntry> entries;
        for (const ZorpEffectCatalogItem &item : effectsForWorkspace(personal))
            entries.append({item.type, item.emoji, item.name, item.color});
        return entries;
    };
    hooks.paintAvatar
        = [chat, cache, client](QPainter &painter, const QRect &rect, const MessageEntity &message) {
              AvatarLook look;
              look.emoji = message.senderAvatar.isEmpty() ? QStringLiteral("👤") : message.senderAvatar;
              if (message.isMine) {
                  look.photoUrl = client->avatarUrl().value_or(QString());
                  QColor tint = colors::accent;
                  tint.setAlphaF(0.2f);
                  look.background = tint;
                  look.borderColor = colors::accent;
              } else {
                  look.photoUrl = peerPhoto(*chat, message);
                  look.background = colors::panel;
                  look.borderColor = colors::border;
              }
              paintAvatar(painter, QRectF(rect), look, cache);
          };
    usePictureCache(hooks, cache);
    return services;
}

} // namespace vesk
