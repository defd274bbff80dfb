/*
 * Holds one PictureAnimation per message id, each parented to this object and removed from the
 * hash when let go; every frameChanged of one calls the repaint function with that row's id alone,
 * so only that row is redrawn.
 */
#include "playing_pictures.h"

#include "picture_animation.h"

namespace vesk {

PlayingPictures::PlayingPictures(std::function<void(const QString &)> repaint, QObject *parent)
    : QObject(parent)
    , _repaint(std::move(repaint))
{ }

void PlayingPictures::keepOnly(const QStringList &messageIds)
{
    for (auto it = _playing.begin(); it != _playing.end();) {
        if (messageIds.contains(it.key())) {
            ++it;
            continue;
        }
        // Deleting the animation also ends its connection, so a row let go asks for no more
        // repaints.
        delete it.value();
        it = _playing.erase(it);
    }
}

void PlayingPictures::play(const QString &messageId, const QByteArray &bytes, QSize size)
{
    if (isPlaying(messageId) || isFull() || bytes.isEmpty() || size.isEmpty())
        return;
    auto *animation = new PictureAnimation(bytes, size, this);
    _playing.insert(messageId, animation);
    connect(animation, &PictureAnimation::frameChanged, this, [this, messageId] { _repaint(messageId); });
    animation->play();
}

QImage PlayingPictures::frame(const QString &messageId) const
{
    const PictureAnimation *animation = _playing.value(messageId);
    return animation ? animation->frame() : QImage();
}

} // namespace vesk
