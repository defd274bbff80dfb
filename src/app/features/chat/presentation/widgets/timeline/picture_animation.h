#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>

class QMovie;

namespace vesk {

// An animated picture played from its encoded bytes, each frame decoded when it is due at the size it is
// drawn: the reader's canvas and the current frame are all it holds besides the bytes it shares.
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
    ~PictureAnimation() override;

    QSize ownSize() const;
    // The next frames at `size`.
    void setSize(QSize size);
    // Plays on from the frame it paused at, or from the first.
    void play();
    void pause();
    bool isPlaying() const;
    QImage frame() const;

Q_SIGNALS:
    void frameChanged();

private:
    QBuffer _bytes;
    QMovie *_movie;
};

} // namespace vesk
