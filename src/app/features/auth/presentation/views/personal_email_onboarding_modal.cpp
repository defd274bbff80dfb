/*
 * Decides once per signed-in user whether to ask for a personal e-mail address, and builds the
 * card that asks for it. checkAndShow reads the auth state and the preferences store. A stored
 * answer ends it, and a login without "@" or on a public mail domain is stored as the answer at
 * once. Only a company address opens the modal in an overlay layer over the given screen. Inside
 * the modal, submit checks the typed address with validationError and skip keeps the company
 * address; both write the same per-user key and dismiss the enclosing layer, so the next
 * checkAndShow returns early.
 */
#include "personal_email_onboarding_modal.h"

#include "app_scope.h"
#include "core/build_settings.h"
#include "core/preferences_store.h"
#include "features/auth/presentation/auth_cubit.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_role.h"
#include "tulvane/tulvane_text_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// Upper bound on the modal's width in pixels; a narrower window gets a narrower card.
constexpr int kMaxWidth = 480;

// Labels use plain text, so a user name or address containing markup shows as typed, and they wrap
// in a narrow window.
QLabel *plainLabel(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style + QStringLiteral(" background: transparent;"));
    return label;
}

QWidget *header(const QString &userName)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto *house = new QLabel(QStringLiteral("🏠"));
    house->setFixedSize(48, 48);
    house->setAlignment(Qt::AlignCenter);
    // The icon's background is the accent colour at alpha 46 of 255, written as #AARRGGBB so the
    // style sheet keeps the transparency.
    house->setStyleSheet(
        QStringLiteral("font-size: 24px; border-radius: 12px; background-color: %1;")
            .arg(QColor(colors::accent.red(), colors::accent.green(), colors::accent.blue(), 46)
                     .name(QColor::HexArgb)));
    layout->addWidget(house);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(
        QStringLiteral("Configure seu Acesso Pessoal"),
        QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(colors::nearWhite.name())));
    titles->addWidget(
        plainLabel(QStringLiteral("Primeiro acesso de ") + tulvane::isolatedName(userName),
                   QStringLiteral("font-size: 13px; color: %1;").arg(colors::mutedText.name())));
    layout->addLayout(titles, 1);
    return row;
}

QWidget *corporateBox(const QString &corporateEmail)
{
    auto *box = new QFrame;
    // The object name limits the style rule to this frame; a bare QFrame rule would also reach the
    // labels inside it, since QLabel is a QFrame.
    box->setObjectName(QStringLiteral("corporateBox"));
    box->setStyleSheet(QStringLiteral("QFrame#corporateBox { background-color: %1; border: 1px solid %2;"
                                      " border-radius: 12px; }")
                           .arg(colors::panel.name(), colors::border.name()));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(plainLabel(QStringLiteral("🏢"), QStringLiteral("font-size: 16px;")), 0);
    line->addWidget(plainLabel(QStringLiteral("E-mail Corporativo: ") + corporateEmail,
                               QStringLiteral("font-weight: 600; color: %1;").arg(colors::nearWhite.name())),
                    1);
    column->addLayout(line);
    column->addWidget(plainLabel(
        QStringLiteral("Para garantir que você mantenha seus contatos e conversas pessoais mesmo que mude de "
                       "empresa no futuro, informe um e-mail pessoal permanente."),
        QStringLiteral("font-size: 13px; color: %1;").arg(colors::mutedText.name())));
    return box;
}

} // namespace

PersonalEmailOnboardingModal::PersonalEmailOnboardingModal(PreferencesStore &preferences, QString userId,
                                                           QString corporateEmail, const QString &userName,
                                                           QWidget *parent)
    : QWidget(parent)
    , _preferences(preferences)
    , _userId(std::move(userId))
    , _corporateEmail(std::move(corporateEmail))
    , _field(
          new tulvane::TulvaneTextField(QStringLiteral("Seu E-mail Pessoal (Gmail, iCloud, Outlook, etc.)")))
    , _continue(new tulvane::TulvaneBusyButton(QStringLiteral("Continuar para o Vesk 🚀")))
{
    setObjectName(QStringLiteral("personalEmailOnboarding"));
    setMaximumWidth(kMaxWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("onboardingCard"));
    card->setStyleSheet(QStringLiteral("QFrame#onboardingCard { background-color: %1; border: 1px solid %2;"
                                       " border-radius: 24px; }")
                            .arg(colors::page.name(), colors::accent.name()));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 24, 16, 20);
    column->setSpacing(16);
    column->addWidget(header(userName));
    column->addWidget(corporateBox(_corporateEmail));

    _field->setObjectName(QStringLiteral("personalEmailField"));
    _field->setHintText(QStringLiteral("ex: seu.nome@gmail.com"));
    // E-mail input hints ask on-screen keyboards for address characters without
    // auto-capitalisation; submit lower-cases the text anyway.
    _field->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(_field);
    // Enter in the field and a click on the button both run submit, whose busy check stops a
    // second run.
    connect(_field->lineEdit(), &QLineEdit::returnPressed, this, &PersonalEmailOnboardingModal::submit);

    _continue->setObjectName(QStringLiteral("personalEmailContinue"));
    _continue->setMinimumHeight(44);
    _continue->setAutoDefault(false);
    _continue->setCursor(Qt::PointingHandCursor);
    column->addWidget(_continue);
    connect(_continue, &QPushButton::clicked, this, &PersonalEmailOnboardingModal::submit);

    const QString laterText = QStringLiteral("Configurar depois (usar este mesmo e-mail)");
    auto *later = new QPushButton;
    later->setObjectName(QStringLiteral("personalEmailLater"));
    // The button has no text of its own, only the label child, so assistive tools get the wording
    // from this accessible name.
    later->setAccessibleName(laterText);
    later->setAutoDefault(false);
    later->setCursor(Qt::PointingHandCursor);
    tulvane::applyRole(later, tulvane::TulvaneRole::TextButton);
    // Polishing applies the TextButton role's style now, so the palette colour and font read just
    // below are the ones the button draws with.
    later->ensurePolished();
    // The text wraps in a narrow window, which a button's own text cannot.
    auto *laterLabel = plainLabel(
        laterText, QStringLiteral("color: %1;").arg(later->palette().color(QPalette::ButtonText).name()));
    laterLabel->setAlignment(Qt::AlignCenter);
    // Clicks pass through the label to the button underneath, which runs skip.
    laterLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    laterLabel->setFont(later->font());
    auto *laterLayout = new QVBoxLayout(later);
    laterLayout->setContentsMargins(16, 8, 16, 8);
    laterLayout->addWidget(laterLabel);
    later->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(later);
    connect(later, &QPushButton::clicked, this, &PersonalEmailOnboardingModal::skip);
}

