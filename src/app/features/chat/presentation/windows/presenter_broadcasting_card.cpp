/*
 * Builds the presenter's card as a vertical column of centred rows: the live marker with the
 * camera-layout chip, the target's icon and name, a hint, and the swap and stop buttons. refresh
 * updates the chip and the target from a snapshot map, and paintEvent draws the glowing frame
 * behind the children. Both buttons emit sharePressed with themselves as the anchor, and the chip
 * emits layoutToggled.
 */
#include "presenter_broadcasting_card.h"

#include "call_control_layout.h"
#include "features/call/presentation/widgets/call_icons.h"
#include "tulvane/tulvane_call_colors.h"
#include "tulvane/tulvane_elided_label.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

namespace callColors = tulvane::call;
using Icon = CallIcons::Kind;

QLabel *liveDot(QWidget *parent)
{
    auto *dot = new QLabel(parent);
    // A 10 by 10 label with a 5 px radius draws as a circle.
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 5px;").arg(callColors::css(callColors::liveDot)));
    return dot;
}

} // namespace

PresenterBroadcastingCard::PresenterBroadcastingCard(QWidget *parent)
    : QWidget(parent)
    , _chip(new QToolButton(this))
    , _targetIcon(new QLabel(this))
    , _target(new tulvane::TulvaneElidedLabel(this))
    , _hint(new tulvane::TulvaneElidedLabel(this))
    , _swap(new QPushButton(QStringLiteral("Trocar tela"), this))
    , _stop(new QPushButton(QStringLiteral("Parar"), this))
{
    setObjectName(QStringLiteral("presenterCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    // Equal stretches above and below centre the rows vertically.
    column->addStretch(1);

    auto *live = new QHBoxLayout;
    live->setSpacing(8);
    // Stretches on both sides centre each row horizontally.
    live->addStretch(1);
    live->addWidget(liveDot(this));
    auto *onAir = new QLabel(QStringLiteral("AO VIVO"), this);
    onAir->setFont(tulvane::TulvaneFonts::font(12, QFont::Bold));
    onAir->setStyleSheet(QStringLiteral("color: %1;").arg(callColors::css(callColors::liveDot)));
    live->addWidget(onAir);
    _chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _chip->setIconSize(QSize(16, 16));
    _chip->setCursor(Qt::PointingHandCursor);
    // Strong focus lets the keyboard reach the chip; its focus border is set in refresh.
    _chip->setFocusPolicy(Qt::StrongFocus);
    _chip->setFont(tulvane::TulvaneFonts::font(12, QFont::Medium));
    live->addWidget(_chip);
    live->addStretch(1);
    column->addLayout(live);

    auto *target = new QHBoxLayout;
    target->setSpacing(8);
    target->addStretch(1);
    // Matches the 22 by 22 pixmap refresh puts in it.
    _targetIcon->setFixedSize(22, 22);
    target->addWidget(_targetIcon);
    _target->setObjectName(QStringLiteral("presenterTarget"));
    _target->setFont(tulvane::TulvaneFonts::font(16, QFont::DemiBold));
    _target->setStyleSheet(QStringLiteral("color: %1;").arg(callColors::css(callColors::title)));
    // Lets the row shrink the name down to 40 px before it pushes the card wider.
    _target->setMinimumWidth(40);
    target->addWidget(_target, 0);
    target->addStretch(1);
    column->addLayout(target);

    _hint->setFullText(QStringLiteral("Os rabiscos dos colegas aparecem diretamente no seu monitor."));
    _hint->setAlignment(Qt::AlignCenter);
    _hint->setFont(tulvane::TulvaneFonts::font(12));
    _hint->setStyleSheet(QStringLiteral("color: %1;").arg(callColors::css(callColors::secondaryText)));
    _hint->setMinimumWidth(40);
    column->addWidget(_hint);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    _swap->setIcon(CallIcons::icon(Icon::swap, callColors::cyan));
    // %1 is used for both the text and the border colour.
    _swap->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                       " border-radius: 8px; padding: 6px 14px; }"
                       "QPushButton:focus { border: 2px solid %2; }")
            .arg(callColors::css(callColors::cyan), callColors::css(callColors::title)));
    _stop->setIcon(CallIcons::icon(Icon::stop, callColors::onStop));
    _stop->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                       " border-radius: 8px; padding: 6px 14px; }"
                       "QPushButton:focus { border: 2px solid %1; }")
            .arg(callColors::css(callColors::onStop), callColors::css(callColors::stopFill)));
    // Both buttons share the cursor, font and signal; the lambda captures the button so the signal
    // names it as the anchor.
    for (QPushButton *button : {_swap, _stop}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, button] { Q_EMIT sharePressed(button); });
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(_chip, &QToolButton::clicked, this, &PresenterBroadcastingCard::layoutToggled);
}

void PresenterBroadcastingCard::refresh(const QVariantMap &snapshot, bool overlayOnScreen)
{
    // A missing key reads as false and hides the chip.
    _chip->setVisible(snapshot.value(QStringLiteral("isCameraOn")).toBool());
    const QColor chipColour = overlayOnScreen ? callColors::cyan : callColors::controlIdle;
    _chip->setText(overlayOnScreen ? QStringLiteral("Câmera sobre a tela")
                                   : QStringLiteral("Câmera na lateral"));
    _chip->setIcon(CallIcons::icon(overlayOnScreen ? Icon::pictureInPicture : Icon::sidebar, chipColour));
    // The style is rebuilt on each refresh because its colour follows the overlay state.
    _chip->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 1px solid %1; border-radius: 11px;"
                                        " padding: 2px 8px; background: transparent; }"
                                        "QToolButton:focus { border: 2px solid %2; }")
                             .arg(callColors::css(chipColour), callColors::css(callColors::title)));
    // The accessible name follows the text, which changes with the state.
    _chip->setAccessibleName(_chip->text());

    _targetIsWindow = CallControlLayout::presenterTargetIsWindow(snapshot);
    _targetIcon->setPixmap(
        CallIcons::icon(_targetIsWindow ? Icon::window : Icon::monitor, callColors::cyan).pixmap(22, 22));
    // Set after the icon, from the same snapshot.
    _target->setFullText(CallControlLayout::presenterTarget(snapshot));
}

void PresenterBroadcastingCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 6 px glow pen, so the stroke ends exactly at the widget's edge: a 200 px
    // wide card gets a box from 3 to 197.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    painter.setPen(QPen(callColors::cyanGlow, 6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 14, 14);
    painter.setPen(QPen(callColors::cyan, 1.5));
    // The fill covers the inner half of the glow stroke, so the glow shows only outside the thin
    // cyan border.
    painter.setBrush(callColors::panel);
    painter.drawRoundedRect(box, 14, 14);
}

} // namespace vesk
