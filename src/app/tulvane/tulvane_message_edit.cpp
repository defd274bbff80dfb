#include "tulvane/tulvane_message_edit.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

namespace vesk::tulvane {

namespace {

constexpr int kPixelSize = 14;
// Room for rounding between the font's line spacing and the laid-out lines.
constexpr int kSlack = 2;

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TulvaneMessageEdit::TulvaneMessageEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setProperty("tulvaneBare", true);
    setFont(TulvaneFonts::font(kPixelSize));
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    document()->setDocumentMargin(0);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, colors::white);
    colours.setColor(QPalette::Base, colors::transparent);
    colours.setColor(QPalette::Highlight, colors::accent);
    colours.setColor(QPalette::HighlightedText, colors::black);
    colours.setColor(QPalette::PlaceholderText, colors::mutedText);
    setPalette(colours);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &TulvaneMessageEdit::fitToText);
    fitToText();
}

void TulvaneMessageEdit::setHint(const QString &hint)
{
    // Eliding shapes the whole hint: only a new hint, or a new width, is worth it.
    if (hint == _hint)
        return;
    _hint = hint;
    placeHint();
}

void TulvaneMessageEdit::placeHint()
{
    const QString shown = viewport()->fontMetrics().elidedText(_hint, Qt::ElideRight, viewport()->width());
    if (shown == placeholderText())
        return;
    setPlaceholderText(shown);
    // The field repaints its placeholder when it appears or goes, not when only its words change.
    viewport()->update();
}

void TulvaneMessageEdit::setMaxLines(int lines)
{
    _maxLines = qMax(1, lines);
    fitToText();
}

int TulvaneMessageEdit::visibleLines() const
{
    return _lines;
}

void TulvaneMessageEdit::insertAtCaret(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    setFocus(Qt::OtherFocusReason);
}

int TulvaneMessageEdit::lineHeight() const
{
    // The plain-text layout spaces lines by the font; the field's height follows the same spacing, so
    // the sixth line is the first that needs the scroll bar.
    return qCeil(QFontMetricsF(font()).lineSpacing());
}

int TulvaneMessageEdit::heightFor(int lines) const
{
    const QMargins margins = contentsMargins();
    return lines * lineHeight() + kSlack + margins.top() + margins.bottom();
}

QSize TulvaneMessageEdit::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), heightFor(_lines)};
}

QSize TulvaneMessageEdit::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightFor(1)};
}

void TulvaneMessageEdit::fitToText()
{
    // Visual lines: wrapped lines count, so a long paragraph grows the field like typed line breaks.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        lines += (layout && layout->lineCount() > 0) ? layout->lineCount() : 1;
    }
    _lines = qBound(1, lines, _maxLines);
    const int height = heightFor(_lines);
    if (this->height() != height) {
        setFixedHeight(height);
        updateGeometry();
    }
}

void TulvaneMessageEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fitToText();
    placeHint();
}

void TulvaneMessageEdit::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeats are no presses; Shift+Enter is a line break.
    if (isEnter(event->key()) && !event->isAutoRepeat() && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool TulvaneMessageEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasImage() || source->hasUrls();
}

void TulvaneMessageEdit::insertFromMimeData(const QMimeData *source)
{
    const QList<QUrl> urls = source->urls();
    if (std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); })) {
        Q_EMIT filesPasted(urls);
        return;
    }
    if (source->hasText()) {
        textCursor().insertText(source->text());
        ensureCursorVisible();
        return;
    }
    if (!source->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(source->imageData());
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.save(&buffer, "PNG"))
        Q_EMIT imagePasted(png);
}

} // namespace vesk::tulvane
