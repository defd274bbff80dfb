/*
 * Builds the page a manager uses to pair a new dependent. A stacked pair of steps swaps between a
 * form (kind, name, generate button) and a QR step that shows the pairing code both as a QR image
 * and as selectable text. Above the steps, a section lists the manager's existing dependents, each
 * with a supervision level box and, for children, a release button. Every server call is a
 * coroutine on AuthCubit. After each await it checks a QPointer to the page before handing the
 * outcome to an apply method. The dependent rows are always remade whole from _dependents,
 * _statusLines and _busyRows, so per-row status and busy state survive every redraw.
 */
#include "pair_dependent_view.h"

#include "app_scope.h"
#include "core/page_navigator.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/family/presentation/widgets/eliding_label.h"
#include "features/family/presentation/widgets/family_icons.h"
#include "features/family/presentation/widgets/family_style.h"
#include "features/family/presentation/widgets/qr_code_view.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// Strips every occurrence of "Exception: " from the text, not only a leading one; for example,
// "Exception: Falha" becomes "Falha".
QString withoutException(QString text)
{
    return text.remove(QStringLiteral("Exception: "));
}

// The combo box, the release button and the status label of one row all share this object name.
// The typed findChild lookups below tell them apart by class.
QString rowKey(const QString &dependentUserId)
{
    return QStringLiteral("dependent:") + dependentUserId;
}

// For example, level 3 gives "Nível 3 aplicado."
QString appliedLine(int level)
{
    return QStringLiteral("Nível ") + QString::number(level) + QStringLiteral(" aplicado.");
}

QString waitingLine()
{
    return QStringLiteral("Pedido enviado — aguardando o dependente aceitar.");
}

// Makes one checkable segment; the exclusive button group in buildForm keeps just one of them
// checked.
QPushButton *segment(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(42);
    button->setFont(tulvane::TulvaneFonts::font(14, QFont::DemiBold));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 12px; padding: 4px 14px; }"
                       "QPushButton:checked { background-color: %4; color: %5; border-color: %6; }"
                       "QPushButton:focus { border: 2px solid %6; }")
            .arg(family::css(colors::page), family::css(colors::mutedText), family::css(colors::border),
                 family::css(colors::familyBlue), family::css(colors::white), family::css(colors::skyBlue)));
    return button;
}

} // namespace

// The dependents section stays hidden until a load returns at least one dependent.
PairDependentView::PairDependentView(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _dependentsSection(new QWidget)
    , _dependentsLayout(new QVBoxLayout(_dependentsSection))
    , _steps(new QStackedWidget)
{
    setObjectName(QStringLiteral("pairDependentView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pairContent"));
    // Caps the content width; the row it sits in is made below, then put in the scroll area.
    content->setMaximumWidth(560);
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(24, 20, 24, 24);
    body->setSpacing(16);
    _dependentsSection->setObjectName(QStringLiteral("dependentsSection"));
    _dependentsLayout->setContentsMargins(0, 0, 0, 0);
    _dependentsLayout->setSpacing(10);
    _dependentsSection->hide();
    body->addWidget(_dependentsSection);
    _form = buildForm();
    _qrStep = buildQrStep();
    _steps->addWidget(_form);
    _steps->addWidget(_qrStep);
    body->addWidget(_steps);
    body->addStretch(1);

    auto *centred = new QWidget;
    centred->setObjectName(QStringLiteral("pairCentred"));
    auto *centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(content);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pairScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#pairScroll, QScrollArea#pairScroll > QWidget > QWidget"
                                         " { background: transparent; }"));
    scroll->setWidget(centred);
    column->addWidget(scroll, 1);

    // The tab order can only be set here, after buildTopBar and buildForm have created these
    // widgets.
    setTabOrder(_back, _child);
    setTabOrder(_child, _elderly);
    setTabOrder(_elderly, _name);
    setTabOrder(_name, _generate);
    // Giving focus to the page itself lands it in the name field.
    setFocusProxy(_name);
    // The returned task is not awaited: the load runs on its own and its result is applied
    // whenever it arrives.
    loadDependents();
}

