#pragma once

#include "bubble_layout.h"

#include <QString>
#include <optional>

namespace vesk {

// The texts of a row that can be selected: the text or caption, and a voice clip's transcript.
enum class SelectableText { text, transcript };

// The selected part of one of a row's texts, as positions in the layout the bubble draws it with.
struct TextSpan
{
    SelectableText block = SelectableText::text;
    int start = 0;
    int end = 0;
    bool isEmpty() const { return start >= end; }
};

// A selection inside one text of one row. It holds positions in the bubble's own layout, so it is drawn,
// hit and moved along the lines the bubble draws, and copies what it covers.
class BubbleTextSelection
{
public:
    enum class Move { left, right, up, down, lineStart, lineEnd };

    // The selectable text a hit part is, if any.
    static std::optional<SelectableText> textOf(RowHit::Part part);
    static const TextBlock &blockOf(const RowLayout &layout, SelectableText block);
    // The position between characters nearest to a row point (lines above and below count as the
    // first and the last).
    static int positionAt(const TextBlock &block, const QPoint &rowPoint);

    bool isActive() const { return !_messageId.isEmpty(); }
    const QString &messageId() const { return _messageId; }
    SelectableText block() const { return _block; }
    TextSpan span() const;
    bool isEmpty() const { return span().isEmpty(); }

    // A press at a row point: the caret goes there, or with `extend` (Shift) the selection grows to it
    // when it is in the same text.
    void press(const QString &messageId, SelectableText block, const TextBlock &text, const QPoint &rowPoint,
               bool extend);
    // A double click: the word under the point.
    void selectWord(const QString &messageId, SelectableText block, const TextBlock &text,
                    const QPoint &rowPoint);
    // The pointer moved with the button held: the moving end follows it.
    void dragTo(const TextBlock &text, const QPoint &rowPoint);
    // Shift with an arrow, Home or End: the moving end goes along the drawn lines.
    void move(const TextBlock &text, Move move);
    void selectAll(const QString &messageId, SelectableText block, const TextBlock &text);
    void clear();

    // What the selection covers as the writer wrote it (line breaks as "\n").
    QString selectedText(const TextBlock &text) const;

private:
    QString _messageId;
    SelectableText _block = SelectableText::text;
    int _anchor = 0;
    int _position = 0;
    // The x kept through moves up and down, as in any text.
    std::optional<qreal> _column;
};

} // namespace vesk
