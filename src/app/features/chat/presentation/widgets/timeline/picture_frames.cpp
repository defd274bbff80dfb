#include "picture_frames.h"

namespace vesk {

namespace {

// What browsers do with a delay this short: a GIF asking for none would keep a worker busy for nothing.
constexpr int kShortestDelayMs = 10;
constexpr int kShortDelayTakenAsMs = 100;

} // namespace

PictureFrames::PictureFrames(const QByteArray &bytes)
    : _bytes(bytes)
{ }

void PictureFrames::open()
{
    _buffer.close();
    _buffer.setData(_bytes);
    _buffer.open(QIODevice::ReadOnly);
    _reader = std::make_unique<QImageReader>(&_buffer);
    _read = 0;
}

PictureFrames::Frame PictureFrames::next(QSize size)
{
    if (!_reader) {
        open();
        _count = _reader->imageCount();
        // A GIF's loop count: 0 plays once, -1 for ever, n plays n more times.
        _passesLeft = _reader->loopCount();
    } else if (_read == _count) {
        if (_passesLeft == 0)
            return {};
        if (_passesLeft > 0)
            --_passesLeft;
        open();
    }
    Frame frame;
    if (!_reader->read(&frame.image) || frame.image.isNull()) {
        frame.image = QImage();
        frame.error = QStringLiteral("frame %1 of %2 could not be read: %3")
                          .arg(_read + 1)
                          .arg(_count)
                          .arg(_reader->errorString());
        return frame;
    }
    ++_read;
    const int delay = _reader->nextImageDelay();
    frame.delayMs = delay <= kShortestDelayMs ? kShortDelayTakenAsMs : delay;
    if (!size.isEmpty() && frame.image.size() != size)
        frame.image = frame.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return frame;
}

} // namespace vesk