PairDependentView::~PairDependentView()
{
    // Clears the code still on screen as the page goes away.
    dropCode();
}

QWidget *PairDependentView::buildTopBar()
{
    const auto [bar, row] = family::topBar("pairBar", 64, 8, 8, 16, 10);
    _back = family::iconButton(FamilyIcons::back(colors::white), QStringLiteral("Voltar"));
    _back->setObjectName(QStringLiteral("pairBack"));
    row->addWidget(_back);
    row->addWidget(family::label(QStringLiteral("Adicionar dependente"), 20, QFont::Bold, colors::white), 1);
    connect(_back, &QToolButton::clicked, this, [this] {
        if (PageNavigator *navigator = PageNavigator::of(this))
            navigator->pop();
    });
    return bar;
}

QWidget *PairDependentView::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("pairForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(family::label(QStringLiteral("Quem você quer vincular à sua conta?"), 17, QFont::Bold,
                                    colors::white, true));
    auto *kinds = new QHBoxLayout;
    kinds->setSpacing(8);
    _child = segment(QStringLiteral("Criança/adolescente"));
    _child->setObjectName(QStringLiteral("kindChild"));
    _elderly = segment(QStringLiteral("Idoso"));
    _elderly->setObjectName(QStringLiteral("kindElderly"));
    auto *group = new QButtonGroup(form);
    group->setExclusive(true);
    group->addButton(_child);
    group->addButton(_elderly);
    // The child segment starts checked, and the child note, which is not hidden here, starts
    // visible to match it.
    _child->setChecked(true);
    kinds->addWidget(_child, 1);
    kinds->addWidget(_elderly, 1);
    column->addLayout(kinds);
    // These strings become _kind, which generate sends as the dependent type.
    connect(_child, &QPushButton::clicked, this, [this] { setKind(QStringLiteral("CHILD")); });
    connect(_elderly, &QPushButton::clicked, this, [this] { setKind(QStringLiteral("ELDERLY")); });

    _name = new QLineEdit;
    _name->setObjectName(QStringLiteral("pairNameField"));
    _name->setPlaceholderText(QStringLiteral("Nome"));
    _name->setAccessibleName(QStringLiteral("Nome"));
    _name->setFont(tulvane::TulvaneFonts::font(15));
    _name->setMinimumHeight(46);
    _name->setStyleSheet(QStringLiteral("QLineEdit#pairNameField { background-color: %1; color: %2;"
                                        " border: 1px solid %3; border-radius: 12px; padding: 4px 12px; }"
                                        "QLineEdit#pairNameField:focus { border: 2px solid %4; }")
                             .arg(family::css(colors::panel), family::css(colors::white),
                                  family::css(colors::border), family::css(colors::accent)));
    column->addWidget(_name);
    // Enter in the name field runs the same generate as the button, so generate's busy guard also
    // covers double submits.
    connect(_name, &QLineEdit::returnPressed, this, [this] { generate(); });

    _childNote
        = family::label(QStringLiteral("Depois de parear, essa conta só vai aceitar login por QR Code — "
                                       "nenhum outro método vai funcionar até você liberar."),
                        12, QFont::Normal, colors::mutedText, true);
    _childNote->setObjectName(QStringLiteral("pairChildNote"));
    column->addWidget(_childNote);

    _generate = new tulvane::TulvaneBusyButton(QStringLiteral("Gerar QR Code"));
    _generate->setObjectName(QStringLiteral("pairGenerate"));
    _generate->setMinimumHeight(48);
    _generate->setCursor(Qt::PointingHandCursor);
    _generate->setFont(tulvane::TulvaneFonts::font(15, QFont::Bold));
    _generate->setStyleSheet(
        QStringLiteral("QPushButton#pairGenerate { background-color: %1; color: %2; border: none;"
                       " border-radius: 12px; }"
                       "QPushButton#pairGenerate:focus { border: 2px solid %2; }"
                       "QPushButton#pairGenerate:disabled { background-color: %3; }")
            .arg(family::css(colors::familyBlue), family::css(colors::white),
                 family::css(colors::familyBlue, 0.55)));
    column->addWidget(_generate);
    connect(_generate, &QPushButton::clicked, this, [this] { generate(); });
    _formError = family::label(QString(), 13, QFont::Medium, colors::failureText, true);
    _formError->setObjectName(QStringLiteral("pairFormError"));
    _formError->hide();
    column->addWidget(_formError);
    return form;
}

