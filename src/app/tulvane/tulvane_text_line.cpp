#include "tulvane_text_line.h"

#include "tulvane/tulvane_fonts.h"
#include "tulvane_written_lines.h"

#include <QCache>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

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

// The text laid out on one line as drawText lays it out (so the glyphs land on the same pixels), its
// emoji whole, kept between calls.
QTextLine cachedLine(const QFont &font, const QString &text)
{
    static QCache<TextLineKey, QTextLayout> layouts(kCachedTextLines);
    const TextLineKey key {font, text};
    QTextLayout *layout = layouts.object(key);
    if (!layout) {
        layout = new QTextLayout(text, font);
        layout->setCacheEnabled(true);
        layout->setFormats(TulvaneFonts::emojiRanges(text));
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
    return layout->lineAt(0);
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
    // A painter on a picture has no direction of its own: drawText takes the text's.
    const bool leftToRight = painter.layoutDirection() == Qt::LeftToRight
        || (painter.layoutDirection() == Qt::LayoutDirectionAuto && !text.isRightToLeft());
    if (!isOneTextLine(text) || leadingSpaceOnTheRight || !leftToRight) {
        painter.drawText(rect, int(alignment) | Qt::TextSingleLine, text);
        return;
    }
    const QTextLine line = cachedLine(painter.font(), text);
    // The line's own height, not QTextLine::height(), which rounds it up; at least the font's, as the
    // emoji font's shorter line would lift a line of emoji alone above where drawText puts it.
    const QFontMetricsF metrics(painter.font());
    const qreal ascent = std::max(line.ascent(), metrics.ascent());
    const qreal height = ascent + std::max(line.descent(), metrics.descent());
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
    line.draw(&painter, QPointF(rect.x() + x, rect.y() + y + ascent - line.ascent()));
    if (clip)
        painter.restore();
}

qreal textLineWidth(const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return 0;
    return cachedLine(font, text).horizontalAdvance();
}

QString elidedTextLine(const QString &text, const QFont &font, int width)
{
    static QCache<TextLineKey, QString> elided(kCachedTextLines);
    const TextLineKey key {font, text, width};
    if (const QString *known = elided.object(key))
        return *known;
    // Measured as drawn first: the font's metrics count an emoji sequence as its pieces.
    const QString line = oneLine(text);
    QString result = line;
    if (!isOneTextLine(line) || textLineWidth(line, font) > width)
        result = QFontMetrics(font).elidedText(line, Qt::ElideRight, width);
    elided.insert(key, new QString(result));
    return result;
}

} // namespace vesk::tulvane
