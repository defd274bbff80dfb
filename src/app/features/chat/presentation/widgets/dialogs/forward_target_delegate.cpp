/*
 * Draws the forward list's rows from item roles. Section rows are 32 px tall with a small muted
 * caption. Target rows are 44 px tall, with a highlight, an emoji or photo in a 28-px slot, and
 * the elided name. A photo is drawn only when the row has an address and the cache still exists.
 * The QPointer turns null if the cache is destroyed, and the emoji is painted instead.
 */
#include "features/chat/presentation/widgets/dialogs/forward_target_delegate.h"

#include "features/chat/presentation/widgets/paint_avatar.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_text_line.h"

#include <QPainter>

namespace vesk {

namespace tc = tulvane::colors;

namespace {

constexpr int kSectionHeight = 32;
constexpr int kTargetRowHeight = 44;
constexpr int kTargetPadding = 16;
constexpr int kEmojiWidth = 28;

} // namespace

ForwardTargetDelegate::ForwardTargetDelegate(MediaImageCache *photos, QObject *parent)
    : QStyledItemDelegate(parent)
    , _photos(photos)
{ }

QSize ForwardTargetDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Only the height matters to the list; 200 is a nominal width.
    return {200, index.data(SectionRole).toBool() ? kSectionHeight : kTargetRowHeight};
}

void ForwardTargetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    painter->save();
    const QRect row = option.rect;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (index.data(SectionRole).toBool()) {
        painter->setFont(tulvane::TulvaneFonts::font(11, QFont::Bold));
        painter->setPen(tc::mutedText);
        // The 8-px top inset pushes the caption down, away from the rows above it.
        painter->drawText(row.adjusted(kTargetPadding, 8, -kTargetPadding, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
        return;
    }
    const bool current = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (current || hovered) {
        QColor fill = tc::accent;
        // A selected row is filled more strongly (22%) than a row under the mouse (10%).
        fill.setAlphaF(current ? 0.22f : 0.10f);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(row.adjusted(6, 2, -6, -2), 8, 8);
    }
    const QRect emojiBox(row.left() + kTargetPadding, row.top(), kEmojiWidth, row.height());
    const QString photo = index.data(PhotoRole).toString();
    if (_photos && !photo.isEmpty()) {
        // The 28-px circle is centred vertically, which leaves 8 px above and below it in a 44-px
        // row.
        const QRectF circle(emojiBox.left(), emojiBox.center().y() - kEmojiWidth / 2.0, kEmojiWidth,
                            kEmojiWidth);
        paintAvatar(*painter, circle,
                    AvatarLook {index.data(EmojiRole).toString(), photo, tc::border, std::nullopt, 1},
                    _photos);
    } else {
        painter->setFont(tulvane::TulvaneFonts::font(18));
        painter->setPen(tc::nearWhite);
        tulvane::drawTextLine(*painter, emojiBox, Qt::AlignLeft | Qt::AlignVCenter,
                              index.data(EmojiRole).toString());
    }
    const QFont nameFont = tulvane::TulvaneFonts::font(14, QFont::Medium);
    painter->setFont(nameFont);
    // In a 340-px row starting at 0, the emoji box ends at x = 43. The name then starts at 52 and
    // is 339 − 43 − 8 − 16 = 272 px wide.
    const QRect nameBox(emojiBox.right() + 8, row.top(), row.right() - emojiBox.right() - 8 - kTargetPadding,
                        row.height());
    tulvane::drawTextLine(*painter, nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                          tulvane::elidedTextLine(text, nameFont, nameBox.width()));
    painter->restore();
}

} // namespace vesk