QWidget *PairDependentView::buildQrStep()
{
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("pairQrStep"));
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    _qr = new QrCodeView(220, 14, 18);
    column->addWidget(_qr, 0, Qt::AlignHCenter);
    // A desktop dependent cannot scan: the same code as text, to type on "Entrar com código".
    _codeText = family::label(QString(), 30, QFont::Bold, colors::white);
    _codeText->setObjectName(QStringLiteral("pairCodeText"));
    QFont codeFont = _codeText->font();
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    _codeText->setFont(codeFont);
    _codeText->setAlignment(Qt::AlignCenter);
    _codeText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _codeText->setCursor(Qt::IBeamCursor);
    column->addWidget(_codeText);
    _qrHint = family::label(QString(), 15, QFont::Medium, colors::white, true);
    _qrHint->setObjectName(QStringLiteral("pairQrHint"));
    _qrHint->setAlignment(Qt::AlignCenter);
    column->addWidget(_qrHint);
    _another = family::textButton(QStringLiteral("Gerar outro código"), FamilyIcons::refresh(colors::accent),
                                  colors::accent, 15);
    _another->setObjectName(QStringLiteral("pairAnotherCode"));
    column->addWidget(_another, 0, Qt::AlignHCenter);
    // Drops the shown code and returns to the form; the name typed before is kept, ready for a new
    // request.
    connect(_another, &QPushButton::clicked, this, [this] {
        dropCode();
        _steps->setCurrentWidget(_form);
        _name->setFocus(Qt::OtherFocusReason);
    });
    return step;
}

bool PairDependentView::isQrStep() const
{
    return _steps->currentWidget() == _qrStep;
}

void PairDependentView::setKind(const QString &kind)
{
    _kind = kind;
    // The login-by-QR note shows only for the CHILD kind.
    _childNote->setVisible(kind == QLatin1String("CHILD"));
}

void PairDependentView::setFormError(const QString &text)
{
    _formError->setText(text);
    // An empty text hides the label, which is how generate clears an earlier error before sending.
    _formError->setVisible(!text.isEmpty());
}

// Clears whatever code the QR view and the code label show, checking each pointer first.
void PairDependentView::dropCode()
{
    if (_qr)
        _qr->clear();
    if (_codeText)
        _codeText->clear();
}

// These three lookups search the section's whole widget tree by row key. Each returns null when
// its row or widget is absent: releaseButton for a non-child row, statusLine when no status was
// recorded.
QComboBox *PairDependentView::levelBox(const QString &dependentUserId) const
{
    return _dependentsSection->findChild<QComboBox *>(rowKey(dependentUserId));
}

QPushButton *PairDependentView::releaseButton(const QString &dependentUserId) const
{
    return _dependentsSection->findChild<QPushButton *>(rowKey(dependentUserId));
}

QLabel *PairDependentView::statusLine(const QString &dependentUserId) const
{
    return _dependentsSection->findChild<QLabel *>(rowKey(dependentUserId));
}

// Removes every layout item, spacing and divider included, and hands each widget to
// family::discard. When nothing is loaded or the list is empty, the section is hidden; otherwise
// it is refilled with the heading, one row per dependent and a divider.
void PairDependentView::showDependents()
{
    while (QLayoutItem *item = _dependentsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            family::discard(widget);
        delete item;
    }
    if (!_dependents || _dependents->isEmpty()) {
        _dependentsSection->hide();
        return;
    }
    _dependentsLayout->addWidget(
        family::label(QStringLiteral("Seus dependentes"), 17, QFont::Bold, colors::white));
    // std::as_const keeps the range loop from detaching the optional's list.
    for (const QJsonObject &dependent : std::as_const(*_dependents))
        _dependentsLayout->addWidget(dependentRow(dependent));
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: %1;").arg(family::css(colors::border)));
    _dependentsLayout->addSpacing(4);
    _dependentsLayout->addWidget(line);
    _dependentsSection->show();
}

