#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <memory>

namespace vesk {

// An animated picture's frames read one after the other, from the first again after the last for as
// long as the picture says it loops. It is used by one thread at a time: the worker reading its next frame.
class PictureFrames
{
public:
    struct Frame
    {
        // Null once the frames are over, or when the frame could not be read (`error` says why).
        QImage image;
        int delayMs = 0;
        QString error;
    };

    explicit PictureFrames(const QByteArray &bytes);

    // The next frame at `size`.
    Frame next(QSize size);

private:
    void open();

    QByteArray _bytes;
    QBuffer _buffer;
    std::unique_ptr<QImageReader> _reader;
    int _count = 0;
    int _read = 0;
    // Passes still to play after this one; -1 for ever.
    int _passesLeft = 0;
};

} // namespace vesk
