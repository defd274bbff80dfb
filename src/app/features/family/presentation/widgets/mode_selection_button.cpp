/*
 * Builds a chip-shaped push button whose text is the emoji, two spaces and the label. Its font
 * weight and stylesheet are fixed once at construction from selected, and nothing here changes
 * that look later.
 */
#include "mode_selection_button.h"

#include "family_style.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_fonts.h"

namespace vesk {

namespace colors = tulvane::colors;

ModeSelectionButton::ModeSelectionButton(const QString &emoji, const QString &label, bool selected,
                                         QWidget *parent)
    : QPushButton(emoji + QStringLiteral("  ") + label, parent)
    , _selected(selected)
{
    setObjectName(QStringLiteral("modeChoice"));
    // The accessible name is the label alone, without the emoji that the visible text starts with.
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(42);
    setFont(tulvane::TulvaneFonts::font(14, selected ? QFont::Bold : QFont::Normal));
    if (selected) {
        // The 21 px radius is half the 42 px minimum height, so the chip has round ends at that
        // height. The selected chip has no hover rule, and its focus border takes the text colour.
        setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1.5px solid %3;"
                                     " border-radius: 21px; padding: 4px 16px; }"
                                     "QPushButton:focus { border: 2px solid %2; }")
                          .arg(family::css(colors::familyBlue), family::css(colors::white),
                               family::css(colors::skyBlue)));
    } else {
        // The unselected chip's border is white at 12 % opacity. It lightens to the panel colour
        // on hover, and its focus border is sky blue.
        setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
                                     " border-radius: 21px; padding: 4px 16px; }"
                                     "QPushButton:hover { background-color: %4; }"
                                     "QPushButton:focus { border: 2px solid %5; }")
                          .arg(family::css(colors::page), family::css(colors::mutedText),
                               family::css(colors::white, 0.12), family::css(colors::panel),
                               family::css(colors::skyBlue)));
    }
}

} // namespace vesk
