/*
 * Shows the newest frame a socket delivers, decoding and scaling it off the GUI thread one job at
 * a time. onFrame keeps only the latest payload, scheduleRender queues startRender on the event
 * loop, startRender hands that payload (or, after a resize, the kept image) to
 * FrameStreamRendering, and onRendered takes the result, swaps it with the spare buffers and asks
 * for the next job. paintEvent then only copies the prescaled picture and fills the bars around
 * it, or scales the frame itself while the view's size differs from the one that picture was made
 * for.
 */
#include "frame_stream_view.h"

#include "core/log.h"
#include "engine/remote_screen_socket.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_laser_colors.h"
#include "tulvane/tulvane_spinner.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <utility>

namespace vesk {

namespace {

// The whole logical pixels inside a device rectangle: the bars around it are filled up to there.
QRect innerLogical(const QRect &device, qreal ratio)
{
    const int left = int(std::ceil(device.left() / ratio));
    const int top = int(std::ceil(device.top() / ratio));
    // Ceil on the left edge and floor on the right keep only logical pixels the device rectangle
    // fully covers: device columns 3..10 at ratio 2 give left ceil(1.5) = 2 and right floor(11 /
    // 2) = 5, so logical columns 2..4, which are device columns 4..9.
    const int right = int(std::floor((device.right() + 1) / ratio));
    const int bottom = int(std::floor((device.bottom() + 1) / ratio));
    // QRect's second corner is inclusive, hence the minus one.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

FrameStreamView::FrameStreamView(Fit fit, int spinnerDiameter, QWidget *parent)
    : QWidget(parent)
    , _fit(fit)
    , _spinner(new tulvane::TulvaneSpinner(tulvane::laser::cyan, spinnerDiameter, 2, this))
{
    // Every branch of paintEvent covers the whole rect, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(spinnerDiameter, spinnerDiameter);
    placeSpinner();
    // The watcher's finished signal arrives on the GUI thread, so onRendered may touch every
    // member.
    connect(&_rendering, &QFutureWatcher<FrameStreamRendering>::finished, this, &FrameStreamView::onRendered);
}

void FrameStreamView::setSocket(RemoteScreenSocket *socket)
{
    if (socket == _socket)
        return;
    // Frames from the old socket must stop arriving before the state is reset.
    disconnect(_connection);
    _socket = socket;
    _pending.clear();
    // A job still running for the old socket comes back with a stale generation and is dropped;
    // `_inFlight` stays set until then, so no second job overlaps it.
    ++_generation;
    _image = QImage();
    _shown = QImage();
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
    scheduleRender();
}

void FrameStreamView::scheduleRender()
{
    // One job at a time, and none while hidden; showEvent asks again once the view is shown.
    if (_renderQueued || _inFlight || !isVisible())
        return;
    // Nothing to do without a new payload unless a frame exists whose shown picture no longer
    // matches the size.
    if (_pending.isNull() && (_image.isNull() || shownFits()))
        return;
    _renderQueued = true;
    // Deferring to the event loop lets a burst of frames or resizes collapse into one start that
    // takes the newest payload.
    QTimer::singleShot(0, this, &FrameStreamView::startRender);
}

bool FrameStreamView::shownFits() const
{
    return !_shown.isNull() && _shownFor == QSizeF(size()) && _shownRatio == devicePixelRatioF();
}

void FrameStreamView::startRender()
{
    _renderQueued = false;
    // The view may have been hidden between the queueing and this call.
    if (_inFlight || !isVisible())
        return;
    FrameStreamRendering::Job job;
    // Taking the payload leaves `_pending` null, so it is not decoded twice and a frame that
    // arrives during the job becomes the next one.
    job.payload = std::exchange(_pending, QByteArray());
    if (job.payload.isNull()) {
        // Resized since: the picture is scaled again, not decoded again.
        if (_image.isNull() || shownFits())
            return;
        job.source = _image;
    } else {
        // The previous frame's buffers go to the job for reuse; `_spare` stays empty until the
        // result comes back.
        job.reuseDecoded = std::move(_spare);
    }
    job.reuseShown = std::move(_spareShown);
    job.viewSize = size();
    job.devicePixelRatio = devicePixelRatioF();
    job.fit = _fit;
    job.generation = _generation;
    _inFlight = true;
    _rendering.setFuture(FrameStreamRendering::start(std::move(job)));
}

void FrameStreamView::onRendered()
{
    QFuture<FrameStreamRendering> done = _rendering.future();
    // Guards against a finished signal with no result, or one for a job no longer counted as in
    // flight.
    if (!_inFlight || !done.isValid() || done.resultCount() == 0)
        return;
    _inFlight = false;
    FrameStreamRendering made = done.takeResult();
    // A result for the previous socket is thrown away, and a job for the current socket's pending
    // payload is started instead.
    if (made.generation != _generation) {
        scheduleRender();
        return;
    }
    if (made.decoded.isNull()) {
        // Logged once per socket, since setSocket clears the flag.
        if (!_loggedUndecodable) {
            _loggedUndecodable = true;
            logLine("FrameStreamView",
                    QStringLiteral("a frame of %1 bytes is no picture; the previous one stays")
                        .arg(made.payloadBytes));
        }
        scheduleRender();
        return;
    }
    const bool first = _image.isNull();
    // A picture scaled again for a new size is no new frame.
    const bool newFrame = made.payloadBytes > 0;
    const QRect before = _shownRect;
    if (newFrame) {
        // The replaced image becomes the spare buffer for the next decode.
        _spare = std::exchange(_image, std::move(made.decoded));
        // A picture scaled again only knows the size it was decoded at, not the size sent.
        _frameSize = made.frameSize;
        ++_decoded;
    }
    _spareShown = std::exchange(_shown, std::move(made.shown));
    _shownRect = made.shownRect;
    _shownFor = made.viewSize;
    _shownRatio = made.devicePixelRatio;
    _spinner->setVisible(false);
    // Only the picture changes when it lands where the one before was; the bars stay.
    if (!first && _shownRect == before && shownFits())
        update(innerLogical(_shownRect, _shownRatio).adjusted(-1, -1, 1, 1));
    else
        update();
    // Emitted once per socket, because setSocket clears `_image`.
    if (first)
        Q_EMIT firstFrame();
    // Picks up a payload or resize that arrived while this job ran.
    scheduleRender();
}

QRectF FrameStreamView::imageTarget() const
{
    return FrameStreamRendering::target(_image.size(), size(), _fit);
}

QRectF FrameStreamView::imageSource() const
{
    return FrameStreamRendering::source(_image.size(), size(), _fit);
}

void FrameStreamView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (_image.isNull()) {
        // No frame yet: black behind the spinner.
        painter.fillRect(rect(), tulvane::colors::previewBlack);
        return;
    }
    if (!shownFits()) {
        // Resized: the frame is scaled here until its picture for the new size is ready.
        painter.fillRect(rect(), tulvane::colors::previewBlack);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageTarget(), _image, imageSource());
        return;
    }
    // The bars are the view minus the logical pixels the picture fully covers.
    const QRegion bars = QRegion(rect()).subtracted(innerLogical(_shownRect, _shownRatio));
    for (const QRect &bar : bars)
        painter.fillRect(bar, tulvane::colors::previewBlack);
    // `_shownRect` is in device pixels, so its corner is divided by the ratio to get the logical
    // position.
    painter.drawImage(QPointF(_shownRect.topLeft()) / _shownRatio, _shown);
}

void FrameStreamView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSpinner();
    scheduleRender();
}

void FrameStreamView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // What arrived while hidden is decoded now.
    scheduleRender();
}

void FrameStreamView::placeSpinner()
{
    const QSize hint = _spinner->sizeHint();
    // Centred: a 200 by 100 view with a 32 by 32 spinner places it at (84, 34).
    _spinner->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

} // namespace vesk
