#include "frame_stream_view.h"

#include "core/log.h"
#include "engine/remote_screen_socket.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_laser_colors.h"
#include "tulvane/tulvane_spinner.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace vesk {

FrameStreamView::FrameStreamView(Fit fit, int spinnerDiameter, QWidget *parent)
    : QWidget(parent)
    , _fit(fit)
    , _spinner(new tulvane::TulvaneSpinner(tulvane::laser::cyan, spinnerDiameter, 2, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(spinnerDiameter, spinnerDiameter);
    placeSpinner();
}

void FrameStreamView::setSocket(RemoteScreenSocket *socket)
{
    if (socket == _socket)
        return;
    disconnect(_connection);
    _socket = socket;
    _pending.clear();
    _image = QImage();
    _decoded = 0;
    _loggedUndecodable = false;
    if (socket)
        _connection = connect(socket, &RemoteScreenSocket::frameReceived, this, &FrameStreamView::onFrame);
    _spinner->setVisible(true);
    update();
}

RemoteScreenSocket *FrameStreamView::socket() const
{
    return _socket;
}

void FrameStreamView::onFrame(const QByteArray &payload)
{
    // Older payloads that were never decoded are dropped: only the newest picture matters.
    _pending = payload;
    scheduleDecode();
}

void FrameStreamView::scheduleDecode()
{
    if (_decodeQueued || _pending.isNull() || !isVisible())
        return;
    _decodeQueued = true;
    QTimer::singleShot(0, this, &FrameStreamView::decodePending);
}

QImage FrameStreamView::decode(const QByteArray &payload, QSize *frameSize, QSize paintedSize, Fit fit,
                               QImage reuse)
{
    QBuffer buffer;
    buffer.setData(payload);
    buffer.open(QIODevice::ReadOnly);
    // The reader keeps Qt's allocation limit, so a header announcing a huge picture is refused.
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    if (frameSize)
        *frameSize = full;
    // A JPEG shown at half its size or less is decoded at a half, a quarter or an eighth of it (the
    // decoder does that for almost nothing), never below the painted size. Other sizes would cost a
    // separate scaling pass, so they are decoded whole and scaled as they are painted.
    if (full.isValid() && !paintedSize.isEmpty() && reader.format() == "jpeg") {
        const QSize target = full.scaled(
            paintedSize, fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const double room = std::min(double(full.width()) / std::max(1, target.width()),
                                     double(full.height()) / std::max(1, target.height()));
        const int denominator = room >= 8 ? 8 : room >= 4 ? 4 : room >= 2 ? 2 : 1;
        if (denominator > 1)
            reader.setScaledSize(QSize((full.width() + denominator - 1) / denominator,
                                       (full.height() + denominator - 1) / denominator));
    }
    // Read into the previous frame's buffer when it has the size: no fresh pages for every frame.
    QImage image = std::move(reuse);
    if (!reader.read(&image))
        return {};
    return image;
}

void FrameStreamView::decodePending()
{
    _decodeQueued = false;
    if (_pending.isNull() || !isVisible())
        return;
    const QByteArray payload = std::exchange(_pending, QByteArray());
    QSize frameSize;
    QImage image = decode(payload, &frameSize, (QSizeF(size()) * devicePixelRatioF()).toSize(), _fit,
                          std::move(_spare));
    if (image.isNull()) {
        if (!_loggedUndecodable) {
            _loggedUndecodable = true;
            logLine("FrameStreamView",
                    QStringLiteral("a frame of %1 bytes is no picture; the previous one stays")
                        .arg(payload.size()));
        }
        return;
    }
    const bool first = _image.isNull();
    _spare = std::exchange(_image, std::move(image));
    _frameSize = frameSize.isValid() ? frameSize : _image.size();
    ++_decoded;
    _spinner->setVisible(false);
    update();
    if (first)
        Q_EMIT firstFrame();
}

QRectF FrameStreamView::imageTarget() const
{
    if (_image.isNull())
        return {};
    if (_fit == Fit::cover)
        return QRectF(rect());
    const QSizeF fitted = QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QRectF FrameStreamView::imageSource() const
{
    if (_image.isNull() || _fit == Fit::letterbox || width() <= 0 || height() <= 0)
        return QRectF(_image.rect());
    // The largest part of the image with the view's shape, centred.
    const QSizeF cropped = QSizeF(size()).scaled(QSizeF(_image.size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((_image.width() - cropped.width()) / 2, (_image.height() - cropped.height()) / 2),
                  cropped);
}

void FrameStreamView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), tulvane::colors::previewBlack);
    if (_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageTarget(), _image, imageSource());
}

void FrameStreamView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSpinner();
}

void FrameStreamView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // What arrived while hidden is decoded now.
    scheduleDecode();
}

void FrameStreamView::placeSpinner()
{
    const QSize hint = _spinner->sizeHint();
    _spinner->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

} // namespace vesk
