/*
 * Shows queued notices one at a time in a rounded box near the bottom of the window. enqueue gives
 * each notice a ticket and shows it at once when nothing is showing. The single-shot timer, or
 * withdraw, calls dismissCurrent, which moves to the next pending notice through showNext; the
 * host hides once the queue is empty. Pending notices and their tickets sit in two parallel lists
 * kept in step. relayout sizes the box to its text and lifts it above visible widgets registered
 * with keepClearOf, whose moves and visibility changes schedule another relayout.
 */
#include "tulvane/tulvane_snackbar_host.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_elevation.h"
#include "tulvane/tulvane_spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace vesk::tulvane {

namespace {

constexpr int kWindowMargin = 16;
constexpr int kMaxWidth = 720;
constexpr int kSnackbarPaddingX = 16;
constexpr int kSnackbarPaddingY = 14;
constexpr qreal kRadius = 12;
constexpr qreal kElevation = 6;
constexpr int kSpinnerGap = 12;
constexpr int kSpinnerSide = 16;
constexpr int kClearance = 8;

// Unique across windows, so a ticket kept by a widget that moved windows withdraws nothing else.
quint64 nextTicket()
{
    // One counter shared by every host, starting at 1 and never reused.
    static quint64 last = 0;
    return ++last;
}

} // namespace

TulvaneSnackbarHost::TulvaneSnackbarHost(QWidget *window)
    : QWidget(window)
    , _label(new QLabel(this))
    , _spinner(new TulvaneSpinner(colors::white, kSpinnerSide, 2, this))
    , _timer(new QTimer(this))
{
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    _label->setPalette(palette);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSnackbarPaddingX, kSnackbarPaddingY, kSnackbarPaddingX, kSnackbarPaddingY);
    layout->setSpacing(kSpinnerGap);
    layout->addWidget(_spinner, 0, Qt::AlignVCenter);
    layout->addWidget(_label, 1);
    _spinner->hide();
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &TulvaneSnackbarHost::dismissCurrent);
    TulvaneElevation::apply(this, kElevation);
    hide();
}

QColor TulvaneSnackbarHost::backgroundFor(const TulvaneNotice &notice)
{
    // A notice's own background wins over the colour of its kind.
    if (notice.background)
        return *notice.background;
    switch (notice.kind) {
    case TulvaneNotice::Kind::Failure:
        return colors::dangerRed;
    case TulvaneNotice::Kind::Success:
        return colors::onlineGreen;
    case TulvaneNotice::Kind::Info:
        return colors::noticeNeutral;
    }
    return colors::noticeNeutral;
}

quint64 TulvaneSnackbarHost::enqueue(const TulvaneNotice &notice)
{
    const quint64 ticket = nextTicket();
    _pending.append(notice);
    _pendingTickets.append(ticket);
    // While a notice shows, a new one waits; showNext takes the oldest first.
    if (!_current)
        showNext();
    return ticket;
}

void TulvaneSnackbarHost::withdraw(quint64 ticket)
{
    // Withdrawing the notice on screen moves straight to the next one; a ticket already shown or
    // never issued matches nothing and is ignored.
    if (_current && _currentTicket == ticket) {
        dismissCurrent();
        return;
    }
    const qsizetype at = _pendingTickets.indexOf(ticket);
    if (at < 0)
        return;
    // The same index is valid in both lists, because entries are added and removed only in pairs.
    _pending.removeAt(at);
    _pendingTickets.removeAt(at);
}

void TulvaneSnackbarHost::dismissCurrent()
{
    _timer->stop();
    // Clearing _current before showNext lets a later enqueue start a notice immediately when the
    // queue turns out empty.
    _current.reset();
    showNext();
}

void TulvaneSnackbarHost::showNext()
{
    if (_pending.isEmpty()) {
        hide();
        // Emitted when the queue runs out too, so listeners learn that nothing is showing.
        Q_EMIT currentChanged();
        return;
    }
    _current = _pending.takeFirst();
    _currentTicket = _pendingTickets.takeFirst();
    _label->setText(_current->text);
    // A light background (the accent) takes dark text, so it stays readable.
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText,
                     backgroundFor(*_current).lightnessF() > 0.55 ? colors::black : colors::white);
    _label->setPalette(palette);
    _spinner->setVisible(_current->spinner);
    // Laid out before show so the box first appears at the size of the new text.
    relayout();
    show();
    raise();
    update();
    // A negative duration is clamped to 0, which fires on the next event-loop pass and dismisses
    // the notice almost at once.
    _timer->start(qMax(0, _current->durationMs));
    Q_EMIT currentChanged();
}

void TulvaneSnackbarHost::relayout()
{
    const QWidget *window = parentWidget();
    if (!window)
        return;
    // A 1000 px window gives min(968, 720) = 720 at left 140; a 400 px window gives 368 at left
    // 16.
    const int w = qMin(window->width() - 2 * kWindowMargin, kMaxWidth);
    const int spinnerWidth = _current && _current->spinner ? kSpinnerSide + kSpinnerGap : 0;
    // Wraps the text at the width left after padding and spinner (720 − 32 − 28 = 660 with a
    // spinner); the label's size hint sets a minimum height.
    const int textHeight = _label->heightForWidth(w - 2 * kSnackbarPaddingX - spinnerWidth);
    const int h = qMax(textHeight, _label->sizeHint().height()) + 2 * kSnackbarPaddingY;
    const int left = (window->width() - w) / 2;
    setGeometry(left, floorFor(left, left + w) - h, w, h);
}

int TulvaneSnackbarHost::floorFor(int left, int right) const
{
    const QWidget *window = parentWidget();
    // Starts 16 px above the window bottom and rises above each visible kept-clear widget in this
    // window that overlaps the box's columns, with an 8 px gap but never above y 16; a widget at
    // top 500 in a 600 px window moves the floor from 584 to 492.
    int floor = window->height() - kWindowMargin;
    for (const QPointer<QWidget> &widget : _keepClear) {
        if (!widget || !widget->isVisibleTo(window) || widget->window() != window)
            continue;
        const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (area.right() >= left && area.left() <= right && area.top() - kClearance < floor)
            floor = qMax(area.top() - kClearance, kWindowMargin);
    }
    return floor;
}

void TulvaneSnackbarHost::keepClearOf(QWidget *widget)
{
    // Deleted widgets leave nulls; purging them first keeps the list short, and the contains check
    // adds each widget, and its filter, only once.
    _keepClear.removeAll(nullptr);
    if (_keepClear.contains(widget))
        return;
    _keepClear.append(widget);
    widget->installEventFilter(this);
    relayoutSoon();
}

void TulvaneSnackbarHost::relayoutSoon()
{
    // After the layouts of the window have placed the widget kept clear of.
    QTimer::singleShot(0, this, [this] {
        // With nothing showing there is no box to place; showNext lays out the next notice itself.
        if (_current)
            relayout();
    });
}

bool TulvaneSnackbarHost::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // Any move, resize or visibility change of a kept-clear widget can change the floor.
        relayoutSoon();
        break;
    default:
        break;
    }
    // The base filter returns false, so watched widgets still receive these events.
    return QWidget::eventFilter(watched, event);
}

void TulvaneSnackbarHost::paintEvent(QPaintEvent *)
{
    if (!_current)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundFor(*_current));
    // Painted by hand because the background changes with each notice; nothing is drawn while no
    // notice is showing.
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace vesk::tulvane
