/*
 * Builds the accessible mode screen: a top bar, a fixed header, a scroll area of speed-dial cards
 * for the managers and an SOS button pinned below it. rebuild runs once at construction and on
 * every family change. It replaces the scroll content while keeping the scroll position, and it
 * recreates the SOS button only when its subject's id or name changes. The card buttons give
 * haptic feedback and show a snackbar with the manager's name and any phone number. "Modo Padrão"
 * confirms before it switches to standard mode.
 */
#include "zorp_senior_view.h"

#include "app_scope.h"
#include "core/platform/platform_haptics_service.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/sos_cubit.h"
#include "features/family/presentation/widgets/eliding_label.h"
#include "features/family/presentation/widgets/family_confirm_dialog.h"
#include "features/family/presentation/widgets/family_icons.h"
#include "features/family/presentation/widgets/family_style.h"
#include "features/family/presentation/widgets/senior_sos_button.h"
#include "features/family/presentation/widgets/senior_speed_dial_card.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// A 1 px line in the border colour, set through a stylesheet; it sits above and below the scroll
// area.
QFrame *divider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: %1;").arg(family::css(colors::border)));
    return line;
}

} // namespace

ZorpSeniorView::ZorpSeniorView(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _scroll(new QScrollArea)
    , _sosSlot(new QVBoxLayout)
{
    setObjectName(QStringLiteral("zorpSeniorView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("seniorHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 14, 24, 14);
    headerRow->setSpacing(10);
    auto *heart = new QLabel;
    heart->setPixmap(FamilyIcons::heart(colors::rose).pixmap(QSize(24, 24), devicePixelRatioF()));
    headerRow->addWidget(heart);
    headerRow->addWidget(family::label(QStringLiteral("Toque na foto de quem deseja ligar ou falar:"), 16,
                                       QFont::DemiBold, colors::white, true),
                         1);
    column->addWidget(header);
    column->addWidget(divider());

    _scroll->setObjectName(QStringLiteral("seniorList"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea#seniorList, QScrollArea#seniorList > QWidget > QWidget"
                                          " { background: transparent; }"));
    column->addWidget(_scroll, 1);
    column->addWidget(divider());
    _sosSlot->setContentsMargins(24, 16, 24, 20);
    column->addLayout(_sosSlot);

    // Each family change runs rebuild again; the initial call fills the list and creates the first
    // SOS button.
    connect(&_scope.familyCubit(), &FamilyCubit::changed, this, &ZorpSeniorView::rebuild);
    rebuild();
}

SeniorSosButton *ZorpSeniorView::sosButton() const
{
    return _sos;
}

QWidget *ZorpSeniorView::buildTopBar()
{
    const auto [bar, row] = family::topBar("seniorTopBar", 76, 20, 10, 16, 12);
    row->addWidget(family::emojiBadge(QStringLiteral("\U0001F475"), 26, 48, colors::page, 14));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = family::barTitle(QStringLiteral("Vesk Família"), "seniorTitle", 22);
    titles->addWidget(title);
    titles->addWidget(family::label(QStringLiteral("Modo Acessível"), 14, QFont::DemiBold, colors::emerald));
    row->addLayout(titles, 1);
    _exit = family::textButton(QStringLiteral("Modo Padrão"), FamilyIcons::refresh(colors::accent),
                               colors::accent, 16);
    _exit->setObjectName(QStringLiteral("seniorExitButton"));
    row->addWidget(_exit);
    connect(_exit, &QPushButton::clicked, this, &ZorpSeniorView::confirmExit);
    return bar;
}

void ZorpSeniorView::rebuild()
{
    const FamilyState &state = _scope.familyCubit().state();
    const int scrolled = _scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("seniorCards"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(24, 20, 24, 20);
    list->setSpacing(14);
    const QList<ZorpFamilyMemberEntity> managers = state.managers();
    // With no managers, the empty message is centred between two stretches; otherwise a single
    // closing stretch keeps the cards at the top.
    if (managers.isEmpty()) {
        QLabel *empty = family::label(QStringLiteral("Nenhum contato familiar cadastrado no momento."), 18,
                                      QFont::Medium, colors::mutedText, true);
        empty->setObjectName(QStringLiteral("seniorEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        list->addStretch(1);
        list->addWidget(empty);
        list->addStretch(1);
    }
    for (const ZorpFamilyMemberEntity &manager : managers) {
        // Each card is parented to the new content, so it is deleted when the next rebuild deletes
        // that content.
        auto *card = new SeniorSpeedDialCard(manager, content);
        // Name and phone are copied into the lambdas, so they stay valid after the manager list
        // from this rebuild is gone.
        const QString name = manager.name;
        const std::optional<QString> phone = manager.phone;
        connect(card, &SeniorSpeedDialCard::chatRequested, this, [this, name, phone] {
            PlatformHapticsService::instance().selectionClick();
            showNotice(
                speedDialNotice(QStringLiteral("Este botão ainda não abre a conversa com "), name, phone));
        });
        connect(card, &SeniorSpeedDialCard::voiceCallRequested, this, [this, name, phone] {
            PlatformHapticsService::instance().lightImpact();
            showNotice(
                speedDialNotice(QStringLiteral("Este botão ainda não faz ligações para "), name, phone));
        });
        connect(card, &SeniorSpeedDialCard::videoCallRequested, this, [this, name, phone] {
            PlatformHapticsService::instance().lightImpact();
            showNotice(speedDialNotice(QStringLiteral("Este botão ainda não faz chamadas de vídeo para "),
                                       name, phone));
        });
        list->addWidget(card);
    }
    if (!managers.isEmpty())
        list->addStretch(1);
    // Frees the old content with its cards and connections, then shows the new one and restores
    // the saved scroll position.
    delete _scroll->takeWidget();
    _scroll->setWidget(content);
    _scroll->verticalScrollBar()->setValue(scrolled);

    // The SOS subject: the first senior, else this device.
    const QList<ZorpFamilyMemberEntity> seniors = state.seniors();
    // Without a senior in the state, the subject falls back to a fixed "senior_device" id with the
    // name "Sênior".
    const QString id = seniors.isEmpty() ? QStringLiteral("senior_device") : seniors.first().id;
    const QString name = seniors.isEmpty() ? QStringLiteral("Sênior") : seniors.first().name;
    // When the subject is unchanged, the existing button is kept rather than replaced on every
    // family change.
    if (_sos && _sos->memberId() == id && _sos->memberName() == name)
        return;
    // Deleting a null pointer on the first run does nothing; the new button goes into the slot
    // below the list.
    delete _sos;
    _sos = new SeniorSosButton(_scope.sosCubit(), id, name);
    _sosSlot->addWidget(_sos);
}

// Builds "lead + name + ." and adds " Telefone: " with the number only when it is not blank, so a
// phone of only spaces is left out; a number that is kept is added as given, untrimmed.
QString ZorpSeniorView::speedDialNotice(const QString &lead, const QString &name,
                                        const std::optional<QString> &phone)
{
    QString text = lead + tulvane::isolatedName(name) + QLatin1Char('.');
    if (phone && !phone->trimmed().isEmpty())
        text += QStringLiteral(" Telefone: ") + *phone;
    return text;
}

void ZorpSeniorView::showNotice(const QString &text)
{
    // The notice is an Info message in family blue, shown as a snackbar through the overlay that
    // holds this view.
    tulvane::TulvaneNotice notice(QStringLiteral("ℹ️ ") + text, tulvane::TulvaneNotice::Kind::Info, 3000,
                                  colors::familyBlue);
    tulvane::TulvaneOverlay::of(this).showSnackbar(notice);
}

void ZorpSeniorView::confirmExit()
{
    // Gives a selection click before showing the confirmation; "Permanecer" closes it without
    // switching.
    PlatformHapticsService::instance().selectionClick();
    FamilyCubit *family = &_scope.familyCubit();
    showFamilyConfirm(this, QStringLiteral("Sair do Modo Acessível?"),
                      QStringLiteral("Deseja retornar para a interface completa do Vesk?"),
                      QStringLiteral("Permanecer"), QStringLiteral("Confirmar"),
                      [family] { family->switchMode(ZorpAccountModeEnum::standard); });
}

void ZorpSeniorView::paintEvent(QPaintEvent *)
{
    // Paints the page colour behind the transparent scroll area and the rest of the view.
    QPainter painter(this);
    painter.fillRect(rect(), colors::page);
}

} // namespace vesk
