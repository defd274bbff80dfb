#pragma once

#include <QTextEdit>

namespace vesk {

struct TextBlock;

// A read-only text laid exactly over a row's painted text (same font, width and line spacing), so a
// press on the text selects it: drag, double-click, Ctrl+C and the message selection menu.
class TextSelectionOverlay : public QTextEdit
{
    Q_OBJECT
public:
    explicit TextSelectionOverlay(QWidget *host);

    // Covers `block` (its rect in viewport coordinates) with its text; `messageId` names the row.
    void cover(const QString &messageId, const TextBlock &block, const QRect &viewportRect);
    const QString &messageId() const { return _messageId; }
    void release();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString _messageId;
};

} // namespace vesk