// Builds one row from the dependent's JSON. Any dependentType other than CHILD is labelled idoso
// and gets no release button. The level box lists levels 1 to 5. A stored level that is not a
// number falls back to 1, and a number outside the range is clamped: 7 shows "Nível 5", 0 shows
// "Nível 1".
QWidget *PairDependentView::dependentRow(const QJsonObject &dependent)
{
    const QString id = dependent.value(QStringLiteral("dependentUserId")).toString();
    const bool child = dependent.value(QStringLiteral("dependentType")).toString() == QLatin1String("CHILD");
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("dependentRow"));
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *name = new ElidingLabel(
        dependent.value(QStringLiteral("username")).toString() + QStringLiteral(" (")
        + (child ? QStringLiteral("criança") : QStringLiteral("idoso")) + QLatin1Char(')'));
    name->setObjectName(QStringLiteral("dependentName"));
    name->setFont(tulvane::TulvaneFonts::font(15, QFont::Medium));
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    name->setPalette(palette);
    row->addWidget(name, 1);
    auto *levels = new QComboBox;
    levels->setObjectName(rowKey(id));
    levels->setAccessibleName(QStringLiteral("Nível de supervisão"));
    for (int level = 1; level <= 5; ++level)
        levels->addItem(QStringLiteral("Nível ") + QString::number(level), level);
    const QJsonValue stored = dependent.value(QStringLiteral("supervisionLevel"));
    const int level = stored.isDouble() ? stored.toInt() : 1;
    levels->setCurrentIndex(qBound(1, level, 5) - 1);
    levels->setMinimumHeight(36);
    row->addWidget(levels);
    // activated fires only on a user's choice, so setting the stored level above does not call
    // changeLevel.
    connect(levels, &QComboBox::activated, this,
            [this, id, levels](int index) { changeLevel(id, levels->itemData(index).toInt()); });
    if (child) {
        QPushButton *release
            = family::textButton(QStringLiteral("Liberar"), QIcon(), colors::recordingRed, 13);
        release->setObjectName(rowKey(id));
        row->addWidget(release);
        // this-> is needed because the local button named release hides the member function inside
        // this scope.
        connect(release, &QPushButton::clicked, this, [this, id] { this->release(id); });
    }
    column->addLayout(row);
    // A status line appears only once a level change has recorded one for this dependent.
    if (_statusLines.contains(id)) {
        QLabel *status = family::label(_statusLines.value(id), 12, QFont::Normal, colors::mutedText, true);
        status->setObjectName(rowKey(id));
        column->addWidget(status);
    }
    // A row with a request in flight is disabled as a whole, level box and release button
    // together.
    host->setEnabled(!_busyRows.contains(id));
    return host;
}

// The page can be popped and deleted while the request is out; the QPointer turns null then, and
// the result is dropped unused.
QCoro::Task<> PairDependentView::loadDependents()
{
    QPointer<PairDependentView> self(this);
    AuthCubit &auth = _scope.authCubit();
    Outcome<QList<QJsonObject>> outcome = co_await auth.myDependents();
    if (!self)
        co_return;
    applyDependents(std::move(outcome));
}

void PairDependentView::applyDependents(Outcome<QList<QJsonObject>> outcome)
{
    // A failed load keeps what was shown.
    if (!outcome.ok())
        return;
    // A successful load replaces the whole list, and the rows are remade from it.
    _dependents = std::move(outcome.value());
    showDependents();
}

