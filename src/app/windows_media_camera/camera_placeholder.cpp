/*
 * Paints the placeholder by measuring the reason first, so the icon's side can shrink to leave
 * room for the text, then centring icon and text together as one block.
 */
#include "camera_placeholder.h"

#include "features/call/presentation/widgets/call_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace vesk {

namespace {

constexpr qreal kReasonGap = 4;
constexpr qreal kReasonMargin = 8;

} // namespace

void paintCameraPlaceholder(QPainter &painter, const QRectF &box, const QString &reason)
{
    // The font follows the box: width / 12, clamped to 10–13, so a 96-pixel-wide box gets 8,
    // raised to 10.
    const QFont font = tulvane::TulvaneFonts::font(std::clamp(int(box.width()) / 12, 10, 13));
    const QRectF textArea = box.adjusted(kReasonMargin, 0, -kReasonMargin, 0);
    const QRectF textBounds = reason.isEmpty()
        ? QRectF()
        : QFontMetricsF(font).boundingRect(textArea, Qt::AlignHCenter | Qt::TextWordWrap, reason);
    // The icon takes 35 % of the width, unless the height left after the text, gap and margin is
    // smaller.
    const qreal side
        = std::min(box.width() * 0.35, box.height() - textBounds.height() - kReasonGap - kReasonMargin);
    const qreal textHeight = reason.isEmpty() ? 0 : textBounds.height() + kReasonGap;
    // Icon and text are centred as one block; with no reason the text height is 0 and the icon
    // alone is centred.
    const qreal top = box.top() + (box.height() - side - textHeight) / 2;
    CallIcons::paint(painter, CallIcons::Kind::cameraOff,
                     QRectF(box.left() + (box.width() - side) / 2, top, side, side),
                     tulvane::colors::mutedText);
    if (reason.isEmpty())
        return;
    painter.setFont(font);
    painter.setPen(tulvane::colors::mutedText);
    painter.drawText(QRectF(textArea.left(), top + side + kReasonGap, textArea.width(), textBounds.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, reason);
}

} // namespace vesk
