/*
 * Builds and styles the shared widgets of the settings pages: cards, wrapped paragraphs, glyph
 * tiles and outlined or accent buttons. Each style sheet is generated from the tulvane colours
 * through cssColour, so every page takes the same palette. The button builders set the cursor,
 * font and auto-default, apply their style, then pass the button to clickOnEnter.
 * setOutlinedColour and styleAccent can also restyle an existing button, since each replaces its
 * whole style sheet.
 */
#include "settings_kit.h"

#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_settings_colors.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace vesk::settings_kit {

namespace colors = tulvane::colors;
using dialogs::cssColour;

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("settingsCard"));
    // The rule selects only the frame named settingsCard, so child frames and labels inside the
    // card do not take its border or background.
    frame->setStyleSheet(QStringLiteral("QFrame#settingsCard { background-color: %1; border: 1px solid %2;"
                                        " border-radius: 12px; }")
                             .arg(cssColour(colors::panel), cssColour(colors::border)));
    return frame;
}

QLabel *paragraph(const QString &text, int pixelSize, const QColor &colour)
{
    QLabel *label = dialogs::plainLabel(text, pixelSize, QFont::Normal, colour);
    label->setWordWrap(true);
    return label;
}

QLabel *iconTile(const QString &glyph, int side, const QColor &colour, const QColor &fill, int radius)
{
    auto *tile = new QLabel(glyph);
    tile->setTextFormat(Qt::PlainText);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(side, side);
    // The glyph's size is half the side, by integer division: a side of 34 gives 17.
    tile->setFont(tulvane::TulvaneFonts::font(side / 2));
    tile->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: %3px; }")
                            .arg(cssColour(colour), cssColour(fill))
                            .arg(radius));
    return tile;
}

void setOutlinedColour(QPushButton *button, const QColor &colour)
{
    QColor hover = colour;
    // The hover fill is the outline colour at 12% opacity.
    hover.setAlphaF(0.12);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                       " border-radius: 10px; padding: 6px 12px; }"
                       " QPushButton:hover { background-color: %2; }"
                       " QPushButton:focus { border: 2px solid %3; }"
                       " QPushButton:disabled { color: %1; border-color: %1; }")
            .arg(cssColour(colour), cssColour(hover), cssColour(colors::nearWhite)));
}

QPushButton *outlinedButton(const QString &text, const QColor &colour)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
    setOutlinedColour(button, colour);
    clickOnEnter(button);
    return button;
}

void styleAccent(QPushButton *button)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setFont(tulvane::TulvaneFonts::font(13, QFont::Bold));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %1;"
                       " border-radius: 10px; padding: 9px 18px; }"
                       " QPushButton:hover { background-color: %3; }"
                       " QPushButton:focus { border: 2px solid %4; }"
                       " QPushButton:disabled { background-color: %5; border-color: %5; }")
            .arg(cssColour(colors::accent), cssColour(tulvane::settingsColors::selectedTabText),
                 cssColour(colors::accent.lighter(110)), cssColour(colors::nearWhite),
                 cssColour(colors::accentDeep)));
}

QPushButton *accentButton(const QString &text)
{
    auto *button = new QPushButton(text);
    styleAccent(button);
    clickOnEnter(button);
    return button;
}

} // namespace vesk::settings_kit
