#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace vesk { }

namespace vesk::family {

// A colour as a style-sheet value, with an opacity.
QString css(const QColor &colour, qreal opacity = 1.0);

// A plain-text label in the given size, weight and colour; word-wrapped when `wrap`.
QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour,
              bool wrap = false, QWidget *parent = nullptr);

// A rounded frame with a fill and a border; `name` is its object name (the style selects on it).
QFrame *card(const char *name, const QColor &fill, const QColor &border, int radius, qreal borderWidth = 1);

// A push button filled with `fill`, its label and icon in `text`; rounded by `radius`.
QPushButton *filledButton(const QString &text, const QIcon &icon, const QColor &fill, const QColor &text_,
                          int radius = 12, int minHeight = 44);
// A push button with only an outline in `colour`.
QPushButton *outlinedButton(const QString &text, const QIcon &icon, const QColor &colour, int radius = 12);
// A flat push button drawn as text in `colour`.
QPushButton *textButton(const QString &text, const QIcon &icon, const QColor &colour, int pixelSize = 14);
// A flat round icon button with a tooltip (also its accessible name).
QToolButton *iconButton(const QIcon &icon, const QString &tooltip, int side = 40, int iconSide = 22);

// A screen's top bar on the panel colour, at least `height` px tall (more when its title wraps), named
// `name`; the caller fills its row.
struct TopBar
{
    QWidget *bar;
    QHBoxLayout *row;
};
TopBar topBar(const char *name, int height, int left, int vertical, int right, int spacing);
// A bold white title that wraps when the bar is narrow, named `name`: it names the screen.
QLabel *barTitle(const QString &text, const char *name, int pixelSize);

// A sheet's title icon: `icon` at 24 px on a pale sky-blue rounded square of 44 px.
QLabel *sheetBadge(const QIcon &icon);

// An emoji centred in a rounded square or circle of `side` px.
QLabel *emojiBadge(const QString &emoji, int emojiPx, int side, const QColor &fill, int radius,
                   const QColor &border = QColor(), qreal borderWidth = 0);

// Takes a replaced widget off the screen and out of its parent at once (lookups, focus chain and
// accessibility no longer see it), deleted once control is back in the event loop.
void discard(QWidget *widget);

// The family emoji: man, woman, girl and boy joined by zero-width joiners.
QString familyEmoji();

} // namespace vesk::family
