#include "tulvane_text_line.h"

#include "tulvane_written_lines.h"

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

// The whole font is the key (its fallback families too, which QFont::key() leaves out).
struct TextLineKey
{
    QFont font;
    QString text;
    int width = -1;
    bool operator==(const TextLineKey &) const = default;
};

size_t qHash(const TextLineKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.font, key.text, key.width);
}

} // namespace

bool isOneTextLine(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

void drawTextLine(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text)
{
    if (text.isEmpty())
        return;
    // A leading space on the right is measured apart by drawText: its own path, as are several lines.
    const bool leadingSpaceOnTheRight = (alignment & Qt::AlignRight) && text.front().isSpace();
    if (!isOneTextLine(text) || leadingSpaceOnTheRight || painter.layoutDirection() != Qt::LeftToRight) {
        painter.drawText(rect, int(alignment) | Qt::TextSingleLine, text);
        return;
    }
    static QCache<TextLineKey, QTextLayout> layouts(kCachedTextLines);
    const QFont &font = painter.font();
    const TextLineKey key {font, text};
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
    // The line's own height, not QTextLine::height(), which rounds it up.
    const qreal height = line.ascent() + line.descent();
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
    static QCache<TextLineKey, QString> elided(kCachedTextLines);
    const TextLineKey key {font, text, width};
    if (const QString *known = elided.object(key))
        return *known;
    const QString result = QFontMetrics(font).elidedText(oneLine(text), Qt::ElideRight, width);
    elided.insert(key, new QString(result));
    return result;
}

} // namespace vesk::tulvane
