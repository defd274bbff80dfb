/*
 * Draws a bottom sheet's drag handle and turns vertical mouse drags on it into calls on the
 * enclosing TulvaneModalLayer. A press records the starting y. Each move sends dragSheet the
 * change in global y since the previous event, and the release calls endSheetDrag.
 */
#include "tulvane/tulvane_sheet_handle.h"

#include "tulvane/tulvane_modal_layer.h"

#include <QMouseEvent>
#include <QPainter>

namespace vesk::tulvane {

namespace {

constexpr int kBarHeight = 4;
// Taller than the bar, so the handle is easy to grab.
constexpr int kGrabHeight = 20;

} // namespace

TulvaneSheetHandle::TulvaneSheetHandle(int barWidth, const QColor &colour, QWidget *parent)
    : QWidget(parent)
    , _barWidth(barWidth)
    , _colour(colour)
{
    setObjectName(QStringLiteral("sheetHandle"));
    setCursor(Qt::SizeVerCursor);
    setFixedHeight(kGrabHeight);
}

QSize TulvaneSheetHandle::sizeHint() const
{
    // 40 px wider than the bar, e.g. 72 for a 32 px bar, leaving room to grab beside it.
    return {_barWidth + 40, kGrabHeight};
}

void TulvaneSheetHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_colour);
    // Centred in the widget: in a 100 × 20 handle a 32 px bar spans x 34–66 and y 8–12, and corner
    // radius 2 rounds its ends fully.
    const QRectF bar((width() - _barWidth) / 2.0, (height() - kBarHeight) / 2.0, _barWidth, kBarHeight);
    painter.drawRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
}

void TulvaneSheetHandle::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts a drag, but every press is accepted, so it never reaches the
    // parent widgets.
    _dragging = event->button() == Qt::LeftButton;
    // Global y keeps the deltas right while the sheet, and this handle with it, moves under the
    // pointer.
    _lastY = event->globalPosition().y();
    event->accept();
}

void TulvaneSheetHandle::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!_dragging)
        return;
    const qreal y = event->globalPosition().y();
    if (TulvaneModalLayer *layer = TulvaneModalLayer::enclosing(this))
        layer->dragSheet(y - _lastY);
    _lastY = y;
}

void TulvaneSheetHandle::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!_dragging)
        return;
    _dragging = false;
    // With no enclosing layer the drag has no effect.
    if (TulvaneModalLayer *layer = TulvaneModalLayer::enclosing(this))
        layer->endSheetDrag();
}

} // namespace vesk::tulvane
