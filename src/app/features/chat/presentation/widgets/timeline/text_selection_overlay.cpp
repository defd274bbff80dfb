#include "text_selection_overlay.h"

#include "bubble_layout.h"
#include "message_context_menu.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_message_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextLayout>

namespace vesk {

TextSelectionOverlay::TextSelectionOverlay(QWidget *host)
    : QTextEdit(host)
{
    setObjectName(QStringLiteral("textSelectionOverlay"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    // Transparent over the painted text: only the selection shows.
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: transparent; "
                                 "selection-background-color: rgba(93, 173, 226, 0.45); "
                                 "selection-color: %1; }")
                      .arg(tulvane::colors::white.name()));
    hide();
}

void TextSelectionOverlay::cover(const QString &messageId, const TextBlock &block, const QRect &viewportRect)
{
    _messageId = messageId;
    setFont(block.layout->font());
    setPlainText(block.layout->text());
    // The painted lines' spacing: the distance between the layout's first two lines, else its height.
    qreal lineHeight = block.rect.height();
    if (block.layout->lineCount() > 1)
        lineHeight = block.layout->lineAt(1).y() - block.layout->lineAt(0).y();
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(format);
    // Emoji sequences drawn whole in the bubble are as wide here, so the lines wrap where the drawn ones do.
    for (const QTextLayout::FormatRange &range : tulvane::TulvaneFonts::emojiRanges(block.layout->text())) {
        QTextCursor emoji(document());
        emoji.setPosition(range.start);
        emoji.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        emoji.mergeCharFormat(range.format);
    }
    document()->setTextWidth(viewportRect.width() + 1);
    setGeometry(viewportRect.adjusted(0, 0, 1, 0));
    show();
    raise();
    setFocus(Qt::MouseFocusReason);
}

void TextSelectionOverlay::release()
{
    _messageId.clear();
    hide();
}

void TextSelectionOverlay::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = MessageContextMenu::selectionMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    tulvane::popupInsideWindow(menu, event->globalPos(), this);
}

void TextSelectionOverlay::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // The selection menu takes the focus while it is open; anything else ends the selection.
    if (event->reason() != Qt::PopupFocusReason)
        release();
}

} // namespace vesk
