#include "image_full_view.h"

#include "picture_animation.h"
#include "timeline_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QGraphicsPixmapItem>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QWheelEvent>

namespace vesk {

namespace {

// A resize asks for the new size once the window has settled, so dragging its edge decodes once.
constexpr std::chrono::milliseconds kFullViewSettle(150);
// The picture's corner radius at its fitted size, and the room kept around the view in the window.
constexpr qreal kPictureRadius = 12;
constexpr int kWindowMargin = 20;

// A picture's pixels one to one, whatever device pixel ratio it was made for.
QPixmap atDevicePixels(QImage picture)
{
    picture.setDevicePixelRatio(1);
    return QPixmap::fromImage(std::move(picture));
}

// The picture with rounded corners: filled into a rounded rectangle rather than drawn square. Its
// pixmap keeps a device pixel ratio of 1; the item's scale alone maps it onto the screen.
class RoundedPicture : public QGraphicsPixmapItem
{
public:
    using QGraphicsPixmapItem::QGraphicsPixmapItem;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF box = boundingRect();
        if (box.isEmpty() || scale() <= 0)
            return;
        // In the item's units, so the corners measure 12 px on the screen before any zoom.
        const qreal radius = kPictureRadius / scale();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform,
                               transformationMode() == Qt::SmoothTransformation);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(pixmap()));
        painter->drawRoundedRect(box, radius, radius);
    }
};

// Asks for more than any window has, so the layer gives it all the room a dialog may take, centred, as
// the window shrinks and grows; a hint of the window's size kept the size it opened at when it grew.
class FullViewFrame : public QWidget
{
public:
    QSize sizeHint() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
};

} // namespace

ImageFullView::ImageFullView(const QImage &thumbnail, QString url, ImageLoader load, const QByteArray &moving)
    : _url(std::move(url))
    , _load(std::move(load))
{
    setObjectName(QStringLiteral("imageFullView"));
    auto *scene = new QGraphicsScene(this);
    _item = new RoundedPicture(atDevicePixels(thumbnail));
    scene->addItem(_item);
    _item->setTransformationMode(Qt::SmoothTransformation);
    setScene(scene);
    setDragMode(ScrollHandDrag);
    setFrameShape(NoFrame);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setTransformationAnchor(AnchorUnderMouse);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("background: transparent;"));
    _settle.setSingleShot(true);
    connect(&_settle, &QTimer::timeout, this, &ImageFullView::ask);
    if (!moving.isEmpty()) {
        _animation = new PictureAnimation(moving, thumbnail.size(), this);
        _ownSize = _animation->ownSize();
        connect(_animation, &PictureAnimation::frameChanged, this, &ImageFullView::showFrame);
    }
}

tulvane::TulvaneModalLayer *ImageFullView::show(QWidget *context, const QImage &thumbnail, const QString &url,
                                                ImageLoader load, const QByteArray &moving)
{
    auto *content = new FullViewFrame;
    content->setObjectName(QStringLiteral("imageFullViewFrame"));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *view = new ImageFullView(thumbnail, url, std::move(load), moving);
    grid->addWidget(view, 0, 0);
    auto *close = new QToolButton(content);
    close->setObjectName(QStringLiteral("imageFullViewClose"));
    close->setIcon(TimelineIcons::glyph(QStringLiteral("✕"), tulvane::colors::white, 28));
    close->setIconSize(QSize(28, 28));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Fechar"));
    close->setCursor(Qt::PointingHandCursor);
    grid->addWidget(close, 0, 0, Qt::AlignTop | Qt::AlignRight);
    grid->setAlignment(close, Qt::AlignTop | Qt::AlignRight);
    close->setStyleSheet(
        QStringLiteral("QToolButton { margin: 10px; border: none; background: transparent; }"));
    tulvane::TulvaneLayerOptions options;
    options.barrier = QColor(0, 0, 0, 222);
    options.bareContent = true;
    options.shadow = false;
    options.windowMargin = kWindowMargin;
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(context).showDialog(content, options);
    QObject::connect(close, &QToolButton::clicked, layer, [layer] { layer->dismiss(0); });
    return layer;
}

QSize ImageFullView::fittedSize() const
{
    const QSizeF shape = _item->boundingRect().size();
    if (shape.isEmpty() || viewport()->size().isEmpty())
        return {};
    // A very thin picture keeps a line of pixels.
    const QSize fitted
        = shape.scaled(QSizeF(viewport()->size()), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    if (!_ownSize.isValid())
        return fitted;
    // Never past its own pixels: a small picture stays small and sharp.
    const QSize own = (QSizeF(_ownSize) / devicePixelRatioF()).toSize();
    return fitted.width() > own.width() || fitted.height() > own.height() ? own : fitted;
}

void ImageFullView::fit()
{
    const QSize fitted = fittedSize();
    if (fitted.isEmpty())
        return;
    // The scene is the picture at its fitted size whichever pixels stand for it; zooming scales the view.
    _item->setScale(fitted.width() / _item->boundingRect().width());
    setSceneRect(_item->sceneBoundingRect());
    if (!_zoomed)
        resetTransform();
}

void ImageFullView::ask()
{
    const QSize wanted = fittedSize() * devicePixelRatioF();
    if (!_load || wanted.isEmpty() || wanted == _asked)
        return;
    _asked = wanted;
    // Its frames come at the size shown, from the bytes it plays.
    if (_animation) {
        _animation->setSize(wanted);
        return;
    }
    // Back at the size it holds: an answer for another size still on its way is no longer wanted.
    if (wanted == _loaded)
        return;
    const QPointer<ImageFullView> self(this);
    _load(_url, wanted, this, [self, wanted](std::optional<QImage> picture) {
        if (self && picture)
            self->arrived(wanted, *picture);
    });
}

void ImageFullView::arrived(QSize asked, const QImage &picture)
{
    // An answer to an earlier size: the one asked last is on its way.
    if (asked != _asked)
        return;
    // Scaled down, a picture touches the size asked on one side; smaller on both, it is whole.
    if (picture.width() < asked.width() && picture.height() < asked.height())
        _ownSize = picture.size();
    _loaded = picture.size();
    _item->setPixmap(atDevicePixels(picture));
    fit();
}

void ImageFullView::showFrame()
{
    const QImage frame = _animation->frame();
    if (frame.isNull())
        return;
    const bool resized = frame.size() != _item->pixmap().size();
    _item->setPixmap(atDevicePixels(frame));
    if (resized)
        fit();
}

void ImageFullView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    if (_animation)
        _animation->play();
}

void ImageFullView::hideEvent(QHideEvent *event)
{
    QGraphicsView::hideEvent(event);
    if (_animation)
        _animation->pause();
}

void ImageFullView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fit();
    // The first size is asked at once, the others when the window stops changing.
    _settle.start(_asked.isValid() ? kFullViewSettle : std::chrono::milliseconds(0));
}

void ImageFullView::wheelEvent(QWheelEvent *event)
{
    const qreal factor = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
    const qreal current = transform().m11();
    const QSize fitted = fittedSize();
    // Its own size against the fitted one; until that is known, at least the fitted size.
    const qreal ownScale = _ownSize.isValid() && !fitted.isEmpty()
        ? _ownSize.width() / devicePixelRatioF() / fitted.width()
        : 1.0;
    // Between the fitted size and eight times the picture's own size.
    const qreal next = std::clamp(current * factor, 1.0, 8.0 * std::max(1.0, ownScale));
    scale(next / current, next / current);
    _zoomed = true;
    event->accept();
}

} // namespace vesk
