/*
 * Builds the two vault dialogs, one for a new note and one for a new to-do, on a shared frame.
 * makeFrame creates a fixed-width content widget with a bold title and Cancel and confirm buttons
 * that are not yet placed. Each dialog adds its fields to the frame's column, then calls
 * addButtons to put the buttons last, then calls open to show the content as a modal layer that
 * Cancel dismisses. Each dialog then wires its confirm action, which hands trimmed text to the
 * chat holder and dismisses the layer.
 */
#include "vault_dialogs.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

constexpr int kVaultDialogWidth = 440;

// What a dialog needs after makeFrame returns: the content to show, the column for its fields, and
// the two buttons, which are not yet in any layout.
struct Frame
{
    QWidget *content;
    QVBoxLayout *column;
    QPushButton *cancel;
    QPushButton *confirm;
};

// Cancel is a text button and confirm is an elevated one with a pointing cursor. Both stay out of
// the column until addButtons runs, so fields added in between appear above them.
Frame makeFrame(const QString &objectName, const QString &title, const QString &confirmText)
{
    auto *content = new QWidget;
    content->setObjectName(objectName);
    content->setFixedWidth(kVaultDialogWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    column->addWidget(dialogs::plainLabel(title, 20, QFont::Bold));
    auto *cancel = dialogs::roleButton(QStringLiteral("Cancelar"), tulvane::TulvaneRole::TextButton);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = dialogs::roleButton(confirmText, tulvane::TulvaneRole::ElevatedButton);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setCursor(Qt::PointingHandCursor);
    return {content, column, cancel, confirm};
}

// Puts Cancel and confirm at the foot of the column, pushed right by a stretch. Call it once,
// after the last field.
void addButtons(const Frame &frame)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(frame.cancel);
    buttons->addWidget(frame.confirm);
    frame.column->addLayout(buttons);
}

// Shows the frame as a modal layer on the overlay found from `from`, with `focus` focused first,
// and makes Cancel dismiss it. The connection uses the layer as its context, and the QPointer lets
// the handler check that the layer still exists before dismissing it.
tulvane::TulvaneModalLayer *open(QWidget *from, const Frame &frame, QWidget *focus)
{
    tulvane::TulvaneLayerOptions options;
    options.initialFocus = focus;
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(from).showDialog(frame.content, options);
    QPointer<tulvane::TulvaneModalLayer> guard(layer);
    QObject::connect(frame.cancel, &QPushButton::clicked, layer, [guard] {
        if (guard)
            guard->dismiss();
    });
    return layer;
}

} // namespace

tulvane::TulvaneModalLayer *showVaultNoteDialog(QWidget *from, ChatCubit &chat)
{
    const Frame frame = makeFrame(QStringLiteral("vaultNoteDialog"), QStringLiteral("Nova Anotação"),
                                  QStringLiteral("Salvar"));
    auto *title = new tulvane::TulvaneTextField(QStringLiteral("Título"), frame.content);
    title->setObjectName(QStringLiteral("noteTitle"));
    frame.column->addWidget(title);
    frame.column->addWidget(
        dialogs::plainLabel(QStringLiteral("Conteúdo / Ideia"), 12, QFont::Medium, colors::mutedText));
    auto *body = new QPlainTextEdit(frame.content);
    body->setObjectName(QStringLiteral("noteContent"));
    body->setAccessibleName(QStringLiteral("Conteúdo / Ideia"));
    body->setTabChangesFocus(true);
    body->setFont(tulvane::TulvaneFonts::font(14));
    // The box is four lines of the field's font plus 18 px, so a 20 px line spacing gives a 98 px
    // box.
    body->setFixedHeight(body->fontMetrics().lineSpacing() * 4 + 18);
    body->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                       " border-radius: 10px; padding: 4px; }"
                                       "QPlainTextEdit:focus { border-color: %4; }")
                            .arg(colors::page.name(), colors::nearWhite.name(), colors::border.name(),
                                 colors::accent.name()));
    frame.column->addWidget(body);
    addButtons(frame);
    tulvane::TulvaneModalLayer *layer = open(from, frame, title->lineEdit());
    QPointer<tulvane::TulvaneModalLayer> guard(layer);
    ChatCubit *holder = &chat;
    // Only the text present at click time counts, trimmed of spaces. A title of "  " with content
    // "buy milk" saves as addVaultNote("Sem título", "buy milk"). If both are blank, nothing is
    // saved. The layer is dismissed in either case.
    QObject::connect(frame.confirm, &QPushButton::clicked, layer, [guard, holder, title, body] {
        const QString heading = title->text().trimmed();
        const QString text = body->toPlainText().trimmed();
        if (!heading.isEmpty() || !text.isEmpty())
            holder->addVaultNote(heading.isEmpty() ? QStringLiteral("Sem título") : heading, text);
        if (guard)
            guard->dismiss();
    });
    return layer;
}

tulvane::TulvaneModalLayer *showVaultTodoDialog(QWidget *from, ChatCubit &chat)
{
    const Frame frame = makeFrame(QStringLiteral("vaultTodoDialog"), QStringLiteral("Nova Tarefa"),
                                  QStringLiteral("Adicionar"));
    auto *field = new tulvane::TulvaneTextField(QStringLiteral("O que você precisa fazer?"), frame.content);
    field->setObjectName(QStringLiteral("todoTitle"));
    frame.column->addWidget(field);
    addButtons(frame);
    tulvane::TulvaneModalLayer *layer = open(from, frame, field->lineEdit());
    QPointer<tulvane::TulvaneModalLayer> guard(layer);
    ChatCubit *holder = &chat;
    // The button and Enter in the line share this one handler, so they behave the same way.
    // All-space text adds nothing, and the layer is dismissed either way if it still exists.
    const auto add = [guard, holder, field] {
        const QString text = field->text().trimmed();
        if (!text.isEmpty())
            holder->addVaultTodo(text);
        if (guard)
            guard->dismiss();
    };
    QObject::connect(frame.confirm, &QPushButton::clicked, layer, add);
    QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, layer, add);
    return layer;
}

} // namespace vesk
