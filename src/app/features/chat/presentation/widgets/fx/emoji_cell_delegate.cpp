/*
 * Paints emoji grid cells, a hover tint, an outline on the focused selected cell and the cell's
 * display text centred, and sizes each cell to the view's decoration size.
 */
#include "features/chat/presentation/widgets/fx/emoji_cell_delegate.h"

#include "tulvane/tulvane_effect_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_text_line.h"

#include <QPainter>

namespace vesk {

namespace fxc = tulvane::colors::fx;

void EmojiCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    // The painter is shared by every cell, so pen, brush, font and hints are restored afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps tints and outlines inside the cell, so neighbours do not overlap.
    const QRectF cell = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (option.state & QStyle::State_MouseOver) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(fxc::rgba(fxc::pickerAccent, 0.15));
        painter->drawRoundedRect(cell, 8, 8);
    }
    // The outline needs both flags, so a cell that is only selected, or only focused, shows none.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected)) {
        painter->setPen(QPen(fxc::rgba(fxc::pickerAccent, 0.8), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(cell, 8, 8);
    }
    painter->setFont(tulvane::TulvaneFonts::emojiFont(22));
    painter->setPen(QColor::fromRgba(fxc::white));
    tulvane::drawTextLine(*painter, option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize EmojiCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The grid view sets its icon size on each resize, and that size arrives here as the
    // decoration size.
    return option.decorationSize;
}

} // namespace vesk
