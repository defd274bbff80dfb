#include "picture_animation.h"

#include <QImageReader>
#include <QMovie>

namespace vesk {

bool PictureAnimation::isPlayable(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.supportsAnimation())
        return false;
    const QSize own = reader.size();
    return own.isValid() && own.width() <= kLargestPlayed.width() && own.height() <= kLargestPlayed.height()
        && reader.imageCount() > 1;
}

PictureAnimation::PictureAnimation(const QByteArray &bytes, QSize size, QObject *parent)
    : QObject(parent)
{
    _bytes.setData(bytes);
    _bytes.open(QIODevice::ReadOnly);
    _movie = new QMovie(&_bytes, QByteArray(), this);
    _movie->setScaledSize(size);
    connect(_movie, &QMovie::frameChanged, this, &PictureAnimation::frameChanged);
}

PictureAnimation::~PictureAnimation()
{
    // The movie reads the buffer until it goes.
    delete _movie;
}

QSize PictureAnimation::ownSize() const
{
    QBuffer buffer;
    buffer.setData(_bytes.data());
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

void PictureAnimation::setSize(QSize size)
{
    _movie->setScaledSize(size);
}

void PictureAnimation::play()
{
    if (_movie->state() == QMovie::Paused)
        _movie->setPaused(false);
    else if (_movie->state() == QMovie::NotRunning)
        _movie->start();
}

void PictureAnimation::pause()
{
    if (_movie->state() == QMovie::Running)
        _movie->setPaused(true);
}

bool PictureAnimation::isPlaying() const
{
    return _movie->state() == QMovie::Running;
}

QImage PictureAnimation::frame() const
{
    return _movie->currentImage();
}

} // namespace vesk
