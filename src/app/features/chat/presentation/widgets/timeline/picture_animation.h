#pragma once

#include "picture_frames.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

// An animated picture played from its encoded bytes. Its frames are decoded beside the window, one ahead
// of the one shown, at the size they are drawn, and each is shown for its own delay: the reader's canvas,
// the frame shown and the one ahead are all it holds besides the bytes it shares.
class PictureAnimation : public QObject
{
    Q_OBJECT
public:
    // The largest picture played: its reader keeps a canvas of the picture's own size (4 MiB here).
    static constexpr QSize kLargestPlayed {1024, 1024};

    // `bytes` hold a picture of more than one frame, no larger than kLargestPlayed.
    static bool isPlayable(const QByteArray &bytes);

    // Frames at `size`; paused until play().
    PictureAnimation(const QByteArray &bytes, QSize size, QObject *parent = nullptr);

    QSize ownSize() const;
    // The next frames at `size`.
    void setSize(QSize size);
    // Plays on from the frame it paused at, or from the first.
    void play();
    // Nothing more is decoded until it plays again.
    void pause();
    bool isPlaying() const;
    // The frame shown; null until the first one is decoded.
    QImage frame() const;

Q_SIGNALS:
    void frameChanged();

private:
    // The frame shown has had its time.
    void advance();
    void show(PictureFrames::Frame frame);
    QCoro::Task<void> readAhead();
    void arrived(PictureFrames::Frame frame);

    QByteArray _bytes;
    QSize _size;
    // Handed to the worker that reads the next frame; the last holder lets it go.
    std::shared_ptr<PictureFrames> _frames;
    QImage _frame;
    std::optional<PictureFrames::Frame> _ahead;
    QTimer _due;
    int _remainingMs = -1;
    bool _playing = false;
    bool _reading = false;
    // The frame shown has had its time and the next is still being read.
    bool _late = false;
    bool _broken = false;
};

} // namespace vesk
