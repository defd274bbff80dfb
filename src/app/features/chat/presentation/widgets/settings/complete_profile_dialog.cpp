/*
 * A profile form for name, CPF and place, shown as a modal layer. save() validates the input, then
 * asks the AuthCubit whether the CPF already belongs to a person. If no other person matches, the
 * profile is submitted; otherwise the form is swapped for a conflict view where the user either
 * confirms the record as theirs, which submits it with that person's id, or goes back to change
 * the CPF. Three flags (_lookingUp, _saving, _closed) stop repeated or late actions. After each
 * await, a QPointer checks that the dialog still exists before its members are touched. A
 * successful save closes the layer with 1 and a dismissal closes it with 0.
 */
#include "complete_profile_dialog.h"

#include "app_scope.h"
#include "core/preferences_store.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/dialogs/fitting_scroll_area.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "layer_outcome.h"
#include "settings_kit.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_role.h"
#include "tulvane/tulvane_text_field.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using dialogs::cssColour;

namespace {

// Starts hidden; setError fills it in and shows it only for a non-empty message.
QLabel *errorLabel()
{
    QLabel *label = dialogs::plainLabel(QString(), 13, QFont::Normal, colors::failureText);
    label->setObjectName(QStringLiteral("profileFormError"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// Accent-styled busy button, at least 120 px wide, that Enter can click.
tulvane::TulvaneBusyButton *primaryButton(const QString &text, const QString &name)
{
    auto *button = new tulvane::TulvaneBusyButton(text);
    button->setObjectName(name);
    settings_kit::styleAccent(button);
    button->setMinimumWidth(120);
    clickOnEnter(button);
    return button;
}

// For example, "  " gives no value and " Rio " gives "Rio", so optional fields made only of spaces
// are left out of the submission.
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

// Built once on first call. The order is the combo box's order, and the chosen entry's text is
// what is submitted as the state.
const QStringList &CompleteProfileDialog::stateCodes()
{
    static const QStringList codes {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
        QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
        QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PR"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
        QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};
    return codes;
}

// One key per user id, so skipping the prompt applies only to that account.
QString CompleteProfileDialog::skippedKey(const QString &userId)
{
    return QStringLiteral("profile_prompt_skipped_") + userId;
}

// Keeps only the characters '0' to '9', so "123.456.789-09" becomes "12345678909" and any
// punctuation or spaces are dropped.
QString CompleteProfileDialog::cpfDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

// Expects trimmed names and digits-only CPF text. An empty result means the input is valid, and
// save() relies on that to tell the two cases apart.
QString CompleteProfileDialog::validationError(const QString &firstName, const QString &surName,
                                               const QString &cpf)
{
    // The names are checked before the CPF, so only the first problem found is reported.
    if (firstName.isEmpty() || surName.isEmpty())
        return QStringLiteral("Preencha nome e sobrenome.");
    if (cpf.size() != 11)
        return QStringLiteral("CPF inválido — deve ter 11 dígitos.");
    return {};
}

// Either part may be missing. For example, "Ana" with an empty surname gives "Ana", and two empty
// parts give the placeholder text.
QString CompleteProfileDialog::recordName(const QJsonObject &record)
{
    QStringList parts;
    for (const char *key : {"firstName", "surName"}) {
        const QString part = record.value(QLatin1String(key)).toString().trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.isEmpty())
        return QStringLiteral("(nome não informado)");
    return parts.join(QLatin1Char(' '));
}

// A numeric id becomes integer text (42.0 gives "42"), so it can be compared with the session's
// personId. Any other type gives an empty id, which afterLookup treats as no match.
QString CompleteProfileDialog::recordId(const QJsonObject &record)
{
    const QJsonValue id = record.value(QLatin1String("id"));
    if (id.isString())
        return id.toString();
    if (id.isDouble())
        return QString::number(qint64(id.toDouble()));
    return {};
}

// skippable picks the dismiss button's text and the header's subtitle here; open() also uses it to
// set how the layer may be closed.
CompleteProfileDialog::CompleteProfileDialog(AuthCubit &auth, bool skippable, QWidget *parent)
    : QWidget(parent)
    , _auth(auth)
    , _skippable(skippable)
    , _firstName(new tulvane::TulvaneTextField(QStringLiteral("Nome *")))
    , _surName(new tulvane::TulvaneTextField(QStringLiteral("Sobrenome *")))
    , _nickname(new tulvane::TulvaneTextField(QStringLiteral("Apelido (opcional)")))
    , _socialName(new tulvane::TulvaneTextField(QStringLiteral("Nome social (opcional)")))
    , _cpf(new tulvane::TulvaneTextField(QStringLiteral("CPF *")))
    , _city(new tulvane::TulvaneTextField(QStringLiteral("Cidade (opcional)")))
    , _state(new QComboBox)
    , _formError(errorLabel())
    , _conflictError(errorLabel())
    , _conflictName(dialogs::plainLabel(QString(), 14, QFont::Bold, colors::white))
    , _save(primaryButton(QStringLiteral("Salvar"), QStringLiteral("profileSave")))
    , _dismiss(dialogs::roleButton(skippable ? QStringLiteral("Agora não") : QStringLiteral("Cancelar"),
                                   tulvane::TulvaneRole::TextButton))
    , _changeCpf(dialogs::roleButton(QStringLiteral("Alterar CPF"), tulvane::TulvaneRole::OutlinedButton))
    , _confirm(primaryButton(QStringLiteral("Confirmar, sou eu"), QStringLiteral("profileConfirmMine")))
{
    setObjectName(QStringLiteral("completeProfileDialog"));
    // The dialog's width is fixed at 400 px.
    setFixedWidth(400);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("completeProfileCard"));
    card->setStyleSheet(
        QStringLiteral("QFrame#completeProfileCard { background-color: %1; border: 1px solid %2;"
                       " border-radius: 20px; }")
            .arg(cssColour(colors::page), cssColour(colors::border)));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 20, 16, 18);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    QColor tileFill = colors::accent;
    tileFill.setAlphaF(0.15);
    header->addWidget(settings_kit::iconTile(QStringLiteral("🪪"), 40, colors::accent, tileFill, 12));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        dialogs::plainLabel(QStringLiteral("Complete seu perfil"), 17, QFont::Bold, colors::white));
    titles->addWidget(dialogs::plainLabel(skippable ? QStringLiteral("Nos ajuda a saber onde o Vesk é usado")
                                                    : QStringLiteral("Necessário antes de trocar sua foto"),
                                          12, QFont::Normal, colors::mutedText));
    header->addLayout(titles, 1);
    column->addLayout(header);

    // The conflict view replaces the form; the hidden one takes no room.
    _formView = buildForm();
    _conflictView = buildConflict();
    column->addWidget(_formView);
    column->addWidget(_conflictView);
    // Sets the starting visibility: with no conflict stored, the form shows and the conflict view
    // is hidden.
    render();
}

QWidget *CompleteProfileDialog::buildForm()
{
    auto *form = new QWidget;
    auto *outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);
    // The fields scroll in a window too short for them; the buttons stay in view.
    auto *fieldsBox = new QWidget;
    auto *column = new QVBoxLayout(fieldsBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // fields and names are matched by index, so the two lists must stay in the same order.
    const QList<tulvane::TulvaneTextField *> fields {_firstName, _surName, _nickname, _socialName, _cpf};
    const QStringList names {QStringLiteral("profileFirstName"), QStringLiteral("profileSurName"),
                             QStringLiteral("profileNickname"), QStringLiteral("profileSocialName"),
                             QStringLiteral("profileCpf")};
    for (int i = 0; i < fields.size(); ++i) {
        fields.at(i)->setObjectName(names.at(i));
        column->addWidget(fields.at(i));
    }
    // Only a hint to input methods; cpfDigits still removes anything that is not a digit.
    _cpf->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *place = new QHBoxLayout;
    place->setSpacing(6);
    _city->setObjectName(QStringLiteral("profileCity"));
    place->addWidget(_city, 3);
    _state->setObjectName(QStringLiteral("profileState"));
    _state->addItems(stateCodes());
    _state->setPlaceholderText(QStringLiteral("UF (opcional)"));
    // With no index selected, the placeholder shows and no state is submitted unless the user
    // picks one.
    _state->setCurrentIndex(-1);
    // Level with the city field's outline, which starts below its floating label.
    _state->setFixedHeight(48);
    _state->setStyleSheet(
        QStringLiteral(
            "QComboBox { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
            " padding: 4px 10px; }"
            " QComboBox:focus { border-color: %4; }"
            " QComboBox QAbstractItemView { background-color: %1; color: %2; }")
            .arg(cssColour(colors::panel), cssColour(colors::white), cssColour(colors::border),
                 cssColour(colors::accent)));
    auto *stateColumn = new QVBoxLayout;
    // The 7 px top margin is the offset that brings the combo box level with the city field's
    // outline.
    stateColumn->setContentsMargins(0, 7, 0, 0);
    stateColumn->addWidget(_state);
    stateColumn->addStretch(1);
    place->addLayout(stateColumn, 2);
    column->addLayout(place);
    column->addWidget(settings_kit::paragraph(
        QStringLiteral(
            "* Pedimos nome e CPF para cumprir exigências de verificação de identidade do ECA Digital. "
            "Cidade/estado nos ajudam a saber onde o Vesk tem usuários. Suas informações são tratadas "
            "com privacidade e não são compartilhadas além do necessário."),
        11, colors::mutedText));
    column->addWidget(_formError);
    // Only the fields area gets stretch, so it takes up the spare height and the buttons stay at
    // the bottom.
    outer->addWidget(new FittingScrollArea(fieldsBox), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _dismiss->setObjectName(QStringLiteral("profileDismiss"));
    _dismiss->setAutoDefault(false);
    clickOnEnter(_dismiss);
    buttons->addWidget(_dismiss);
    buttons->addWidget(_save);
    outer->addLayout(buttons);

    // Return in any text field, the city included, saves the form like the Save button does.
    for (tulvane::TulvaneTextField *field : {_firstName, _surName, _nickname, _socialName, _cpf, _city})
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] { save(); });
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    // 0 tells show() that nothing was saved.
    connect(_dismiss, &QPushButton::clicked, this, [this] { closeWith(0); });
    return form;
}

