// The list's text selection: where presses, drags and keys put it.

#include "features/chat/domain/message_entity.h"
#include "message_filter_model.h"
#include "message_list_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace vesk {

// A part with no selectable text drops any selection and returns false. A double press takes the
// word at the point; a single one places the caret, or with Shift extends from it. The previous
// and the new row both repaint, as the selection can move between rows.
bool MessageListView::pressText(int row, RowHit hit, const QPoint &inRow, Qt::KeyboardModifiers modifiers,
                                bool twice)
{
    const std::optional<SelectableText> text = BubbleTextSelection::textOf(hit.part);
    const QString previous = _textSelection.messageId();
    if (!text) {
        clearTextSelection();
        return false;
    }
    const QString &id = _model->message(row).id;
    const TextBlock &block = BubbleTextSelection::blockOf(layoutFor(row), *text);
    if (twice)
        _textSelection.selectWord(id, *text, block, inRow);
    else
        _textSelection.press(id, *text, block, inRow, modifiers.testFlag(Qt::ShiftModifier));
    repaintRow(previous);
    repaintRow(id);
    return true;
}

// The selection keeps only a message id, so the row is looked up each time; null when the message
// left the model or its block is empty, which turns copy, select-all and the selection keys into
// no-ops.
const TextBlock *MessageListView::selectedBlock()
{
    if (!_textSelection.isActive() || !_model)
        return nullptr;
    const int row = _model->rowOf(_textSelection.messageId());
    if (row < 0)
        return nullptr;
    const TextBlock &block = BubbleTextSelection::blockOf(layoutFor(row), _textSelection.block());
    return block.isEmpty() ? nullptr : &block;
}

// True only for a non-empty selection in this very message whose block is the text the hit lies
// on.
bool MessageListView::isOnSelection(int row, RowHit hit) const
{
    return !_textSelection.isEmpty() && _model->message(row).id == _textSelection.messageId()
        && BubbleTextSelection::textOf(hit.part) == _textSelection.block();
}

QString MessageListView::selectedText()
{
    const TextBlock *block = selectedBlock();
    return block ? _textSelection.selectedText(*block) : QString();
}

void MessageListView::copySelection()
{
    const QString text = selectedText();
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void MessageListView::selectAllText()
{
    if (const TextBlock *block = selectedBlock()) {
        _textSelection.selectAll(_textSelection.messageId(), _textSelection.block(), *block);
        repaintRow(_textSelection.messageId());
    }
}

void MessageListView::clearTextSelection()
{
    if (!_textSelection.isActive())
        return;
    const QString id = _textSelection.messageId();
    _textSelection.clear();
    repaintRow(id);
}

// Without a selected block every key returns false, so arrows and Home or End fall through to row
// navigation.
bool MessageListView::selectionKey(QKeyEvent *event)
{
    const TextBlock *block = selectedBlock();
    if (!block)
        return false;
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAllText();
        return true;
    }
    using Move = BubbleTextSelection::Move;
    // Each standard select key maps to one caret move; the first one the event matches is applied.
    const std::pair<QKeySequence::StandardKey, Move> moves[] = {
        {QKeySequence::SelectPreviousChar, Move::left},     {QKeySequence::SelectNextChar, Move::right},
        {QKeySequence::SelectPreviousLine, Move::up},       {QKeySequence::SelectNextLine, Move::down},
        {QKeySequence::SelectStartOfLine, Move::lineStart}, {QKeySequence::SelectEndOfLine, Move::lineEnd},
    };
    for (const auto &[key, move] : moves) {
        if (event->matches(key)) {
            _textSelection.move(*block, move);
            repaintRow(_textSelection.messageId());
            return true;
        }
    }
    return false;
}

} // namespace vesk
