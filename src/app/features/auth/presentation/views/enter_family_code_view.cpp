/*
 * Builds the pairing-code page: a top bar with a back arrow and title, a heading, a large code
 * field, a busy "Entrar" button and a hidden error label. The button and Return in the field both
 * reach redeem, which marks the button busy itself and calls AuthCubit::redeemPairing without
 * waiting. followAuthState, connected to the cubit's changed signal, frees the button and shows
 * the text on failure, shows the session-ended message, and on the first Authenticated state saves
 * the code login preference and pops to the first page. At construction only showSessionEnded
 * runs, so a failure left in the state from an earlier attempt is not shown.
 */
#include "enter_family_code_view.h"

#include "app_scope.h"
#include "core/page_navigator.h"
#include "features/auth/data/login_preference_storage.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/auth/presentation/widgets/pairing_code_field.h"
#include "features/auth/presentation/widgets/sign_in_icons.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "upper_case_text_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

namespace colors = tulvane::colors;

// Builds a centred, word-wrapped label whose text colour comes from its palette.
QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour,
              const char *name)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(tulvane::TulvaneFonts::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

EnterFamilyCodeView::EnterFamilyCodeView(AppScope &scope, QWidget *parent)
    : SignInBackdrop(parent)
    , _scope(scope)
    , _auth(scope.authCubit())
{
    setObjectName(QStringLiteral("enterFamilyCodeView"));
    setTopBar(buildBar());

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *heading = label(QStringLiteral("Digite o código que um familiar te passou"), 20, QFont::Bold,
                            colors::white, "codeHeading");
    column->addWidget(heading);
    column->addSpacing(28);

    _code = new PairingCodeField(content);
    _code->setObjectName(QStringLiteral("codeField"));
    _code->setPlaceholderText(QStringLiteral("XXXXXXXX"));
    _code->setValidator(new UpperCaseTextFormatter(_code));
    QFont codeFont = tulvane::TulvaneFonts::font(30, QFont::Bold);
    // Eight extra pixels between characters spread the code out across the field.
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    _code->setFont(codeFont);
    _code->setMinimumHeight(76);
    _code->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    _code->setStyleSheet(QStringLiteral("QLineEdit#codeField { background-color: %1; color: %2;"
                                        " border: 1.5px solid %3; border-radius: 18px; padding: 8px 16px; }"
                                        "QLineEdit#codeField:focus { border: 2px solid %4; }")
                             .arg(styleColour(colors::page), styleColour(colors::white),
                                  styleColour(colors::border), styleColour(colors::accent)));
    column->addWidget(_code);
    column->addSpacing(24);

    _enter = new tulvane::TulvaneBusyButton(QStringLiteral("Entrar"), content);
    _enter->setObjectName(QStringLiteral("enterButton"));
    _enter->setFont(tulvane::TulvaneFonts::font(16, QFont::Bold));
    _enter->setMinimumHeight(54);
    _enter->setCursor(Qt::PointingHandCursor);
    stylePrimaryButton(_enter);
    column->addWidget(_enter);
    column->addSpacing(18);

    _error = label(QString(), 14, QFont::Medium, colors::failureText, "codeError");
    // The server's words, never markup.
    _error->setTextFormat(Qt::PlainText);
    // Stays hidden until a failure or the session-ended message arrives.
    _error->hide();
    column->addWidget(_error);
    setCentredContent(content, 460);

    setTabOrder(_back, _code);
    setTabOrder(_code, _enter);
    // Focus given to the page goes to the code field.
    setFocusProxy(_code);

    connect(_back, &QToolButton::clicked, this, [this] {
        if (PageNavigator *navigator = PageNavigator::of(this))
            navigator->pop();
    });
    connect(_enter, &QPushButton::clicked, this, &EnterFamilyCodeView::redeem);
    // Both triggers share redeem, whose busy check stops a double send.
    connect(_code, &QLineEdit::returnPressed, this, &EnterFamilyCodeView::redeem);
    connect(&_auth, &AuthCubit::changed, this, &EnterFamilyCodeView::followAuthState);
    showSessionEnded();
}

void EnterFamilyCodeView::showSessionEnded()
{
    const AuthState &state = _auth.state();
    // This only ever shows the label; a state without the message leaves the label as it was.
    if (!state.isSessionEnded())
        return;
    _error->setText(state.message);
    _error->show();
}

QWidget *EnterFamilyCodeView::buildBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("codeBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    _back = new QToolButton(bar);
    _back->setObjectName(QStringLiteral("backButton"));
    _back->setIcon(SignInIcons::backArrow(colors::white));
    _back->setIconSize(QSize(22, 22));
    _back->setToolTip(QStringLiteral("Voltar"));
    _back->setAccessibleName(QStringLiteral("Voltar"));
    _back->setAutoRaise(true);
    _back->setCursor(Qt::PointingHandCursor);
    _back->setFixedSize(40, 40);
    row->addWidget(_back);
    auto *title = new QLabel(QStringLiteral("Entrar com código"), bar);
    title->setObjectName(QStringLiteral("codeTitle"));
    title->setFont(tulvane::TulvaneFonts::font(20, QFont::Bold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    title->setPalette(palette);
    row->addWidget(title, 1);
    return bar;
}

void EnterFamilyCodeView::redeem()
{
    // Surrounding spaces are dropped, so a code that is only spaces sends nothing.
    const QString code = _code->text().trimmed();
    // Enter in the field reaches here while a code is already on its way.
    if (code.isEmpty() || _enter->isBusy())
        return;
    // Set here rather than from the Loading state, so a second press before the state changes is
    // already refused.
    _enter->setBusy(true);
    // An earlier failure's text is cleared so it does not linger beside the new attempt.
    _error->clear();
    _error->hide();
    // Not awaited: the page follows the state.
    _auth.redeemPairing(code);
}

void EnterFamilyCodeView::followAuthState()
{
    const AuthState &state = _auth.state();
    if (state.kind == AuthState::Kind::Failure) {
        // Nothing else on this page clears the busy flag, so only a failure frees the button.
        _enter->setBusy(false);
        _error->setText(state.message);
        _error->show();
        return;
    }
    showSessionEnded();
    // _done makes the save and the navigation happen only once, even when later authenticated
    // states arrive.
    if (state.kind != AuthState::Kind::Authenticated || _done)
        return;
    _done = true;
    LoginPreferenceStorage(_scope.preferences()).save(LoginPreferenceStorage::kCode);
    if (PageNavigator *navigator = PageNavigator::of(this))
        navigator->popToFirst();
}

} // namespace vesk