QWidget *CompleteProfileDialog::buildConflict()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("conflictPanel"));
    QColor fill = colors::dangerRed;
    fill.setAlphaF(0.12);
    panel->setStyleSheet(QStringLiteral("QFrame#conflictPanel { background-color: %1; border: 1px solid %2;"
                                        " border-radius: 12px; }")
                             .arg(cssColour(fill), cssColour(colors::dangerRed)));
    auto *inside = new QVBoxLayout(panel);
    inside->setContentsMargins(14, 12, 14, 12);
    inside->setSpacing(8);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(dialogs::plainLabel(QStringLiteral("ℹ️"), 16, QFont::Bold, colors::failureText));
    title->addWidget(dialogs::plainLabel(QStringLiteral("Já existe um cadastro com esse CPF"), 14,
                                         QFont::Bold, colors::failureText),
                     1);
    inside->addLayout(title);
    _conflictName->setObjectName(QStringLiteral("conflictName"));
    _conflictName->setWordWrap(true);
    inside->addWidget(_conflictName);
    inside->addWidget(settings_kit::paragraph(
        QStringLiteral("Se esse cadastro for seu, confirme para atualizá-lo com os dados que você acabou de "
                       "digitar. Se não for, corrija o CPF."),
        13, colors::nearWhite));
    column->addWidget(panel);
    column->addWidget(_conflictError);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _changeCpf->setObjectName(QStringLiteral("profileChangeCpf"));
    _changeCpf->setAutoDefault(false);
    clickOnEnter(_changeCpf);
    buttons->addWidget(_changeCpf);
    buttons->addWidget(_confirm);
    column->addLayout(buttons);
    connect(_changeCpf, &QPushButton::clicked, this, &CompleteProfileDialog::changeCpf);
    connect(_confirm, &QPushButton::clicked, this, [this] { confirmMine(); });
    return view;
}

