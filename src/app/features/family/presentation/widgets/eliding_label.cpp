/*
 * Keeps the whole string in _full and puts in QLabel's own text only the part that fits the
 * contents width, recomputed on every setFullText and every resize. The tooltip and accessible
 * name always carry the whole string.
 */
#include "eliding_label.h"

#include <QFontMetrics>

namespace vesk {

ElidingLabel::ElidingLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // An Ignored horizontal policy lets layouts shrink the label below its text width; that
    // shrinking is what makes refit cut the text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidingLabel::setFullText(const QString &text)
{
    _full = text;
    setToolTip(text);
    setAccessibleName(text);
    refit();
    updateGeometry();
}

QSize ElidingLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 4, QLabel::minimumSizeHint().height()};
}

QSize ElidingLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(_full) + 4, QLabel::sizeHint().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidingLabel::refit()
{
    // qMax keeps the width at zero or above before the first layout. setText is called only when
    // the cut result differs, which avoids needless repaints on resizes that change nothing.
    const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, qMax(0, contentsRect().width()));
    if (shown != text())
        setText(shown);
}

} // namespace vesk
