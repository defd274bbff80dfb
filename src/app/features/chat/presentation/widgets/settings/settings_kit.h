#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The small pieces the settings and profile dialogs share.
namespace vesk::settings_kit {

// A panel card: 0x1E293B, 1 px border 0x334155, corner radius 12.
QFrame *card(QWidget *parent = nullptr);
// A wrapping plain-text paragraph.
QLabel *paragraph(const QString &text, int pixelSize, const QColor &colour);
// An icon in a rounded square tile.
QLabel *iconTile(const QString &glyph, int side, const QColor &colour, const QColor &fill, int radius);
// An outlined button in `colour` (text and border).
QPushButton *outlinedButton(const QString &text, const QColor &colour);
void setOutlinedColour(QPushButton *button, const QColor &colour);
// The accent-filled button with dark bold text.
QPushButton *accentButton(const QString &text);
// Gives an existing button the accent-filled look.
void styleAccent(QPushButton *button);

} // namespace vesk::settings_kit
