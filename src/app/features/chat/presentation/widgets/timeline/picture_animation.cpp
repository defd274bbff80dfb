/*
 * Plays an animated picture: a worker thread decodes the next frame at the wanted size while the
 * current one shows, and a single-shot timer swaps it in after its delay. Pausing keeps the
 * leftover delay, the end of a pass rewinds the decoder, and a decoding error stops playback for
 * good.
 */
#include "picture_animation.h"

#include "core/log.h"

#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace vesk {

namespace {

PictureFrames::Frame readNext(std::shared_ptr<PictureFrames> frames, QSize size)
{
    return frames->next(size);
}

} // namespace

// Playable only when the reader can animate, knows its size within kLargestPlayed, and holds more
// than one frame.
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
    , _bytes(bytes)
    , _size(size)
    , _frames(std::make_shared<PictureFrames>(bytes))
{
    _due.setSingleShot(true);
    connect(&_due, &QTimer::timeout, this, &PictureAnimation::advance);
}

QSize PictureAnimation::ownSize() const
{
    QBuffer buffer;
    buffer.setData(_bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

void PictureAnimation::setSize(QSize size)
{
    _size = size;
}

void PictureAnimation::play()
{
    if (_playing || _broken)
        return;
    _playing = true;
    if (_remainingMs > 0)
        _due.start(_remainingMs);
    else
        advance();
}

void PictureAnimation::pause()
{
    if (!_playing)
        return;
    _playing = false;
    // At least 1 so play restarts the timer rather than jumping to the next frame; -1 means no
    // delay was pending.
    _remainingMs = _due.isActive() ? std::max(1, _due.remainingTime()) : -1;
    _due.stop();
}

bool PictureAnimation::isPlaying() const
{
    return _playing;
}

QImage PictureAnimation::frame() const
{
    return _frame;
}

// When the frame read ahead is ready it is shown; otherwise the timer ran out first, and _late
// makes arrived show the frame as soon as it comes.
void PictureAnimation::advance()
{
    _remainingMs = -1;
    if (_ahead) {
        PictureFrames::Frame next = std::move(*_ahead);
        _ahead.reset();
        show(std::move(next));
        return;
    }
    _late = true;
    readAhead();
}

void PictureAnimation::show(PictureFrames::Frame frame)
{
    _late = false;
    _frame = std::move(frame.image);
    _due.start(frame.delayMs);
    Q_EMIT frameChanged();
    readAhead();
}

QCoro::Task<void> PictureAnimation::readAhead()
{
    // At most one read runs at a time, and none while a frame already waits or playback is paused.
    if (_reading || _ahead || !_playing)
        co_return;
    _reading = true;
    // The object may be destroyed during the read; the shared frames outlive it and the result is
    // then dropped.
    const QPointer<PictureAnimation> self(this);
    PictureFrames::Frame frame = co_await QtConcurrent::run(&readNext, _frames, _size);
    if (self)
        arrived(std::move(frame));
}

void PictureAnimation::arrived(PictureFrames::Frame frame)
{
    _reading = false;
    if (frame.image.isNull()) {
        // The last pass ended, or the picture broke off: the frame shown stays. An ended one plays from
        // its first frame when asked again, a broken one no more.
        _playing = false;
        _late = false;
        _remainingMs = -1;
        _due.stop();
        if (frame.error.isEmpty()) {
            _frames = std::make_shared<PictureFrames>(_bytes);
            return;
        }
        _broken = true;
        logLine("PictureAnimation", QStringLiteral("the animation stops: ") + frame.error);
        return;
    }
    // A frame that comes before the timer runs out waits in _ahead until advance takes it.
    if (_late && _playing)
        show(std::move(frame));
    else
        _ahead = std::move(frame);
}

} // namespace vesk