// Does nothing when the trimmed name is empty or a request is already out. Otherwise it sets the
// button busy, clears the old error and awaits a code for the name and kind.
QCoro::Task<> PairDependentView::generate()
{
    const QString name = _name->text().trimmed();
    if (name.isEmpty() || _generate->isBusy())
        co_return;
    _generate->setBusy(true);
    setFormError(QString());
    QPointer<PairDependentView> self(this);
    AuthCubit &auth = _scope.authCubit();
    Outcome<QString> outcome = co_await auth.createPairingCode(name, _kind);
    if (!self)
        co_return;
    applyCode(std::move(outcome));
}

void PairDependentView::applyCode(Outcome<QString> outcome)
{
    // Busy is cleared on both outcomes, so a failed request can be retried.
    _generate->setBusy(false);
    if (!outcome.ok()) {
        setFormError(withoutException(outcome.error()));
        return;
    }
    _qr->setText(outcome.value());
    _codeText->setText(outcome.value());
    // The hint names the dependent using the field's text as it reads now.
    _qrHint->setText(
        QStringLiteral("Peça pra ") + _name->text().trimmed()
        + QStringLiteral(" abrir o Vesk e escanear esse QR Code, ou digitar o código em \"Entrar "
                         "com código\". Ele expira em 5 minutos."));
    _steps->setCurrentWidget(_qrStep);
    // Focus moves to "Gerar outro código" because the form, which held focus, is now hidden.
    _another->setFocus(Qt::OtherFocusReason);
}

// Ignores a second change while one for the same dependent is pending. Otherwise it marks the row
// busy and redraws it, so it shows disabled, before awaiting the server.
QCoro::Task<> PairDependentView::changeLevel(QString dependentUserId, int level)
{
    if (_busyRows.contains(dependentUserId))
        co_return;
    _busyRows.insert(dependentUserId);
    showDependents();
    QPointer<PairDependentView> self(this);
    AuthCubit &auth = _scope.authCubit();
    Outcome<QJsonObject> outcome = co_await auth.setSupervisionLevel(dependentUserId, level);
    if (!self)
        co_return;
    applyLevel(dependentUserId, level, std::move(outcome));
}

// Records one of three status lines for the row: the error text, the applied line when the server
// reports applied, or the waiting line otherwise. For example, level 4 applied records "Nível 4
// aplicado." and reloads the list, so the box then shows the stored level.
void PairDependentView::applyLevel(QString dependentUserId, int level, Outcome<QJsonObject> outcome)
{
    _busyRows.remove(dependentUserId);
    bool applied = false;
    if (!outcome.ok()) {
        _statusLines.insert(dependentUserId, withoutException(outcome.error()));
    } else if (outcome.value().value(QStringLiteral("applied")).toBool()) {
        applied = true;
        _statusLines.insert(dependentUserId, appliedLine(level));
    } else {
        _statusLines.insert(dependentUserId, waitingLine());
    }
    // The rows are made again from the last load: a level not applied shows the loaded one.
    showDependents();
    if (applied)
        loadDependents();
}

// Follows the same per-row busy guard and redraw as changeLevel, before asking the server to
// release the dependent.
QCoro::Task<> PairDependentView::release(QString dependentUserId)
{
    if (_busyRows.contains(dependentUserId))
        co_return;
    _busyRows.insert(dependentUserId);
    showDependents();
    QPointer<PairDependentView> self(this);
    AuthCubit &auth = _scope.authCubit();
    Outcome<Done> outcome = co_await auth.releaseDependent(dependentUserId);
    if (!self)
        co_return;
    applyRelease(dependentUserId, std::move(outcome));
}

// Unlike a level change, a failed release shows its error under the form, not on the row. A
// success reloads the list so the row reflects the change.
void PairDependentView::applyRelease(QString dependentUserId, Outcome<Done> outcome)
{
    _busyRows.remove(dependentUserId);
    showDependents();
    if (!outcome.ok()) {
        setFormError(withoutException(outcome.error()));
        return;
    }
    loadDependents();
}

// Paints the page colour behind the transparent scroll area, as the hub page does.
void PairDependentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::page);
}

} // namespace vesk
