/*
 * Centres the typed code and, while the field has focus but no text, paints the placeholder itself
 * after Qt's own painting, in the placeholder colour of the palette.
 */
#include "pairing_code_field.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace vesk {

PairingCodeField::PairingCodeField(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignCenter);
}

void PairingCodeField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    // Without focus Qt draws the hint itself.
    if (!hasFocus() || !text().isEmpty() || placeholderText().isEmpty())
        return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The style's text rectangle, less the text margins, puts the hint where typed text would sit;
    // too long a hint is cut on the right to that width.
    const QRect contents
        = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(contents, Qt::AlignCenter,
                     fontMetrics().elidedText(placeholderText(), Qt::ElideRight, contents.width()));
}

} // namespace vesk
