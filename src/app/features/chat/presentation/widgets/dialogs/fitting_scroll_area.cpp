/*
 * Wraps one content widget in a frameless, transparent scroll area. The area reports the content's
 * own size as its size hint and reports it again whenever the content's layout changes.
 */
#include "features/chat/presentation/widgets/dialogs/fitting_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

namespace vesk {

FittingScrollArea::FittingScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setWidget(content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // Without this filter, eventFilter would never see the content's layout requests.
    content->installEventFilter(this);
}

QSize FittingScrollArea::sizeHint() const
{
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    // The vertical bar's width is added, so the content is not squeezed when the bar appears.
    return {content.width() + verticalScrollBar()->sizeHint().width(), content.height()};
}

QSize FittingScrollArea::minimumSizeHint() const
{
    // The 80-px height floor lets a short window shrink the area and scroll it, instead of forcing
    // the full height.
    return {widget() ? widget()->minimumSizeHint().width() : 0, 80};
}

bool FittingScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content grew or shrank (a list filled in): the dialog around it resizes.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vesk