// One key per user id, so each account signed in on this machine is asked on its own; id "42"
// gives "personal_email_42".
QString PersonalEmailOnboardingModal::preferenceKey(const QString &userId)
{
    return QStringLiteral("personal_email_") + userId;
}

bool PersonalEmailOnboardingModal::isPublicMailAddress(const QString &address)
{
    const QString lowered = address.toLower();
    const QStringList domains = BuildSettings::publicMailDomains();
    return std::any_of(domains.cbegin(), domains.cend(), [&lowered](const QString &domain) {
        return lowered.endsWith(QLatin1Char('@') + domain);
    });
}

QString PersonalEmailOnboardingModal::validationError(const QString &address, const QString &corporateAddress)
{
    // Word characters are ASCII letters, digits and "_" only.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,4}$"));
    if (address.isEmpty())
        return QStringLiteral("Por favor, informe seu e-mail pessoal.");
    if (!pattern.match(address).hasMatch())
        return QStringLiteral("Informe um endereço de e-mail válido.");
    const QString domain = QLatin1Char('@')
        + corporateAddress.mid(corporateAddress.lastIndexOf(QLatin1Char('@')) + 1).toLower();
    if (address.endsWith(domain) || address == corporateAddress)
        return QStringLiteral("O e-mail pessoal não pode usar o domínio da empresa (%1). Use Gmail, iCloud, "
                              "Outlook, etc.")
            .arg(domain);
    return {};
}

// The order matters: an existing answer returns before anything is written, and the automatic
// answer is stored even when `context` is null, so only the dialog itself needs the screen. The
// login address is lower-cased and trimmed before it is tested or stored.
void PersonalEmailOnboardingModal::checkAndShow(AppScope &scope, QWidget *context)
{
    const QPointer<QWidget> screen(context);
    const AuthState &state = scope.authCubit().state();
    // Nothing happens while signed out or without a session.
    if (state.kind != AuthState::Kind::Authenticated || !state.session)
        return;
    const UserSessionEntity &session = *state.session;
    const QString corporate = session.email.toLower().trimmed();
    PreferencesStore &preferences = scope.preferences();
    const QString key = preferenceKey(session.id);
    // Any non-empty stored value, the login address included, counts as answered.
    if (!preferences.stringValue(key).isEmpty())
        return;
    if (!corporate.contains(QLatin1Char('@')) || isPublicMailAddress(corporate)) {
        preferences.setValue(key, corporate);
        return;
    }
    if (!screen)
        return;
    auto *modal = new PersonalEmailOnboardingModal(preferences, session.id, corporate, session.name);
    tulvane::TulvaneLayerOptions options;
    options.bareContent = true;
    // Focus starts in the address field so the user can type at once.
    options.initialFocus = modal->field()->lineEdit();
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(screen).showDialog(modal, options);
    // A session that ends takes the question away with the screen that asked it, off the sign-in page.
    QObject::connect(screen, &QObject::destroyed, layer, [layer] { layer->dismiss(); });
}

// Keeps the bare message for errorText and shows it in the field behind a warning sign; an empty
// error clears the field's error.
void PersonalEmailOnboardingModal::setError(const QString &error)
{
    _error = error;
    _field->setErrorText(error.isEmpty() ? QString() : QStringLiteral("⚠ ") + error);
}

void PersonalEmailOnboardingModal::submit()
{
    // A busy button means an address was already accepted and stored; a second Enter or click does
    // nothing.
    if (_continue->isBusy())
        return;
    const QString address = _field->text().trimmed().toLower();
    const QString error = validationError(address, _corporateEmail);
    if (!error.isEmpty()) {
        setError(error);
        return;
    }
    _continue->setBusy(true);
    setError({});
    _preferences.setValue(preferenceKey(_userId), address);
    // The window is taken before closeLayer dismisses the layer holding this widget, so the
    // snackbar appears on the window the modal was in.
    QWidget *host = window();
    closeLayer();
    tulvane::TulvaneOverlay::of(host).showSnackbar(
        tulvane::TulvaneNotice(QStringLiteral("✅ E-mail pessoal (%1) configurado com sucesso!").arg(address),
                               tulvane::TulvaneNotice::Kind::Success, 3000));
}

// Stores the company address as the answer, so checkAndShow does not ask this user again.
void PersonalEmailOnboardingModal::skip()
{
    _preferences.setValue(preferenceKey(_userId), _corporateEmail);
    closeLayer();
}

// Does nothing when the modal is not inside a modal layer.
void PersonalEmailOnboardingModal::closeLayer()
{
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss(1);
}

} // namespace vesk
