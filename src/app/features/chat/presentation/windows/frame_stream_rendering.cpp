#include "frame_stream_rendering.h"

#include "tulvane/tulvane_colors.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <utility>

namespace vesk {

namespace {

// The raster engine copies this format onto an opaque window without converting it.
constexpr QImage::Format kShownFormat = QImage::Format_RGB32;

// The job and its promise travel together, so the pool's copy of the task shares rather than copies
// the reusable buffers (a shared buffer would be copied on the first write).
struct Task
{
    FrameStreamRendering::Job job;
    QPromise<FrameStreamRendering> promise;
};

} // namespace

QImage FrameStreamRendering::decode(const QByteArray &payload, QSize *frameSize, QSize paintedSize,
                                    FrameFit fit, QImage reuse)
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
    // decoder does that for almost nothing), never below the painted size.
    if (full.isValid() && !paintedSize.isEmpty() && reader.format() == "jpeg") {
        const QSize target = full.scaled(
            paintedSize, fit == FrameFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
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

QRectF FrameStreamRendering::target(QSizeF image, QSizeF view, FrameFit fit)
{
    if (image.isEmpty() || view.isEmpty())
        return {};
    if (fit == FrameFit::cover)
        return QRectF(QPointF(0, 0), view);
    const QSizeF fitted = image.scaled(view, Qt::KeepAspectRatio);
    return QRectF(QPointF((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2),
                  fitted);
}

QRectF FrameStreamRendering::source(QSizeF image, QSizeF view, FrameFit fit)
{
    if (image.isEmpty() || fit == FrameFit::letterbox || view.isEmpty())
        return QRectF(QPointF(0, 0), image);
    // The largest part of the image with the view's shape, centred.
    const QSizeF cropped = view.scaled(image, Qt::KeepAspectRatio);
    return QRectF(QPointF((image.width() - cropped.width()) / 2, (image.height() - cropped.height()) / 2),
                  cropped);
}

FrameStreamRendering FrameStreamRendering::make(Job job)
{
    FrameStreamRendering made;
    made.viewSize = job.viewSize;
    made.devicePixelRatio = job.devicePixelRatio;
    made.generation = job.generation;
    made.payloadBytes = job.payload.size();
    const QSize painted = (job.viewSize * job.devicePixelRatio).toSize();
    if (job.payload.isNull()) {
        made.decoded = std::move(job.source);
        made.frameSize = made.decoded.size();
    } else {
        made.decoded = decode(job.payload, &made.frameSize, painted, job.fit, std::move(job.reuseDecoded));
    }
    if (made.decoded.isNull())
        return made;
    if (!made.frameSize.isValid())
        made.frameSize = made.decoded.size();
    const QSizeF size = made.decoded.size();
    const QRectF logical = target(size, job.viewSize, job.fit);
    const QRectF device(logical.topLeft() * job.devicePixelRatio, logical.size() * job.devicePixelRatio);
    made.shownRect = device.toAlignedRect();
    if (made.shownRect.isEmpty())
        return made;
    // Drawn as the view drew it itself before, at the same fractional place over the same black, so
    // the pixels match; done once here, the view only copies them.
    made.shown = std::move(job.reuseShown);
    if (made.shown.size() != made.shownRect.size() || made.shown.format() != kShownFormat)
        made.shown = QImage(made.shownRect.size(), kShownFormat);
    made.shown.setDevicePixelRatio(1);
    made.shown.fill(tulvane::colors::previewBlack);
    QPainter painter(&made.shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(device.translated(-made.shownRect.topLeft()), made.decoded,
                      source(size, job.viewSize, job.fit));
    painter.end();
    made.shown.setDevicePixelRatio(job.devicePixelRatio);
    return made;
}

QFuture<FrameStreamRendering> FrameStreamRendering::start(Job job)
{
    auto task = std::make_shared<Task>(Task {std::move(job), {}});
    QFuture<FrameStreamRendering> future = task->promise.future();
    task->promise.start();
    QThreadPool::globalInstance()->start([task] {
        task->promise.addResult(make(std::move(task->job)));
        task->promise.finish();
    });
    return future;
}

} // namespace vesk
