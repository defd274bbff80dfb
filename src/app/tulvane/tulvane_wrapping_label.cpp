#include "tulvane_wrapping_label.h"

#include <QTextBoundaryFinder>

namespace vesk::tulvane {

namespace {

constexpr QChar kBreak(0x200B);

// The width `text` takes on one line, as a wrapping layout measures it (an advance rounds down).
int oneLineWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics
        .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::AlignTop, text)
        .width();
}

// `word` with a zero-width space between each two of its characters (grapheme clusters).
QString breakableWord(const QString &word)
{
    QString out;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    qsizetype start = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (!out.isEmpty())
            out += kBreak;
        out += word.mid(start, graphemes.position() - start);
        start = graphemes.position();
    }
    return out;
}

} // namespace

TulvaneWrappingLabel::TulvaneWrappingLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFullText(text);
}

void TulvaneWrappingLabel::setFullText(const QString &text)
{
    _full = text;
    setAccessibleName(text);
    // Not yet laid out: whole words until the label has a width.
    setText(breakableFor(testAttribute(Qt::WA_Resized) ? contentsRect().width() : QWIDGETSIZE_MAX));
    updateGeometry();
}

QString TulvaneWrappingLabel::breakableFor(int width) const
{
    const QFontMetrics metrics = fontMetrics();
    QStringList words = _full.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (oneLineWidth(metrics, word) > width)
            word = breakableWord(word);
    }
    return words.join(QLatin1Char(' '));
}

QSize TulvaneWrappingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(oneLineWidth(fontMetrics(), _full), fontMetrics().height()).grownBy(margins);
}

QSize TulvaneWrappingLabel::minimumSizeHint() const
{
    // One character a line at the narrowest.
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("W")), fontMetrics().height())
        .grownBy(margins);
}

int TulvaneWrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int room = qMax(1, width - margins.left() - margins.right());
    const QRect box
        = fontMetrics().boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX),
                                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, breakableFor(room));
    return box.height() + margins.top() + margins.bottom();
}

void TulvaneWrappingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const QString shown = breakableFor(contentsRect().width());
    if (shown != text())
        setText(shown);
}

} // namespace vesk::tulvane