// When skippable, clicking outside or pressing Escape closes the layer; otherwise only the
// dialog's own buttons can close it. Focus starts in the first-name field.
tulvane::TulvaneModalLayer *CompleteProfileDialog::open(AppScope &scope, QWidget *context, bool skippable)
{
    auto *form = new CompleteProfileDialog(scope.authCubit(), skippable);
    tulvane::TulvaneLayerOptions options;
    options.bareContent = true;
    options.dismissOnBarrierClick = skippable;
    options.closeOnEscape = skippable;
    options.initialFocus = form->_firstName->lineEdit();
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(context).showDialog(form, options);
    // The form belongs to the screen that asked: it goes with it (a sign-out, the profile dialog closed).
    connect(context, &QObject::destroyed, layer, &QObject::deleteLater);
    return layer;
}

QCoro::Task<bool> CompleteProfileDialog::show(AppScope &scope, QWidget *context, bool skippable)
{
    // The layer reports a result when it is dismissed. Only closeWith(1), which follows a
    // successful save, counts as saved.
    tulvane::TulvaneModalLayer *layer = open(scope, context, skippable);
    const int result = co_await LayerOutcome::wait(layer);
    co_return result == 1;
}

QCoro::Task<void> CompleteProfileDialog::checkAndShow(AppScope &scope, QWidget *context)
{
    // Watches the screen, because it may be destroyed while this coroutine waits.
    const QPointer<QWidget> screen(context);
    const AuthState &state = scope.authCubit().state();
    // Nothing is asked without a signed-in session.
    if (!state.isAuthenticated() || !state.session)
        co_return;
    // A session that already has a person id has a complete profile.
    if (state.session->personId && !state.session->personId->isEmpty())
        co_return;
    const QString key = skippedKey(state.session->id);
    // An account that skipped once is not asked again.
    if (scope.preferences().boolValue(key) || !screen)
        co_return;
    // The prompt shown here is always the skippable kind.
    const bool saved = co_await show(scope, screen, true);
    // The scope lives as long as the screen that asked.
    if (!saved && screen)
        scope.preferences().setValue(key, true);
}

