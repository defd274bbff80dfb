#include "tulvane_text_line.h"

#include <QCache>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace vesk::tulvane {

namespace {

// Enough for every name, title and glyph a window shows at once.
constexpr int kCachedTextLines = 2000;
// QPainter's width for a line that does not wrap.
constexpr qreal kUnwrappedLineWidth = 0x01000000;

// Texts drawText treats specially on one line (tabs, breaks, leading spaces on the right) take its
// own path.
bool isPlainTextLine(const QString &text, Qt::Alignment alignment)
{
    if ((alignment & Qt::AlignRight) && text.front().isSpace())
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

QString textLineKey(const QFont &font, const QString &text, int width = -1)
{
    return font.key() + QLatin1Char('\x1f') + QString::number(width) + QLatin1Char('\x1f') + text;
}

} // namespace

void drawTextLine(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text)
{
    if (text.isEmpty())
        return;
    if (!isPlainTextLine(text, alignment) || painter.layoutDirection() != Qt::LeftToRight) {
        painter.drawText(rect, int(alignment) | Qt::TextSingleLine, text);
        return;
    }
    static QCache<QString, QTextLayout> layouts(kCachedTextLines);
    const QFont &font = painter.font();
    const QString key = textLineKey(font, text);
    QTextLayout *layout = layouts.object(key);
    if (!layout) {
        // Laid out as drawText lays out one line, so the glyphs land on the same pixels.
        layout = new QTextLayout(text, font);
        layout->setCacheEnabled(true);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(Qt::LeftToRight);
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(kUnwrappedLineWidth);
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
        layouts.insert(key, layout);
    }
    const QTextLine line = layout->lineAt(0);
    const qreal height = line.height();
    const qreal width = line.naturalTextWidth();
    const qreal advance = line.horizontalAdvance();
    qreal y = 0;
    if (alignment & Qt::AlignBottom)
        y = rect.height() - height;
    else if (alignment & Qt::AlignVCenter)
        y = (rect.height() - height) / 2;
    qreal boundsX = 0;
    qreal x = 0;
    if (alignment & Qt::AlignRight) {
        boundsX = rect.width() - width;
        x = rect.width() - advance;
    } else if (alignment & Qt::AlignHCenter) {
        boundsX = (rect.width() - width) / 2;
        x = (rect.width() - advance) / 2;
    }
    // A line larger than its box is cut at the box, as drawText cuts it.
    const bool clip = !rect.contains(QRectF(rect.x() + boundsX, rect.y() + y, width, height));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(rect.x() + x, rect.y() + y));
    if (clip)
        painter.restore();
}

QString elidedTextLine(const QString &text, const QFont &font, int width)
{
    static QCache<QString, QString> elided(kCachedTextLines);
    const QString key = textLineKey(font, text, width);
    if (const QString *known = elided.object(key))
        return *known;
    const QString result = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    elided.insert(key, new QString(result));
    return result;
}

} // namespace vesk::tulvane
