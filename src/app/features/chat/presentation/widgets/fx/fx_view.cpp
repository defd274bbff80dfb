/*
 * Runs the life that effect views share. The constructor takes a clock and a seed from the
 * environment, routes each tick to advanceTo, which stores t and calls the subclass's advance, and
 * routes the clock's end to finish, which calls onComplete at most once. The banner is a child
 * unless the view lets the pointer through. Then it is a sibling that placeBanner positions in
 * parent coordinates and that the view shows, hides and deletes itself. discard marks the view
 * done before deleting it later, so a late finish does nothing.
 */
#include "features/chat/presentation/widgets/fx/fx_view.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/fx/fx_banner.h"

#include <QEvent>
#include <QPushButton>

namespace vesk {

FxView::FxView(ZorpEffectType type, int durationMs, ChatCubit &cubit, const FxEnvironment &environment,
               bool passesPointer, QWidget *parent)
    : QWidget(parent)
    , _type(type)
    , _cubit(cubit)
    , _passesPointer(passesPointer)
    , _clock(environment.clock(durationMs))
    , _random(environment.nextSeed())
{
    setFocusPolicy(Qt::NoFocus);
    if (passesPointer)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(_clock.get(), &FxClock::ticked, this, &FxView::advanceTo);
    connect(_clock.get(), &FxClock::finished, this, &FxView::finish);
}

FxView::~FxView()
{
    // The clock stops first. A child banner is deleted with the view by Qt, but a sibling would
    // outlive it. _banner is a QPointer, so a banner already deleted reads as null here.
    _clock->stop();
    // A banner placed beside the view (fire) goes with it.
    if (_banner && _banner->parent() != this)
        delete _banner;
}

FxBanner *FxView::makeBanner(const FxBannerStyle &style, const FxButtonStyle &acknowledge)
{
    // The fire lets the pointer through, and its attribute would cover a child banner too: the banner
    // sits beside it, above it.
    _banner = new FxBanner(style, _passesPointer ? parentWidget() : this);
    QPushButton *button = _banner->addButton(acknowledge);
    button->setObjectName(QStringLiteral("fxAcknowledge"));
    ChatCubit *holder = &_cubit;
    // The view is the connection's context, so clicks no longer reach the cubit once the view is
    // gone.
    connect(button, &QPushButton::clicked, this, [holder] { holder->acknowledgeEffect(); });
    placeBanner();
    return _banner;
}

FxBanner *FxView::banner() const
{
    return _banner;
}

qreal FxView::clockValue() const
{
    return _clock->value();
}

bool FxView::isClockRunning() const
{
    return _clock->isRunning();
}

void FxView::start()
{
    // The first frame is produced at once, before the clock's first tick.
    advanceTo(0);
    _clock->start();
}

void FxView::discard()
{
    _done = true;
    _clock->stop();
    hide();
    if (_banner)
        _banner->hide();
    deleteLater();
}

void FxView::advanceTo(qreal t)
{
    _t = t;
    advance(t);
}

void FxView::finish()
{
    if (_done)
        return;
    _done = true;
    if (onComplete)
        onComplete();
}

void FxView::placeBanner()
{
    if (!_banner)
        return;
    // A child is placed in the view's own coordinates; a sibling shares the view's parent, so it
    // uses the view's geometry.
    const QRect area = _banner->parent() == this ? rect() : geometry();
    _banner->placeIn(area, bannerOffset());
    if (_banner->parent() != this && isVisible()) {
        _banner->show();
        _banner->raise();
    }
}

bool FxView::event(QEvent *event)
{
    if (!_passesPointer) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            // The screen below takes no pointer input while the effect covers it.
            event->accept();
            // Accepting the event and returning true keeps it from propagating to parent widgets.
            // Mouse moves alone still run QWidget::event, so the view's own move handling happens.
            if (event->type() == QEvent::MouseMove)
                QWidget::event(event);
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void FxView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBanner();
}

void FxView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeBanner();
}

void FxView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeBanner();
}

void FxView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (_banner && _banner->parent() != this)
        _banner->hide();
}

} // namespace vesk
