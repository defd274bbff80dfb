/*
 * Paints the update dialog's header by hand. On the left is a rounded gradient square with a
 * centred rocket. To its right is a bold title cut to one line, and below it a muted "running →"
 * text followed by a pill badge holding the offered version. The compact flag shrinks both the
 * icon square and the title font, so setCompact must re-request geometry.
 */
#include "update_dialog_header.h"

#include "tulvane/tulvane_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

constexpr int kHeaderGap = 14;
constexpr int kBadgePadX = 8;

} // namespace

// The versions are kept with a "v" in front, so a running version "2.1" is drawn as "v2.1".
UpdateDialogHeader::UpdateDialogHeader(const QString &title, const QString &runningVersion,
                                       const QString &offeredVersion, QWidget *parent)
    : QWidget(parent)
    , _title(title)
    , _running(QStringLiteral("v") + runningVersion)
    , _offered(QStringLiteral("v") + offeredVersion)
{
    setObjectName(QStringLiteral("updateDialogHeader"));
    setAccessibleName(title);
    // The height is fixed to the hint, which is the icon side: 52 px, or 40 px when compact.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UpdateDialogHeader::setCompact(bool compact)
{
    // An unchanged flag skips the relayout and repaint.
    if (compact == _compact)
        return;
    _compact = compact;
    // The size hints follow iconSide, so the layout must be told when the flag changes.
    updateGeometry();
    update();
}

QSize UpdateDialogHeader::sizeHint() const
{
    return {360, iconSide()};
}

QSize UpdateDialogHeader::minimumSizeHint() const
{
    return {160, iconSide()};
}

void UpdateDialogHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const int side = iconSide();
    // The icon square is centred vertically; when the widget's height equals the side, it starts
    // at y 0.
    const QRectF square(0, (height() - side) / 2.0, side, side);
    QLinearGradient gradient(square.topLeft(), square.bottomRight());
    gradient.setColorAt(0, colors::accent);
    gradient.setColorAt(1, colors::updateGradientEnd);
    QPainterPath rounded;
    // The corner radius is 28 % of the side, about 14.6 px for a 52 px square.
    rounded.addRoundedRect(square, side * 0.28, side * 0.28);
    painter.fillPath(rounded, gradient);
    QFont emoji = font();
    emoji.setPixelSize(side / 2);
    painter.setFont(emoji);
    painter.setPen(colors::white);
    painter.drawText(square, Qt::AlignCenter, QStringLiteral("🚀"));

    // The text column starts after the icon and a 14 px gap, at x 66 normally and x 54 when
    // compact.
    const int textLeft = side + kHeaderGap;
    const int textWidth = width() - textLeft;
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPixelSize(_compact ? 17 : 20);
    const QFontMetrics titleMetrics(titleFont);
    QFont small = font();
    small.setPixelSize(13);
    const QFontMetrics smallMetrics(small);
    const int badgeHeight = smallMetrics.height() + 4;
    // The text block is the title line, a 6 px gap and the badge row, and y centres that block in
    // the widget.
    const int blockHeight = titleMetrics.height() + 6 + badgeHeight;
    int y = (height() - blockHeight) / 2;

    painter.setFont(titleFont);
    painter.setPen(colors::nearWhite);
    painter.drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(_title, Qt::ElideRight, textWidth));
    y += titleMetrics.height() + 6;

    painter.setFont(small);
    painter.setPen(colors::mutedText);
    const QString fromText = _running + QStringLiteral("  →  ");
    const int fromWidth = smallMetrics.horizontalAdvance(fromText);
    painter.drawText(QRect(textLeft, y, fromWidth, badgeHeight), Qt::AlignLeft | Qt::AlignVCenter, fromText);
    // The badge holds the offered text plus 8 px of padding on each side, capped to what is left
    // after the "from" text; qMax stops the width going below zero when that text fills the
    // column.
    const int badgeWidth
        = qMin(smallMetrics.horizontalAdvance(_offered) + 2 * kBadgePadX, qMax(0, textWidth - fromWidth));
    const QRectF badge(textLeft + fromWidth, y, badgeWidth, badgeHeight);
    QPainterPath pill;
    pill.addRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.fillPath(pill, colors::successSurface);
    painter.setPen(colors::successText);
    painter.drawText(badge, Qt::AlignCenter,
                     smallMetrics.elidedText(_offered, Qt::ElideRight, badgeWidth - 2 * kBadgePadX + 2));
}

} // namespace vesk
