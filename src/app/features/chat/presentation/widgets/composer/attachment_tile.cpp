/*
 * Draws one attachment source as a fixed-size button: a tinted disc with the icon centred in it
 * and the label below. The constructor fixes the size to kWidth by kTileHeight. paintEvent reads
 * hover and focus on each paint to set the disc's tint and its ring.
 */
#include "attachment_tile.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QPainter>

namespace vesk {

using namespace vesk::tulvane;

namespace {

// Disc diameter. The disc starts 4 px from the top and ends at 60, and the label starts 8 px below
// it at 68, leaving 24 of the 92 px for text.
constexpr int kDisc = 56;
constexpr int kTileHeight = 92;

} // namespace

AttachmentTile::AttachmentTile(ComposerIcons::Glyph glyph, const QColor &colour, const QString &label,
                               QWidget *parent)
    : QAbstractButton(parent)
    , _icon(ComposerIcons::pixmap(glyph, colour, 26))
    , _colour(colour)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(TulvaneFonts::font(12, QFont::Medium));
    setFixedSize(kWidth, kTileHeight);
}

QSize AttachmentTile::sizeHint() const
{
    return {kWidth, kTileHeight};
}

void AttachmentTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc((width() - kDisc) / 2.0, 4, kDisc, kDisc);
    QColor faint = _colour;
    // Hover deepens the disc's tint from 0.16 to 0.28 opacity; keyboard focus adds a 2 px ring in
    // the full colour.
    faint.setAlphaF(underMouse() ? 0.28 : 0.16);
    painter.setPen(hasFocus() ? QPen(_colour, 2) : Qt::NoPen);
    painter.setBrush(faint);
    painter.drawEllipse(disc);
    // Dividing by the device pixel ratio gives the icon's size in logical pixels, so a high-DPI
    // pixmap is centred by the size it is drawn at.
    const QSizeF side = QSizeF(_icon.size()) / _icon.devicePixelRatio();
    painter.drawPixmap(QPointF(disc.center().x() - side.width() / 2, disc.center().y() - side.height() / 2),
                       _icon);
    painter.setPen(colors::white);
    painter.setFont(font());
    painter.drawText(QRectF(0, disc.bottom() + 8, width(), height() - disc.bottom() - 8),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}

} // namespace vesk
