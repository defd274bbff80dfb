#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace vesk {

class RemoteScreenSocket;
namespace tulvane {
class TulvaneSpinner;
}

// Shows the pictures of one frame socket: a spinner until the first frame, then the newest frame,
// fitted inside the view (letterboxed) or covering it (cropped). Only the newest payload is decoded,
// once per event-loop turn, and only while the view is shown; the decoded image is painted as it is,
// without a scaled copy. An undecodable frame keeps the previous picture.
class FrameStreamView : public QWidget
{
    Q_OBJECT

public:
    enum class Fit { letterbox, cover };

    FrameStreamView(Fit fit, int spinnerDiameter, QWidget *parent = nullptr);

    // The socket whose frames are shown; none shows the spinner. The view only listens to it.
    void setSocket(RemoteScreenSocket *socket);
    RemoteScreenSocket *socket() const;
    bool hasFrame() const { return !_image.isNull(); }
    const QImage &image() const { return _image; }
    // The newest frame's size as sent (the image may be decoded smaller).
    QSize frameSize() const { return _frameSize; }
    // Frames decoded and shown since the socket was set.
    qint64 decodedFrames() const { return _decoded; }
    // Where the image is painted in the view.
    QRectF imageTarget() const;
    // The part of the image painted (all of it, unless the view crops it).
    QRectF imageSource() const;

    // The payload's picture, or a null image; with a painted size, decoded at the size it is painted
    // with `fit` when that is smaller. `frameSize` receives the picture's size as sent; `reuse` is a
    // buffer the picture may be read into.
    static QImage decode(const QByteArray &payload, QSize *frameSize = nullptr, QSize paintedSize = {},
                         Fit fit = Fit::letterbox, QImage reuse = {});

Q_SIGNALS:
    void firstFrame();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onFrame(const QByteArray &payload);
    void scheduleDecode();
    void decodePending();
    void placeSpinner();

    Fit _fit;
    QPointer<RemoteScreenSocket> _socket;
    QMetaObject::Connection _connection;
    QByteArray _pending;
    bool _decodeQueued = false;
    bool _loggedUndecodable = false;
    QImage _image;
    // The frame before: the next one is read into its buffer.
    QImage _spare;
    QSize _frameSize;
    qint64 _decoded = 0;
    tulvane::TulvaneSpinner *_spinner;
};

} // namespace vesk
