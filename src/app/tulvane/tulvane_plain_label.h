#pragma once

class QColor;
class QFont;
class QLabel;
class QString;
class QWidget;

namespace vesk::tulvane {

// A label that shows `text` as typed (never as rich text), in `font` and `colour`.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr);
// Gives `label` its `font` and text `colour`.
void styleLabel(QLabel *label, const QFont &font, const QColor &colour);

} // namespace vesk::tulvane
