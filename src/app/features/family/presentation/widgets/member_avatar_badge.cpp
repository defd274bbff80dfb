/*
 * Paints a fixed square badge: a circle filled with the look's colour, or the panel colour when
 * none is set, an optional ring, and the emoji centred in white on top.
 */
#include "member_avatar_badge.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QPainter>

namespace vesk {

namespace colors = tulvane::colors;

MemberAvatarBadge::MemberAvatarBadge(const QString &emoji, const Look &look, QWidget *parent)
    : QWidget(parent)
    , _emoji(emoji)
    , _look(look)
{
    setFixedSize(look.side, look.side);
    setAccessibleName(emoji);
}

void MemberAvatarBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the ring width is inset because the pen strokes centred on the ellipse edge; a 3 px
    // ring on a 44 px side draws the circle in a 1.5 to 42.5 box, so the ring stays inside the
    // widget.
    const qreal inset = _look.ringWidth / 2;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setBrush(_look.fill.isValid() ? _look.fill : colors::panel);
    if (_look.ring.isValid() && _look.ringWidth > 0)
        painter.setPen(QPen(_look.ring, _look.ringWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.drawEllipse(circle);
    painter.setFont(tulvane::TulvaneFonts::font(_look.emojiPx));
    painter.setPen(colors::white);
    painter.drawText(rect(), Qt::AlignCenter, _emoji);
}

} // namespace vesk
