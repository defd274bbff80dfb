/*
 * A self-painted popup menu of full-screen effects. The constructor measures the widest emoji and
 * the widest name, so the minimum width fits both, and stores each entry's index on its action.
 * paintEvent draws the rounded panel, the hovered entry's highlight, the emoji and the name, and
 * does not fall back to QMenu's own item painting. nameRect and entryOf resolve an action back to
 * its entry through that stored index.
 */
#include "effects_menu.h"

#include "timeline_fonts.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_text_line.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace vesk {

namespace {

constexpr int kMenuPad = 6;
constexpr int kEntryPadLeft = 10;
constexpr int kEntryPadRight = 18;
constexpr int kEmojiGap = 10;
constexpr int kEmojiPx = 16;
// The name ends this far from the entry's right edge at the latest.
constexpr int kNameEnd = 8;
constexpr qreal kNamePx = 13;

// The name is measured and drawn in this font, so the widths stay consistent.
QFont effectNameFont()
{
    return TimelineFonts::font(kNamePx);
}

// Whole pixels that hold the name, fractions of the glyphs' advances included.
int wholeNameWidth(const QString &name)
{
    // Example: an advance of 61.3 rounds up to 62, plus 1 gives 63 px.
    return int(std::ceil(QFontMetricsF(effectNameFont()).horizontalAdvance(name))) + 1;
}

} // namespace

EffectsMenu::EffectsMenu(const QList<EffectMenuEntry> &entries, Chosen chosen, QWidget *parent)
    : QMenu(parent)
    , _entries(entries)
{
    setObjectName(QStringLiteral("effectsMenu"));
    // Deleted on close: show() hands back a pointer that is only good while the menu is open.
    setAttribute(Qt::WA_DeleteOnClose);
    // Rounded corners: what lies outside them is not painted.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowFlag(Qt::NoDropShadowWindowHint);
    const QFont emoji = tulvane::TulvaneFonts::emojiFont(kEmojiPx);
    int emojiWidth = 0;
    for (const EffectMenuEntry &entry : _entries)
        emojiWidth = std::max(emojiWidth, int(std::ceil(tulvane::textLineWidth(entry.emoji, emoji))));
    // Example: a 18 px emoji column gives 10 + 18 + 10 = 38 px before the name.
    _nameLeft = kEntryPadLeft + emojiWidth + kEmojiGap;
    setFont(effectNameFont());
    setStyleSheet(QStringLiteral("QMenu { background: transparent; border: none; padding: %1px; } "
                                 "QMenu::item { min-height: 48px; padding: 0 %2px 0 %3px; }")
                      .arg(kMenuPad)
                      .arg(kEntryPadRight)
                      .arg(_nameLeft));
    // The menu measures its entries by their texts alone: wide enough for emoji, gap and whole name.
    int names = 0;
    for (const EffectMenuEntry &entry : _entries)
        names = std::max(names, wholeNameWidth(entry.name));
    // Example: 12 + 38 + 63 + 18 = 131 px minimum for the entries above.
    setMinimumWidth(2 * kMenuPad + _nameLeft + names + kEntryPadRight);
    for (int i = 0; i < _entries.size(); ++i) {
        QAction *action = addAction(_entries.at(i).name);
        // The index into _entries, which entryOf reads back; the actions are added only here, in
        // list order.
        action->setData(i);
        const ZorpEffectType type = _entries.at(i).type;
        connect(action, &QAction::triggered, this, [chosen, type] {
            // An empty callback is allowed: choosing an entry then only closes the menu.
            if (chosen)
                chosen(type);
        });
    }
}

EffectsMenu *EffectsMenu::show(QWidget *context, const QList<EffectMenuEntry> &entries,
                               const QPoint &globalPos, Chosen chosen)
{
    auto *menu = new EffectsMenu(entries, std::move(chosen), context);
    tulvane::popupInsideWindow(menu, globalPos, context);
    return menu;
}

const EffectMenuEntry &EffectsMenu::entryOf(const QAction *action) const
{
    return _entries.at(action->data().toInt());
}

QRect EffectsMenu::nameRect(const QAction *action) const
{
    // The entry minus the emoji column and the 8 px end gap.
    const QRect area = actionGeometry(const_cast<QAction *>(action)).adjusted(_nameLeft, 0, -kNameEnd, 0);
    // Never wider than the name itself, nor than the room left; paintEvent elides the name when
    // the room is smaller.
    return {area.left(), area.top(), std::min(wholeNameWidth(entryOf(action).name), area.width()),
            area.height()};
}

void EffectsMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(tulvane::colors::panel);
    painter.setPen(QPen(tulvane::colors::border, 1));
    // Inset by half a pixel so the 1 px border falls on whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QFont emojiFont = tulvane::TulvaneFonts::emojiFont(kEmojiPx);
    for (QAction *action : actions()) {
        const QRect entry = actionGeometry(action);
        // The hovered entry is shown by this fill alone; the stylesheet draws no item highlight.
        if (action == activeAction()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(tulvane::colors::border);
            painter.drawRoundedRect(QRectF(entry), 8, 8);
        }
        const EffectMenuEntry &effect = entryOf(action);
        painter.setFont(emojiFont);
        painter.setPen(tulvane::colors::white);
        tulvane::drawTextLine(painter, entry.adjusted(kEntryPadLeft, 0, 0, 0),
                              Qt::AlignVCenter | Qt::AlignLeft, effect.emoji);
        painter.setFont(effectNameFont());
        painter.setPen(effect.colour);
        const QRect name = nameRect(action);
        painter.drawText(
            name, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(effectNameFont()).elidedText(effect.name, Qt::ElideRight, name.width()));
    }
}

} // namespace vesk
