#pragma once

#include "features/chat/presentation/windows/frame_stream_rendering.h"

#include <QByteArray>
#include <QFutureWatcher>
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
// one at a time and only while the view is shown, on a pool thread that also scales it to the size it
// is shown at, so that a paint only copies it. An undecodable frame keeps the previous picture.
class FrameStreamView : public QWidget
{
    Q_OBJECT

public:
    using Fit = FrameFit;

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

Q_SIGNALS:
    void firstFrame();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onFrame(const QByteArray &payload);
    void scheduleRender();
    void startRender();
    void onRendered();
    // Whether the shown picture was made for the view's present size.
    bool shownFits() const;
    void placeSpinner();

    Fit _fit;
    QPointer<RemoteScreenSocket> _socket;
    QMetaObject::Connection _connection;
    QByteArray _pending;
    bool _renderQueued = false;
    bool _loggedUndecodable = false;
    QFutureWatcher<FrameStreamRendering> _rendering;
    bool _inFlight = false;
    // A rendering started before the socket changed is dropped.
    quint64 _generation = 0;
    QImage _image;
    // `_image` scaled, placed at `_shownRect` (device pixels), made for `_shownFor` at `_shownRatio`.
    QImage _shown;
    QRect _shownRect;
    QSizeF _shownFor;
    qreal _shownRatio = 0;
    // The frame before: the next one is drawn into its buffers.
    QImage _spare;
    QImage _spareShown;
    QSize _frameSize;
    qint64 _decoded = 0;
    tulvane::TulvaneSpinner *_spinner;
};

} // namespace vesk
