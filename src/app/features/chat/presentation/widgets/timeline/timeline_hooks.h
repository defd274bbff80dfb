#pragma once

#include "features/chat/domain/zorp_effect_type.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QObject;
class QPainter;
class QRect;
class QWidget;

namespace vesk {

struct MessageEntity;

// One entry of the bubble's effects menu.
struct EffectMenuEntry
{
    ZorpEffectType type;
    QString emoji;
    QString name;
    QColor colour;
};

// A picture from the network, decoded at most at `boundingSize` and never enlarged; `done` gets it, or
// nothing on failure, after the call returns and only while `receiver` lives.
using ImageLoader = std::function<void(const QString &url, QSize boundingSize, QObject *receiver,
                                       std::function<void(std::optional<QImage>)> done)>;

// Pieces of other screens that the message rows open or draw. An unset hook leaves its control
// inactive (the forward entry, the "+" of the quick reactions) or draws nothing (avatars, pictures).
struct TimelineHooks
{
    // The forward dialog for a message.
    std::function<void(QWidget *context, const MessageEntity &message)> forwardMessage;
    // The full emoji and effects picker; the chosen emoji goes to `chosen`.
    std::function<void(QWidget *context, std::function<void(const QString &emoji)> chosen)> emojiPicker;
    // The effects the workspace offers, in catalogue order.
    std::function<QList<EffectMenuEntry>(bool personalWorkspace)> effects;
    // Paints a sender's avatar (38 px) in a row.
    std::function<void(QPainter &painter, const QRect &rect, const MessageEntity &message)> paintAvatar;
    // Whether the avatar painted above for a message is one that changed.
    using AvatarConcerns = std::function<bool(const MessageEntity &message)>;
    // Calls `changed` while `receiver` lives whenever an avatar painted above may look different (a
    // person's photo changed, or one arrived), with which messages' avatars it concerns.
    std::function<void(QObject *receiver, std::function<void(const AvatarConcerns &concerns)> changed)>
        watchAvatars;
    // The message pictures, in the rows and in the full view.
    ImageLoader loadImage;
    // The picture at once when it is on hand (decoded now from kept bytes), at most at `boundingSize`;
    // null when it would have to be fetched. Never fetches.
    std::function<QImage(const QString &url, QSize boundingSize)> heldImage;
    // The picture's encoded bytes when they are on hand (an animated picture plays from them); empty
    // otherwise. Never fetches.
    std::function<QByteArray(const QString &url)> heldBytes;
};

} // namespace vesk
