/*
 * Builds the add-contact form and drives its single asynchronous action. submit trims the input,
 * marks the dialog busy and awaits the chat holder's addPersonalContact. It hands the outcome to
 * finish, which either dismisses the enclosing modal layer or re-enables the form, with an error
 * line for two of the failures. setBusy keeps _busy, the disabled field and cancel button, and the
 * busy button in step. Any edit to the text clears a shown error. showAddContactDialog is the
 * entry point: it places a new dialog in the overlay of the caller's window with focus in the text
 * field.
 */
#include "features/chat/presentation/widgets/dialogs/add_contact_dialog.h"

#include "core/async_guard.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace tc = tulvane::colors;

namespace {

// Wide enough for the longer error line on one line.
constexpr int kAddContactWidth = 520;

QString notFoundText()
{
    return QStringLiteral("Não existe nenhuma conta com esse e-mail. Confira se digitou certo.");
}

QString checkFailedText()
{
    return QStringLiteral("Não foi possível confirmar agora. Tente de novo.");
}

QLabel *formLabel(const QString &text)
{
    QLabel *label = dialogs::plainLabel(text, 12, QFont::Medium, tc::mutedText);
    label->setObjectName(QStringLiteral("formLabel"));
    label->setStyleSheet(QStringLiteral("QLabel#formLabel { background-color: %1; border-radius: 8px;"
                                        " padding: 4px 8px; }")
                             .arg(dialogs::cssColour(tc::page)));
    return label;
}

} // namespace

tulvane::TulvaneModalLayer *showAddContactDialog(QWidget *from, ChatCubit &chat)
{
    // Created without a parent and passed to the overlay of `from`'s window.
    auto *dialog = new AddContactDialog(chat);
    tulvane::TulvaneLayerOptions options;
    options.initialFocus = dialog->field()->lineEdit();
    return tulvane::TulvaneOverlay::of(from).showDialog(dialog, options);
}

AddContactDialog::AddContactDialog(ChatCubit &chat, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _field(new tulvane::TulvaneTextField(QStringLiteral("Contato")))
    , _cancel(dialogs::roleButton(QStringLiteral("Cancelar"), tulvane::TulvaneRole::TextButton))
    , _add(new tulvane::TulvaneBusyButton(QStringLiteral("Adicionar")))
{
    setObjectName(QStringLiteral("addContactDialog"));
    setFixedWidth(kAddContactWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);

    layout->addWidget(dialogs::plainLabel(QStringLiteral("👤 Adicionar Contato"), 20, QFont::Bold));
    QLabel *intro
        = dialogs::plainLabel(QStringLiteral("Adicione uma pessoa para conversar e iniciar chamadas. "
                                             "Digite o e-mail, apelido (@username) ou telefone:"),
                              14, QFont::Normal, tc::mutedText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    _field->setObjectName(QStringLiteral("contactField"));
    _field->setHintText(QStringLiteral("ex: maria@empresa.com, @maria ou 11987654321"));
    _field->lineEdit()->addAction(dialogs::glyphIcon(QStringLiteral("@"), tc::mutedText),
                                  QLineEdit::LeadingPosition);
    layout->addWidget(_field);

    auto *forms = new QHBoxLayout;
    forms->setSpacing(8);
    // These three tags only name the accepted input forms; they carry no behaviour.
    for (const QString &form :
         {QStringLiteral("📧 E-mail"), QStringLiteral("🏷️ @Apelido"), QStringLiteral("📱 Telefone")})
        forms->addWidget(formLabel(form));
    forms->addStretch();
    layout->addLayout(forms);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(_cancel);
    _add->setObjectName(QStringLiteral("addButton"));
    _add->setIcon(dialogs::personAddIcon(tc::white));
    _add->setIconSize(QSize(18, 18));
    _add->setBusyText(QStringLiteral("Verificando..."));
    _add->setCursor(Qt::PointingHandCursor);
    _add->setMinimumWidth(150);
    buttons->addWidget(_add);
    layout->addLayout(buttons);

    // Tab moves from the text field to Cancel and then to Adicionar.
    setTabOrder(_field->lineEdit(), _cancel);
    setTabOrder(_cancel, _add);

    connect(_cancel, &QPushButton::clicked, this, &AddContactDialog::dismiss);
    // Wrapped in a lambda because submit returns a coroutine task, not void; the task is simply
    // dropped here.
    connect(_add, &QPushButton::clicked, this, [this] { submit(); });
    connect(_field->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    // Any edit clears the previous error line.
    connect(_field->lineEdit(), &QLineEdit::textChanged, this, [this] { _field->setErrorText(QString()); });
}

QCoro::Task<void> AddContactDialog::submit()
{
    const QString text = _field->text().trimmed();
    // Blank or whitespace-only input does nothing. So does a second trigger while a check is
    // running, such as Enter pressed during a click's check.
    if (text.isEmpty() || _busy)
        co_return;
    setBusy(true);
    // Clears an old error before asking again, so only the new outcome's text can appear.
    _field->setErrorText(QString());
    const std::optional<AddContactOutcome> outcome
        = co_await whileAlive(this, _chat.addPersonalContact(text));
    // Closed while the server was asked: nothing left to update.
    if (!outcome)
        co_return;
    finish(*outcome);
}

void AddContactDialog::finish(AddContactOutcome outcome)
{
    switch (outcome) {
    // Both successes close the dialog; busy is not reset since the dialog is going away.
    case AddContactOutcome::added:
    case AddContactOutcome::pendingSent:
        dismiss();
        return;
    case AddContactOutcome::notFound:
        setBusy(false);
        _field->setErrorText(notFoundText());
        break;
    case AddContactOutcome::checkFailed:
        setBusy(false);
        _field->setErrorText(checkFailedText());
        break;
    // Re-enables the form but sets no error text, so the field stays as it is.
    case AddContactOutcome::invalidInput:
        setBusy(false);
        break;
    }
    // Reached only on the failure outcomes. Focus returns to the field so the user can correct the
    // entry and press Enter again.
    _field->lineEdit()->setFocus();
}

void AddContactDialog::setBusy(bool busy)
{
    _busy = busy;
    _field->setEnabled(!busy);
    _cancel->setEnabled(!busy);
    _add->setBusy(busy);
}

void AddContactDialog::dismiss()
{
    // Does nothing when the dialog is not inside a modal layer.
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss();
}

} // namespace vesk