QCoro::Task<void> CompleteProfileDialog::save()
{
    // Ignores Return or Save presses while a lookup or save is running, or after the dialog has
    // closed.
    if (_saving || _lookingUp || _closed)
        co_return;
    // Validation and both submission paths use these trimmed names and digits-only CPF, not the
    // raw field text.
    Names names {_firstName->text().trimmed(), _surName->text().trimmed(), cpfDigits(_cpf->text())};
    const QString problem = validationError(names.firstName, names.surName, names.cpf);
    // An empty problem clears any earlier error.
    setError(problem);
    if (!problem.isEmpty())
        co_return;
    // The flag makes render show Save as busy and disable dismiss until afterLookup.
    _lookingUp = true;
    render();
    std::optional<QString> ownPersonId;
    // The user's own person id is read before the await, so the comparison uses the session as it
    // was when the lookup began.
    if (_auth.state().session)
        ownPersonId = _auth.state().session->personId;
    const QPointer<CompleteProfileDialog> self(this);
    auto record = co_await _auth.findPersonByCpf(names.cpf);
    // The dialog may have been destroyed with its screen during the lookup.
    if (!self)
        co_return;
    afterLookup(std::move(names), std::move(ownPersonId), std::move(record));
}

void CompleteProfileDialog::afterLookup(Names names, std::optional<QString> ownPersonId,
                                        std::optional<QJsonObject> record)
{
    // The flag is cleared even when the dialog has closed, so its state stays consistent.
    _lookingUp = false;
    if (_closed)
        return;
    const QString id = record ? recordId(*record) : QString();
    // No record, a record without a usable id, or the user's own record all submit directly with
    // no person id.
    if (id.isEmpty() || (ownPersonId && id == *ownPersonId)) {
        submit(std::move(names), std::nullopt);
        return;
    }
    // The typed names are kept with the conflicting record, so confirming submits exactly what was
    // checked even if the fields change afterwards.
    _conflict = record;
    _conflictNames = names;
    // afterLookup only reaches this point with a record present, because an absent record gives an
    // empty id and returns above.
    _conflictName->setText(recordName(*record));
    render();
}

