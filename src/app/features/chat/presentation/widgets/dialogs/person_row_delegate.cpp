/*
 * Paints one person row: the avatar at the left, the name with an optional subtitle, and at the
 * right either an action button or a check box. actionRect is static so that list views can
 * hit-test the button with the same geometry the painter uses. Photos come from an optional cache
 * shared with dialogs::paintAvatar.
 */
#include "features/chat/presentation/widgets/dialogs/person_row_delegate.h"

#include "core/services/media_image_cache.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_text_line.h"

#include <QPainter>

namespace vesk {

namespace tc = tulvane::colors;

namespace {

// Row padding, avatar diameter and check-box side, in pixels.
constexpr int kPersonPadding = 8;
constexpr int kPersonAvatar = 32;
constexpr int kCheck = 20;

QFont actionFont()
{
    return tulvane::TulvaneFonts::font(13, QFont::DemiBold);
}

} // namespace

QRect PersonRowDelegate::actionRect(const QModelIndex &index, const QRect &row)
{
    const QString action = index.data(ActionRole).toString();
    if (action.isEmpty())
        return {};
    // The button is 24 px wider than its label and 30 px tall. A 60 px label gives an 84×30
    // button, about 8 px in from the row's right edge and centred vertically.
    const int width = QFontMetrics(actionFont()).horizontalAdvance(action) + 24;
    const int height = 30;
    return {row.right() - kPersonPadding - width, row.center().y() - height / 2, width, height};
}

QSize PersonRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Rows are 46 px tall, or 54 px when a subtitle adds a second line. The width of 240 is only a
    // hint.
    return {240, index.data(SubtitleRole).toString().isEmpty() ? 46 : 54};
}

void PersonRowDelegate::setPhotoCache(MediaImageCache *cache)
{
    _cache = cache;
}

void PersonRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    // Selection and hover share the accent colour; selection is drawn at twice the hover alpha
    // (0.16 against 0.08).
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        QColor fill = tc::accent;
        fill.setAlphaF(option.state & QStyle::State_Selected ? 0.16f : 0.08f);
        painter->fillRect(row.adjusted(0, 0, 0, -1), fill);
    }
    // The keyboard's row: Space and Enter act on it.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(tc::accent, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -2), 6, 6);
    }
    const QRectF avatar(row.left() + kPersonPadding, row.center().y() - kPersonAvatar / 2.0, kPersonAvatar,
                        kPersonAvatar);
    dialogs::paintAvatar(*painter, avatar, index.data(EmojiRole).toString(), index.data(PhotoRole).toString(),
                         _cache);

    // right is the text's right limit. It moves left past the button or the check box, whichever
    // is drawn.
    int right = row.right() - kPersonPadding;
    const QRect action = actionRect(index, row);
    if (!action.isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(tc::accent);
        painter->drawRoundedRect(action, 8, 8);
        painter->setFont(actionFont());
        painter->setPen(tc::page);
        painter->drawText(action, Qt::AlignCenter, index.data(ActionRole).toString());
        right = action.left() - kPersonPadding;
    } else if (index.data(Qt::CheckStateRole).isValid()) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const QRectF box(right - kCheck, row.center().y() - kCheck / 2.0, kCheck, kCheck);
        painter->setPen(QPen(checked ? tc::accent : tc::mutedText, 2));
        painter->setBrush(checked ? tc::accent : Qt::transparent);
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
        if (checked) {
            painter->setPen(QPen(tc::page, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The tick's three points are fixed offsets inside the 20 px box.
            const QPointF tick[] = {box.topLeft() + QPointF(5, 10.5), box.topLeft() + QPointF(8.5, 14),
                                    box.topLeft() + QPointF(15, 6.5)};
            painter->drawPolyline(tick, 3);
        }
        right = int(box.left()) - kPersonPadding;
    }

    const int textLeft = int(avatar.right()) + 12;
    // The text starts 12 px after the avatar and runs to right. Name and subtitle are elided to
    // this width.
    const QRect textBox(textLeft, row.top(), right - textLeft, row.height());
    const QString subtitle = index.data(SubtitleRole).toString();
    const QFont nameFont = tulvane::TulvaneFonts::font(14, QFont::Medium);
    const QFont subFont = tulvane::TulvaneFonts::font(12);
    const QFontMetrics nameMetrics(nameFont);
    const QString name
        = tulvane::elidedTextLine(index.data(Qt::DisplayRole).toString(), nameFont, textBox.width());
    painter->setPen(tc::nearWhite);
    painter->setFont(nameFont);
    if (subtitle.isEmpty()) {
        tulvane::drawTextLine(*painter, textBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    } else {
        const int lineHeight = nameMetrics.height();
        const QFontMetrics subMetrics(subFont);
        // The two lines, name, a 2 px gap and the subtitle, are centred as one block on the row's
        // middle.
        const int top = row.center().y() - (lineHeight + subMetrics.height() + 2) / 2;
        tulvane::drawTextLine(*painter, QRect(textLeft, top, textBox.width(), lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->setFont(subFont);
        painter->setPen(tc::mutedText);
        painter->drawText(QRect(textLeft, top + lineHeight + 2, textBox.width(), subMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          subMetrics.elidedText(subtitle, Qt::ElideRight, textBox.width()));
    }
    // The divider is painted last, over the hover or selection fill.
    dialogs::paintRowDivider(*painter, row);
    painter->restore();
}

} // namespace vesk
