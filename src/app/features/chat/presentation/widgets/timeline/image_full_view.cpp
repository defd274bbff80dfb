#include "image_full_view.h"

#include "timeline_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QGraphicsPixmapItem>
#include <QGridLayout>
#include <QPointer>
#include <QToolButton>
#include <QWheelEvent>

namespace vesk {

namespace {

// Asks for the whole window, so the layer gives it all the room a dialog may take (centred, and
// following the window's size) instead of a fixed size the layer would cut.
class FullViewFrame : public QWidget
{
public:
    explicit FullViewFrame(QWidget *window)
        : _window(window)
    { }
    QSize sizeHint() const override { return _window ? _window->size() : QWidget::sizeHint(); }

private:
    QPointer<QWidget> _window;
};

} // namespace

ImageFullView::ImageFullView(const QImage &image)
{
    setObjectName(QStringLiteral("imageFullView"));
    auto *scene = new QGraphicsScene(this);
    auto *item = scene->addPixmap(QPixmap::fromImage(image));
    item->setTransformationMode(Qt::SmoothTransformation);
    setScene(scene);
    setDragMode(ScrollHandDrag);
    setFrameShape(NoFrame);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setTransformationAnchor(AnchorUnderMouse);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("background: transparent;"));
}

tulvane::TulvaneModalLayer *ImageFullView::show(QWidget *context, const QImage &image)
{
    auto *content = new FullViewFrame(context->window());
    content->setObjectName(QStringLiteral("imageFullViewFrame"));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *view = new ImageFullView(image);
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
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(context).showDialog(content, options);
    QObject::connect(close, &QToolButton::clicked, layer, [layer] { layer->dismiss(0); });
    return layer;
}

void ImageFullView::fit()
{
    if (!_zoomed && scene())
        fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
}

void ImageFullView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fit();
}

void ImageFullView::wheelEvent(QWheelEvent *event)
{
    const qreal factor = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
    const qreal current = transform().m11();
    const qreal fitted = scene() ? std::min(width() / std::max<qreal>(1, scene()->width()),
                                            height() / std::max<qreal>(1, scene()->height()))
                                 : 1;
    // Between the fitted size and eight times the picture's own size.
    const qreal next = std::clamp(current * factor, std::min(fitted, 1.0), 8.0);
    scale(next / current, next / current);
    _zoomed = true;
    event->accept();
}

} // namespace vesk