void CompleteProfileDialog::changeCpf()
{
    // Going back to the form is blocked only while a submission runs; during a lookup the conflict
    // view is not shown.
    if (_saving)
        return;
    // Clearing the conflict makes render bring the form back, where the user can edit the CPF with
    // the focus already on it.
    _conflict.reset();
    _conflictNames.reset();
    render();
    _cpf->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> CompleteProfileDialog::confirmMine()
{
    // The guard covers a click after changeCpf has cleared the conflict, and a repeat click while
    // saving.
    if (!_conflict || !_conflictNames || _saving)
        co_return;
    // Submitting with the record's id links the profile to that existing person.
    co_await submit(*_conflictNames, recordId(*_conflict));
}

QCoro::Task<void> CompleteProfileDialog::submit(Names names, std::optional<QString> confirmedPersonId)
{
    // Set before anything else, so confirmMine, changeCpf and save all ignore input until
    // afterSubmit.
    _saving = true;
    setError({});
    render();
    ProfileCompletion form;
    form.firstName = names.firstName;
    form.surName = names.surName;
    form.cpf = names.cpf;
    form.nickname = trimmedOrNone(_nickname->text());
    form.socialName = trimmedOrNone(_socialName->text());
    form.city = trimmedOrNone(_city->text());
    // Index -1 means no state was picked, and form.state is then left unset.
    if (_state->currentIndex() >= 0)
        form.state = _state->currentText();
    // Set only when the user confirmed a conflicting record as theirs; the direct path passes no
    // value.
    form.personId = std::move(confirmedPersonId);
    const QPointer<CompleteProfileDialog> self(this);
    auto outcome = co_await _auth.completeProfile(std::move(form));
    // The layer may have been torn down with its screen while the request ran.
    if (!self)
        co_return;
    afterSubmit(std::move(outcome));
}

void CompleteProfileDialog::afterSubmit(Outcome<Done> outcome)
{
    // On success _saving stays true, so no input is taken while the layer closes.
    if (outcome.ok()) {
        if (!_closed)
            closeWith(1);
        return;
    }
    _saving = false;
    // A failure clears the conflict, so render shows the form again with the error and the user
    // can retry from there.
    _conflict.reset();
    _conflictNames.reset();
    QString message = outcome.error();
    // Removes the "Exception: " text from the message before it is shown.
    setError(message.remove(QStringLiteral("Exception: ")));
    render();
}

void CompleteProfileDialog::setError(const QString &error)
{
    _error = error;
    // Both views get the same message, so whichever one is visible shows it.
    for (QLabel *label : {_formError, _conflictError}) {
        label->setText(error);
        label->setVisible(!error.isEmpty());
    }
}

void CompleteProfileDialog::render()
{
    const bool busy = _saving || _lookingUp;
    // Exactly one of the two views is visible at a time, chosen by whether a conflict is stored.
    _formView->setVisible(!_conflict);
    _conflictView->setVisible(_conflict.has_value());
    _save->setBusy(busy);
    _dismiss->setEnabled(!busy);
    // Change CPF is still enabled during a lookup, which happens only in form view.
    _changeCpf->setEnabled(!_saving);
    _confirm->setBusy(_saving);
    // The layout is settled first so the layer can resize to the new content after the views swap.
    layout()->activate();
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->relayout();
}

void CompleteProfileDialog::closeWith(int result)
{
    // Marked closed before dismissing, so a lookup that finishes later does nothing. If the dialog
    // is not inside a layer, nothing is dismissed, but the flag is still set.
    _closed = true;
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss(result);
}

} // namespace vesk
