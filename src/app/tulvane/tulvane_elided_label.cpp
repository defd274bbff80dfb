/*
 * Keeps the full text apart from the elided copy QLabel shows. Setting the text, a resize, and a
 * font or style change all refit a one-line form of the text into the contents width, and the full
 * text becomes the tooltip only when the shown text differs. Size hints are measured on the full
 * text, not on what is shown.
 */
#include "tulvane/tulvane_elided_label.h"

#include "tulvane/tulvane_written_lines.h"

#include <QEvent>

namespace vesk::tulvane {

TulvaneElidedLabel::TulvaneElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TulvaneElidedLabel::setFullText(const QString &text)
{
    // An empty text always passes, so setting it clears a label whose shown text is not empty.
    if (text == _full && !text.isEmpty())
        return;
    _full = text;
    elide();
    updateGeometry();
}

int TulvaneElidedLabel::horizontalExtras() const
{
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right() + 2 * margin();
}

QSize TulvaneElidedLabel::sizeHint() const
{
    const QSize base = QLabel::sizeHint();
    // The width is the full text's advance plus margins and one pixel; the height stays QLabel's.
    return {fontMetrics().horizontalAdvance(_full) + horizontalExtras() + 1, base.height()};
}

QSize TulvaneElidedLabel::minimumSizeHint() const
{
    // Room for the first character or two and the ellipsis.
    const QString start = _full.left(2) + QStringLiteral("…");
    // A text shorter than two characters plus the ellipsis asks only for its own width: "A" needs
    // the width of "A", not of "A…".
    const int width = qMin(fontMetrics().horizontalAdvance(start), fontMetrics().horizontalAdvance(_full));
    return {width + horizontalExtras() + 1, QLabel::minimumSizeHint().height()};
}

void TulvaneElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void TulvaneElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void TulvaneElidedLabel::elide()
{
    const int room = contentsRect().width() - 2 * margin();
    // When the margins leave no room, the width is clamped to 0 rather than made negative.
    const QString shown = fontMetrics().elidedText(oneLine(_full), Qt::ElideRight, qMax(0, room));
    if (shown != text())
        QLabel::setText(shown);
    // The tooltip is escaped so it shows the text literally. A text that oneLine changed also
    // differs from _full, so it gets the tooltip even when nothing was cut.
    setToolTip(shown == _full ? QString() : _full.toHtmlEscaped());
}

} // namespace vesk::tulvane
