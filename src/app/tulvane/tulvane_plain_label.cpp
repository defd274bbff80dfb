/*
 * plainLabel creates a label in plain-text format, so markup shows literally; styleLabel sets its
 * font and text colour.
 */
#include "tulvane_plain_label.h"

#include <QLabel>

namespace vesk::tulvane {

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    styleLabel(label, font, colour);
    return label;
}

void styleLabel(QLabel *label, const QFont &font, const QColor &colour)
{
    label->setFont(font);
    // The label's own palette is copied so only WindowText changes.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace vesk::tulvane
