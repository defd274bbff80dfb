/*
 * Shows a modal dialog for editing one message and sends the edit through the chat holder. The
 * constructor copies the message's id and text, builds the title row, hint, auto-growing field and
 * buttons, and notes the open conversation. The field's event filter routes Escape to close and
 * Enter to save, restyles the border on focus and refits the height once widths are known. The
 * cancel and close buttons, Escape, Enter and a change of conversation all end in close(), which
 * dismisses the enclosing layer.
 */
#include "edit_message_dialog.h"

#include "features/chat/domain/message_entity.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "timeline_fonts.h"
#include "timeline_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_message_colors.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_role.h"
#include "tulvane/tulvane_written_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

EditMessageDialog::EditMessageDialog(ChatCubit &cubit, const MessageEntity &message)
    : _cubit(&cubit)
    , _messageId(message.id)
    , _content(message.content)
    , _field(new QPlainTextEdit(this))
{
    // 480 for the content plus 24 px side margins on each side: 528 px in all.
    setObjectName(QStringLiteral("editMessageDialog"));
    setFixedWidth(480 + 48);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(14);

    auto *title = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(TimelineIcons::glyph(QStringLiteral("✎"), tulvane::colors::accent, 20).pixmap(20, 20));
    icon->setFixedSize(34, 34);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: rgba(93, 173, 226, 0.14); border-radius: 8px;"));
    title->addWidget(icon);
    auto *heading = new QLabel(QStringLiteral("Editar Mensagem"), this);
    heading->setFont(TimelineFonts::font(18, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(tulvane::colors::white.name()));
    title->addWidget(heading, 1);
    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("editClose"));
    closeButton->setIcon(TimelineIcons::glyph(QStringLiteral("✕"), tulvane::messageColors::greyText, 18));
    closeButton->setToolTip(QStringLiteral("Fechar (Esc)"));
    closeButton->setAutoRaise(true);
    closeButton->setCursor(Qt::PointingHandCursor);
    connect(closeButton, &QToolButton::clicked, this, &EditMessageDialog::close);
    title->addWidget(closeButton);
    column->addLayout(title);

    auto *hint
        = new QLabel(QStringLiteral("Altere o conteúdo da sua mensagem. Pressione Enter para salvar ou "
                                    "Shift + Enter para quebra de linha."),
                     this);
    hint->setWordWrap(true);
    hint->setFont(TimelineFonts::font(13));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(tulvane::messageColors::greyText.name()));
    column->addWidget(hint);

    _field->setObjectName(QStringLiteral("editField"));
    // Only the id and the text are kept from the message, so it may be gone by the time Save is
    // pressed.
    _field->setPlainText(message.content);
    _field->setPlaceholderText(QStringLiteral("Digite a mensagem..."));
    _field->setFont(TimelineFonts::font(14));
    _field->setTabChangesFocus(true);
    // The filter sees the field's keys before the field does, so Enter can save instead of
    // inserting a line break.
    _field->installEventFilter(this);
    // The caret starts after the last character, ready to append.
    QTextCursor end = _field->textCursor();
    end.movePosition(QTextCursor::End);
    _field->setTextCursor(end);
    connect(_field, &QPlainTextEdit::textChanged, this, &EditMessageDialog::fitHeight);
    styleField(false);
    // A first estimate from unwrapped lines, because the field has no width yet; the Show event
    // refits it.
    fitHeight();
    column->addWidget(_field);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("editCancel"));
    tulvane::applyRole(cancel, tulvane::TulvaneRole::TextButton);
    connect(cancel, &QPushButton::clicked, this, &EditMessageDialog::close);
    auto *saveButton = new QPushButton(TimelineIcons::glyph(QStringLiteral("✓"), tulvane::colors::page, 16),
                                       QStringLiteral("Salvar alterações"), this);
    saveButton->setObjectName(QStringLiteral("editSave"));
    saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: "
                       "10px; padding: 10px 18px; font-weight: 600; }")
            .arg(tulvane::colors::accent.name(), tulvane::colors::page.name()));
    connect(saveButton, &QPushButton::clicked, this, &EditMessageDialog::save);
    actions->addWidget(cancel);
    actions->addWidget(saveButton);
    column->addLayout(actions);

    // The edit is sent to the open conversation: once the user is taken elsewhere (the conversation
    // deleted or the user removed from it), it has nowhere to go.
    _conversation = cubit.state().selectedChannelId;
    // Any change of the holder's state is checked, not just a change of conversation; the QPointer
    // guard covers a holder destroyed while the dialog stays open.
    connect(&cubit, &ChatCubit::changed, this, [this] {
        if (_cubit && _cubit->state().selectedChannelId != _conversation)
            close();
    });
}

