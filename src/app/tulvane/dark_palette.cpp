/*
 * Builds the dark application palette from the shared colour constants. Every text role gets one
 * light colour; placeholders and disabled text get a muted grey.
 */
#include "dark_palette.h"

#include "tulvane_colors.h"

namespace vesk::tulvane {

namespace {

const QColor kText {0xF1, 0xF5, 0xF9};
const QColor kMutedText {0x94, 0xA3, 0xB8};

} // namespace

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, colors::page);
    palette.setColor(QPalette::Base, colors::panel);
    palette.setColor(QPalette::AlternateBase, colors::rail);
    palette.setColor(QPalette::Button, colors::panel);
    palette.setColor(QPalette::Mid, colors::border);
    palette.setColor(QPalette::Highlight, colors::accent);
    palette.setColor(QPalette::Link, colors::accent);
    palette.setColor(QPalette::ToolTipBase, colors::panel);
    // These colours are set without a colour group, so they apply to all groups. The loop below
    // must run after this one, because it overrides three of these roles for the Disabled group
    // only.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                      QPalette::BrightText, QPalette::HighlightedText})
        palette.setColor(role, kText);
    palette.setColor(QPalette::PlaceholderText, kMutedText);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, kMutedText);
    return palette;
}

} // namespace vesk::tulvane
