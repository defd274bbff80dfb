/*
 * A narrow, translucent splitter strip that draws a centred divider line. While the left button is
 * held, it emits how far the cursor moved horizontally since the last move event. It reports only
 * these deltas; the resizing itself is left to whatever is connected to dragged.
 */
#include "sidebar_drag_handle.h"

#include "tulvane/tulvane_colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace vesk {

SidebarDragHandle::SidebarDragHandle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebarDragHandle"));
    setFixedWidth(kWidth);
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SidebarDragHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tulvane::colors::border, 1.5));
    const qreal x = width() / 2.0;
    painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}

void SidebarDragHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    _dragging = true;
    // Global coordinates keep the deltas independent of the handle's own position, which can
    // change during the drag.
    _lastX = event->globalPosition().x();
    event->accept();
}

void SidebarDragHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragging) {
        event->ignore();
        return;
    }
    const qreal x = event->globalPosition().x();
    // Deltas are per event: a move from x 300 to 296 emits -4 and stores 296. Zero-length steps
    // emit nothing.
    const qreal delta = x - _lastX;
    _lastX = x;
    if (delta != 0)
        Q_EMIT dragged(delta);
    event->accept();
}

void SidebarDragHandle::mouseReleaseEvent(QMouseEvent *event)
{
    // A release of any button ends the drag.
    _dragging = false;
    event->accept();
}

} // namespace vesk
