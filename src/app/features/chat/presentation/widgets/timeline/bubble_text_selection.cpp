/*
 * Maps row points and arrow keys to caret positions in a TextBlock's QTextLayout and keeps a
 * selection as an anchor plus a moving position inside one text of one message. press, selectWord
 * and selectAll choose the message and block. dragTo and move only shift the moving end, so they
 * assume an earlier press or select on the same text. `_column` keeps the x across consecutive up
 * and down moves, and every other change resets it. selectedText clamps both ends to the text it
 * is given, so a selection longer than that text copies only what exists.
 */
#include "bubble_text_selection.h"

#include "tulvane/tulvane_written_lines.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>

namespace vesk {

namespace {

// The line a y (relative to the layout) falls on: each line reaches down to the middle of the gap
// before the next.
QTextLine lineAtY(const QTextLayout &layout, qreal y)
{
    // The split between line i and line i+1 is halfway from line i's bottom to line i+1's top.
    // With a line at y 0 of height 20 and the next at y 24, the split is 22. Points above the
    // first split fall on the first line, and points below every split fall on the last.
    const int count = layout.lineCount();
    for (int i = 0; i + 1 < count; ++i) {
        const QTextLine line = layout.lineAt(i);
        if (y < (line.y() + line.height() + layout.lineAt(i + 1).y()) / 2)
            return line;
    }
    return layout.lineAt(count - 1);
}

// Stored positions are not tied to the block passed in, so they are kept within 0..length before
// use.
int clamped(const TextBlock &text, int position)
{
    return std::clamp(position, 0, int(text.layout->text().size()));
}

// Where End puts the caret on a line: before the space or break the line was wrapped at.
int lineEnd(const QTextLayout &layout, const QTextLine &line)
{
    // Every line but the last drops one trailing space. With "hello world" wrapped after "hello ",
    // the first line spans 0..6 and has a space at 5, so End lands at 5.
    const int end = line.textStart() + line.textLength();
    if (line.lineNumber() + 1 < layout.lineCount() && line.textLength() > 0
        && layout.text().at(end - 1).isSpace())
        return end - 1;
    return end;
}

} // namespace

std::optional<SelectableText> BubbleTextSelection::textOf(RowHit::Part part)
{
    if (part == RowHit::Part::text)
        return SelectableText::text;
    if (part == RowHit::Part::transcript)
        return SelectableText::transcript;
    return std::nullopt;
}

const TextBlock &BubbleTextSelection::blockOf(const RowLayout &layout, SelectableText block)
{
    return block == SelectableText::text ? layout.text : layout.transcript;
}

int BubbleTextSelection::positionAt(const TextBlock &block, const QPoint &rowPoint)
{
    if (block.isEmpty() || block.layout->lineCount() == 0)
        return 0;
    // Row coordinates become layout coordinates.
    const QPointF at = QPointF(rowPoint) - block.origin;
    const QTextLine line = lineAtY(*block.layout, at.y());
    return line.xToCursor(at.x(), QTextLine::CursorBetweenCharacters);
}

TextSpan BubbleTextSelection::span() const
{
    // The ends are ordered, so dragging backwards still gives start <= end.
    return {_block, std::min(_anchor, _position), std::max(_anchor, _position)};
}

void BubbleTextSelection::press(const QString &messageId, SelectableText block, const TextBlock &text,
                                const QPoint &rowPoint, bool extend)
{
    const int at = positionAt(text, rowPoint);
    // The anchor is kept only for an extending press on the same message and text. Any other press
    // starts an empty selection with anchor == position.
    if (!(extend && messageId == _messageId && block == _block)) {
        _messageId = messageId;
        _block = block;
        _anchor = at;
    }
    _position = at;
    _column.reset();
}

void BubbleTextSelection::selectWord(const QString &messageId, SelectableText block, const TextBlock &text,
                                     const QPoint &rowPoint)
{
    _messageId = messageId;
    _block = block;
    _column.reset();
    const QString all = text.layout->text();
    // Empty text gives an empty selection at 0, before any layout lookup.
    if (all.isEmpty()) {
        _anchor = _position = 0;
        return;
    }
    // The character under the point, not the gap nearest to it.
    const QPointF at = QPointF(rowPoint) - text.origin;
    // Capped at the last character, so a point past the end picks the last character.
    const int on = std::min(int(all.size()) - 1,
                            lineAtY(*text.layout, at.y()).xToCursor(at.x(), QTextLine::CursorOnCharacter));
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, all);
    // Positions that are already boundaries are kept; otherwise the search moves outward. In "hi
    // there", a click on 'e' (5) gives end 8 and start 3, which is "there". A click on the space
    // (2) selects only the space. A missing boundary (-1) falls back to 0 or to the length.
    words.setPosition(on + 1);
    const int end = words.isAtBoundary() ? on + 1 : int(words.toNextBoundary());
    words.setPosition(on);
    const int start = words.isAtBoundary() ? on : int(words.toPreviousBoundary());
    _anchor = std::max(0, start);
    _position = end < 0 ? int(all.size()) : end;
}

void BubbleTextSelection::dragTo(const TextBlock &text, const QPoint &rowPoint)
{
    // The anchor, message and block stay, so only the moving end follows.
    _position = positionAt(text, rowPoint);
    _column.reset();
}

void BubbleTextSelection::move(const TextBlock &text, Move move)
{
    const QTextLayout &layout = *text.layout;
    if (layout.lineCount() == 0)
        return;
    // Clamped first, because lineForTextPosition needs a position inside the text.
    _position = clamped(text, _position);
    const QTextLine line = layout.lineForTextPosition(_position);
    switch (move) {
    case Move::left:
        _position = layout.previousCursorPosition(_position);
        _column.reset();
        break;
    case Move::right:
        _position = layout.nextCursorPosition(_position);
        _column.reset();
        break;
    case Move::lineStart:
        _position = line.textStart();
        _column.reset();
        break;
    case Move::lineEnd:
        _position = lineEnd(layout, line);
        _column.reset();
        break;
    case Move::up:
    case Move::down: {
        if (!_column)
            _column = line.cursorToX(_position);
        const int next = line.lineNumber() + (move == Move::up ? -1 : 1);
        // Up from the first line goes to 0, and down from the last goes to the end.
        if (next < 0)
            _position = 0;
        else if (next >= layout.lineCount())
            _position = int(layout.text().size());
        else
            _position = layout.lineAt(next).xToCursor(*_column, QTextLine::CursorBetweenCharacters);
        break;
    }
    }
}

void BubbleTextSelection::selectAll(const QString &messageId, SelectableText block, const TextBlock &text)
{
    _messageId = messageId;
    _block = block;
    _anchor = 0;
    _position = int(text.layout->text().size());
    _column.reset();
}

void BubbleTextSelection::clear()
{
    // Clearing the id makes isActive false; the block is left as it was.
    _messageId.clear();
    _anchor = _position = 0;
    _column.reset();
}

QString BubbleTextSelection::selectedText(const TextBlock &text) const
{
    if (text.isEmpty())
        return {};
    // Both ends are clamped, so a selection made on longer text cannot read past the end.
    const int start = clamped(text, std::min(_anchor, _position));
    const int end = clamped(text, std::max(_anchor, _position));
    return tulvane::writtenLines(text.layout->text().mid(start, end - start));
}

} // namespace vesk
