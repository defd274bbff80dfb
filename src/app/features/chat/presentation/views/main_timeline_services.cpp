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
#include "tulvane/tulvane_colors.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

using ImageDone = std::function<void(std::optional<QImage>)>;

void answer(const QImage &image, const ImageDone &done)
{
    if (image.isNull())
        done(std::nullopt);
    else
        done(image);
}

// Hands the picture to `done` once it is there, never from inside the call that asked for it.
void loadWithin(MediaImageCache *cache, const QString &url, QSize bounding, QObject *receiver, ImageDone done)
{
    const QImage now = cache->image(url, bounding, MediaImageCache::Fit::within);
    if (!now.isNull() || cache->hasFailed(url)) {
        QTimer::singleShot(0, receiver, [now, done = std::move(done)] { answer(now, done); });
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection
        = QObject::connect(cache, &MediaImageCache::imageReady, receiver,
                           [cache, url, bounding, connection, done = std::move(done)](const QString &ready) {
                               if (ready != url)
                                   return;
                               QObject::disconnect(*connection);
                               answer(cache->image(url, bounding, MediaImageCache::Fit::within), done);
                           });
}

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

ImageLoader cachedImageLoader(MediaImageCache &cache)
{
    return [cache = &cache](const QString &url, QSize bounding, QObject *receiver, ImageDone done) {
        loadWithin(cache, url, bounding, receiver, std::move(done));
    };
}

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
    hooks.loadImage = cachedImageLoader(*cache);
    return services;
}

} // namespace vesk
