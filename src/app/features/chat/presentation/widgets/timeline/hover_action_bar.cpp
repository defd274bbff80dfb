/*
 * Provides the floating action pill over a hovered message. The constructor adds five buttons and
 * connects them to signals; react and more carry the press position, and a right click on nudge
 * carries the global position for the effects menu. fadeIn and fadeOut animate one opacity effect
 * and change the mouse transparency straight away, while the hide waits for a fade-out to finish.
 * Pointer enter and leave are passed on so the owner can keep the bar open while it is hovered.
 */
#include "hover_action_bar.h"

#include "timeline_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_message_colors.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>

namespace vesk {

HoverActionBar::HoverActionBar(QWidget *parent)
    : QWidget(parent)
    , _opacity(new QGraphicsOpacityEffect(this))
    , _fade(new QPropertyAnimation(_opacity, "opacity", this))
{
    setObjectName(QStringLiteral("hoverActionBar"));
    // Starts hidden, and ignores clicks until fadeIn makes it take them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needed for enter and leave events, which keep the bar open while the pointer is over it.
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(2);
    const QColor plain = tulvane::messageColors::bodyText;
    QToolButton *reactButton = addButton(QStringLiteral("☺"), QStringLiteral("Reagir"), plain);
    QToolButton *replyButton = addButton(QStringLiteral("↩"), QStringLiteral("Responder"), plain);
    QToolButton *forwardButton = addButton(QStringLiteral("↪"), QStringLiteral("Encaminhar"), plain);
    QToolButton *nudgeButton
        = addButton(QStringLiteral("📳"), QStringLiteral("Zorpido (Efeito)"), tulvane::colors::accent);
    QToolButton *moreButton = addButton(QStringLiteral("⋯"), QStringLiteral("Mais opções"), plain);
    // React and more open at the press position.
    connect(reactButton, &QToolButton::pressed, this, [this] { Q_EMIT react(QCursor::pos()); });
    connect(replyButton, &QToolButton::clicked, this, &HoverActionBar::reply);
    connect(forwardButton, &QToolButton::clicked, this, &HoverActionBar::forward);
    connect(nudgeButton, &QToolButton::clicked, this, &HoverActionBar::nudge);
    nudgeButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(nudgeButton, &QToolButton::customContextMenuRequested, this,
            [this, nudgeButton](const QPoint &at) { Q_EMIT effectsMenu(nudgeButton->mapToGlobal(at)); });
    // On press rather than click, read at that moment, so the menu opens where the button went
    // down.
    connect(moreButton, &QToolButton::pressed, this, [this] { Q_EMIT more(QCursor::pos()); });
    setGraphicsEffect(_opacity);
    // Fully transparent until the first fadeIn.
    _opacity->setOpacity(0);
    _fade->setDuration(140);
    connect(_fade, &QPropertyAnimation::finished, this, [this] {
        // A fadeIn that started before this fade-out finished sets _shown again, so the bar stays
        // visible.
        if (!_shown)
            hide();
    });
    // Sized before it is hidden so the owner can place it before the first show: five 28 px
    // buttons, 2 px gaps and 6 px margins.
    adjustSize();
    hide();
}

QToolButton *HoverActionBar::addButton(const QString &glyph, const QString &tooltip, const QColor &colour)
{
    auto *button = new QToolButton(this);
    button->setIcon(TimelineIcons::glyph(glyph, colour, 16));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(28, 28);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 14px; background: transparent; }"
                       "QToolButton:hover { background: %1; }")
            .arg(tulvane::colors::border.name()));
    // Relies on the row layout already being set on the bar.
    layout()->addWidget(button);
    return button;
}

// Linear search over the buttons; returns the first with the exact tooltip, or null when none
// matches.
QToolButton *HoverActionBar::button(const QString &tooltip) const
{
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (button->toolTip() == tooltip)
            return button;
    }
    return nullptr;
}

void HoverActionBar::fadeIn()
{
    if (_shown)
        return;
    _shown = true;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    show();
    raise();
    _fade->stop();
    // Starts from the current opacity, so reversing a fade midway does not jump.
    _fade->setStartValue(_opacity->opacity());
    _fade->setEndValue(1.0);
    _fade->start();
}

void HoverActionBar::fadeOut()
{
    if (!_shown)
        return;
    _shown = false;
    // Clicks pass through at once, even while the bar is still fading out.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    _fade->stop();
    _fade->setStartValue(_opacity->opacity());
    _fade->setEndValue(0.0);
    _fade->start();
}

void HoverActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(tulvane::messageColors::hoverBar);
    painter.setPen(QPen(tulvane::colors::border, 1));
    // The bar is 34 px tall (28 px buttons plus 3 px margins above and below), so a 17 px radius
    // rounds the ends fully.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 17, 17);
}

void HoverActionBar::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    Q_EMIT pointerEntered();
}

void HoverActionBar::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    Q_EMIT pointerLeft();
}

} // namespace vesk