tulvane::TulvaneModalLayer *EditMessageDialog::show(QWidget *context, ChatCubit &cubit,
                                                    const MessageEntity &message)
{
    // Made without a parent; the overlay's layer is given the widget.
    auto *dialog = new EditMessageDialog(cubit, message);
    tulvane::TulvaneLayerOptions options;
    options.cornerRadius = 16;
    // The field, not the Save button, gets the keyboard when the layer opens.
    options.initialFocus = dialog->_field;
    return tulvane::TulvaneOverlay::of(context).showDialog(dialog, options);
}

void EditMessageDialog::save()
{
    const QString trimmed = _field->toPlainText().trimmed();
    // Closed first, so every path out of save, sent or not, dismisses the dialog.
    close();
    // The field gives each line break back as "\n", a pasted "\r\n" too: that alone is no edit.
    if (trimmed.isEmpty() || trimmed == tulvane::writtenLines(tulvane::layoutLines(_content)) || !_cubit)
        return;
    // Nothing changes here; the list updates only when the server reports the edit.
    _cubit->editMessage(_messageId, trimmed);
}

void EditMessageDialog::close()
{
    // Outside a modal layer nothing is dismissed and the dialog stays.
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss(0);
}

bool EditMessageDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _field) {
        // Lines wrap anew at the field's width once it is shown or has handled a resize.
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, &EditMessageDialog::fitHeight, Qt::QueuedConnection);
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            styleField(event->type() == QEvent::FocusIn);
        // The hasFocus check keeps keys the field is not handling from triggering save or close.
        if (event->type() == QEvent::KeyPress && _field->hasFocus()) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape) {
                close();
                // Consumed, so the field never sees it.
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & Qt::ShiftModifier)) {
                save();
                // Returning true stops the field from inserting a line break; Shift+Enter falls
                // through to the field and does insert one.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EditMessageDialog::fitHeight()
{
    const int lineHeight = QFontMetrics(_field->font()).lineSpacing();
    QAbstractTextDocumentLayout *layout = _field->document()->documentLayout();
    int lines = 0;
    for (QTextBlock block = _field->document()->begin(); block.isValid(); block = block.next()) {
        // Shown, the field has its width: every line is laid out, those that wrap counted.
        if (_field->isVisible())
            layout->blockBoundingRect(block);
        // A block not laid out yet reports zero lines; it still takes one.
        lines += std::max(1, block.lineCount());
    }
    // Two to seven lines: a short message still gets room to grow, and a long one scrolls past
    // seven.
    const int shown = std::clamp(lines, 2, 7);
    // Example: 3 lines at a line spacing of 17, with a document margin of 4: 51 + 8 + 16 = 75 px.
    _field->setFixedHeight(shown * lineHeight + 2 * int(_field->document()->documentMargin()) + 16);
}

void EditMessageDialog::styleField(bool focused)
{
    // Called on every focus change: the border goes from 1px in the border colour to 1.4px in the
    // accent colour.
    _field->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: %1; background: %2; border: %3 solid %4; "
                       "border-radius: 12px; padding: 6px 8px; }")
            .arg(tulvane::colors::white.name(), tulvane::colors::page.name(),
                 focused ? QStringLiteral("1.4px") : QStringLiteral("1px"),
                 focused ? tulvane::colors::accent.name() : tulvane::colors::border.name()));
}

} // namespace vesk
