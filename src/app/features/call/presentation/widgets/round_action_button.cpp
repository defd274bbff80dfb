/*
 * Paints a QToolButton as a disc of one fixed colour with the icon centred on it, in place of the
 * style's own drawing. The enter and leave overrides only set the hover flag and schedule a
 * repaint. paintEvent reads that flag together with the pressed, enabled and focus states each
 * time it draws.
 */
#include "round_action_button.h"

#include "tulvane/tulvane_colors.h"

#include <QPainter>
#include <QStyle>

namespace vesk {

namespace {

constexpr int kButtonIconSize = 28;
// Inset of the disc from every edge, which leaves room for the focus ring drawn one pixel inside
// the widget's edge.
constexpr int kFocusRing = 3;

} // namespace

RoundActionButton::RoundActionButton(const QIcon &icon, const QColor &colour, const QString &label,
                                     QWidget *parent)
    : QToolButton(parent)
    , _colour(colour)
{
    setIcon(icon);
    setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    setToolTip(label.toHtmlEscaped());
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Fixed at 64 by 64, so layouts can neither stretch nor squash the disc.
    setFixedSize(sizeHint());
}

QSize RoundActionButton::sizeHint() const
{
    return QSize(kDiameter, kDiameter);
}

void RoundActionButton::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QToolButton::enterEvent(event);
}

void RoundActionButton::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QToolButton::leaveEvent(event);
}

void RoundActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor disc = _colour;
    if (isDown())
        disc = disc.darker(130);
    else if (_hovered)
        disc = disc.lighter(112);
    // Applied after the pressed or hover shade, so a disabled disc keeps that shade at 40% alpha.
    if (!isEnabled())
        disc.setAlphaF(0.4f);
    const QRectF box = QRectF(rect()).adjusted(kFocusRing, kFocusRing, -kFocusRing, -kFocusRing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(box);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(tulvane::colors::white, 2));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    icon().paint(&painter, QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, iconSize(), rect()));
}

} // namespace vesk
