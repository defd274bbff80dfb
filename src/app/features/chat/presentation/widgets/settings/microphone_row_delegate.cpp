/*
 * Paints each microphone row from three item values: the display text as the label, BluetoothRole
 * choosing the headphone glyph and the kind line, and ChosenRole switching the fill, frame, tile,
 * font weight and the check mark. Keyboard focus on an unchosen row only changes its edge colour.
 * Every row is kRowHeight tall and as wide as the view offers. The painter's state is saved on
 * entry and restored on exit, so pens, brushes and fonts set here do not carry into the next row.
 */
#include "microphone_row_delegate.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_settings_colors.h"

#include <QPainter>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

QSize MicrophoneRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height stays 58 whatever the label, because the label is elided to one line rather than
    // wrapped.
    return {option.rect.width(), kRowHeight};
}

void MicrophoneRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool chosen = index.data(ChosenRole).toBool();
    const bool bluetooth = index.data(BluetoothRole).toBool();
    const bool current = option.state.testFlag(QStyle::State_HasFocus);
    // Inset by half of the wider 1.5 pen, so the rounded frame's stroke stays inside the row's
    // rect instead of being clipped at its edges.
    const QRectF row = QRectF(option.rect).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor chosenFill = colors::accent;
    chosenFill.setAlphaF(0.12);
    painter->setBrush(chosen ? chosenFill : colors::panel);
    QColor edge = chosen ? colors::accent : colors::border;
    // Focus shows only on an unchosen row; a chosen row keeps its accent edge whether it has focus
    // or not.
    if (current && !chosen)
        edge = colors::mutedText;
    painter->setPen(QPen(edge, chosen ? 1.5 : 1));
    painter->drawRoundedRect(row, 12, 12);

    // A 34-pixel square 12 pixels from the row's left edge, its top 16 pixels above the row's
    // centre.
    const QRectF tile(option.rect.left() + 12, option.rect.center().y() - 16, 34, 34);
    QColor tileFill = colors::accent;
    tileFill.setAlphaF(0.2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(chosen ? tileFill : colors::page);
    painter->drawRoundedRect(tile, 9, 9);
    painter->setPen(chosen ? colors::accent : colors::mutedText);
    painter->setFont(TulvaneFonts::font(17));
    painter->drawText(tile, Qt::AlignCenter, bluetooth ? QStringLiteral("🎧") : QStringLiteral("🎙"));

    const int left = int(tile.right()) + 12;
    // The chosen row keeps 40 pixels free on the right for the check, whose 26-wide box runs from
    // 36 to 10 pixels before the right edge; other rows keep only 12.
    const int right = option.rect.right() - (chosen ? 40 : 12);
    // The label sits 10 pixels below the row top and is 20 high; the kind line starts 2 pixels
    // below the label's last pixel row and is 16 high.
    const QRect labelBox(left, option.rect.top() + 10, right - left, 20);
    painter->setFont(TulvaneFonts::font(14, chosen ? QFont::Bold : QFont::Medium));
    painter->setPen(chosen ? colors::white : tulvane::settingsColors::rowText);
    painter->drawText(
        labelBox, Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, labelBox.width()));
    const QRect kindBox(left, labelBox.bottom() + 2, right - left, 16);
    painter->setFont(TulvaneFonts::font(12));
    painter->setPen(tulvane::settingsColors::subtitle);
    painter->drawText(kindBox, Qt::AlignLeft | Qt::AlignVCenter,
                      bluetooth ? QStringLiteral("Dispositivo Bluetooth • Otimizado")
                                : QStringLiteral("Entrada Integrada / USB"));
    if (chosen) {
        painter->setPen(colors::accent);
        painter->setFont(TulvaneFonts::font(16, QFont::Bold));
        painter->drawText(QRect(option.rect.right() - 36, option.rect.top(), 26, option.rect.height()),
                          Qt::AlignCenter, QStringLiteral("✓"));
    }
    // Pairs with the save() at the top.
    painter->restore();
}

} // namespace vesk
