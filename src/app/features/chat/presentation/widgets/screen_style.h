#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace vesk {

// Small style pieces the conversation, vault and hub screens share.
namespace screenStyle {

// "rgba(r, g, b, a)" for a style sheet.
QString rgba(QColor colour, qreal alpha);
// A pill with an optional icon and a plain text, tinted in `tone` (15 % fill, 30 % border).
QWidget *pill(const QString &text, const QColor &tone, const QPixmap &icon, QWidget *parent);
// A plain-text label in the given size, weight and colour.
QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour,
              QWidget *parent);
// `widget` fills its own background with `colour`, so nothing of the window behind shows through.
void fillBackground(QWidget *widget, const QColor &colour);
// A filled button in `fill` with `text` in `ink`, rounded, with a focus ring.
void fillButton(QPushButton *button, const QColor &fill, const QColor &ink);

} // namespace screenStyle

} // namespace vesk
