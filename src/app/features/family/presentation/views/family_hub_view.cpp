/*
 * Builds the family hub page: a top bar, then a scroll area whose content holds the SOS banner, a
 * sections widget and a closing stretch. The banner is made once in the constructor, while the
 * sections widget is thrown away and rebuilt from the family cubit's state each time that cubit
 * emits changed. The sections are the mode card, the pending approvals and the member list. Each
 * action in them calls FamilyCubit, and approvals carry the acting member id. That id is worked
 * out once, when the page is built, so a later sign-in does not change it.
 */
#include "family_hub_view.h"

#include "app_scope.h"
#include "core/page_navigator.h"
#include "core/platform/platform_haptics_service.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/sos_cubit.h"
#include "features/family/presentation/widgets/approval_card.h"
#include "features/family/presentation/widgets/eliding_label.h"
#include "features/family/presentation/widgets/family_add_member_sheet.h"
#include "features/family/presentation/widgets/family_icons.h"
#include "features/family/presentation/widgets/family_member_tile.h"
#include "features/family/presentation/widgets/family_sos_banner.h"
#include "features/family/presentation/widgets/family_style.h"
#include "features/family/presentation/widgets/flow_layout.h"
#include "features/family/presentation/widgets/member_privacy_sheet.h"
#include "features/family/presentation/widgets/mode_selection_button.h"
#include "pair_dependent_view.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// Picks who acts on this page, in fallback order: the signed-in session's id, else the plan
// owner's id, else the literal "owner". The session is checked as well as isAuthenticated, so an
// authenticated state without a session falls through to the plan.
QString actingMember(AppScope &scope)
{
    const AuthState &auth = scope.authCubit().state();
    if (auth.isAuthenticated() && auth.session)
        return auth.session->id;
    const FamilyState &family = scope.familyCubit().state();
    if (family.plan)
        return family.plan->ownerMemberId;
    return QStringLiteral("owner");
}

} // namespace

// The body is laid out as banner at index 0 and stretch after it, so rebuild can slot the sections
// in at index 1, between them.
FamilyHubView::FamilyHubView(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _actingMemberId(actingMember(scope))
    , _scroll(new QScrollArea)
    , _body(nullptr)
{
    setObjectName(QStringLiteral("familyHubView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("familyHubContent"));
    _body = new QVBoxLayout(content);
    _body->setContentsMargins(16, 16, 16, 24);
    _body->setSpacing(16);
    // The banner follows the SOS cubit on its own and sits outside the rebuilt sections, so it
    // survives every rebuild.
    _body->addWidget(new FamilySosBanner(scope.sosCubit(), _actingMemberId, content));
    _body->addStretch(1);
    _scroll->setObjectName(QStringLiteral("familyHubScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // Both the scroll area and its viewport's content widget are made transparent, so the page
    // colour from paintEvent shows behind the sections.
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea#familyHubScroll,"
                       " QScrollArea#familyHubScroll > QWidget > QWidget { background: transparent; }"));
    _scroll->setWidget(content);
    column->addWidget(_scroll, 1);

    // The connection is made first and rebuild then runs once by hand, so the page shows the
    // current state without waiting for a change.
    connect(&_scope.familyCubit(), &FamilyCubit::changed, this, &FamilyHubView::rebuild);
    rebuild();
}

QWidget *FamilyHubView::buildTopBar()
{
    const auto [bar, row] = family::topBar("familyHubBar", 64, 8, 8, 12, 10);
    _back = family::iconButton(FamilyIcons::back(colors::white), QStringLiteral("Voltar"));
    _back->setObjectName(QStringLiteral("familyHubBack"));
    row->addWidget(_back);
    row->addWidget(family::emojiBadge(family::familyEmoji(), 20, 40, colors::page, 10));
    auto *title = family::barTitle(QStringLiteral("Vesk Família"), "familyHubTitle", 20);
    row->addWidget(title, 1);
    _pair = family::iconButton(FamilyIcons::qrCode(colors::white),
                               QStringLiteral("Parear dependente por QR Code"));
    _pair->setObjectName(QStringLiteral("familyHubPair"));
    _addMember
        = family::iconButton(FamilyIcons::personAdd(colors::white), QStringLiteral("Vincular Novo Membro"));
    _addMember->setObjectName(QStringLiteral("familyHubAddMember"));
    row->addWidget(_pair);
    row->addWidget(_addMember);
    // With no PageNavigator above this page, the back button does nothing; the pair button below
    // follows the same rule.
    connect(_back, &QToolButton::clicked, this, [this] {
        if (PageNavigator *navigator = PageNavigator::of(this))
            navigator->pop();
    });
    connect(_pair, &QToolButton::clicked, this, [this] {
        if (PageNavigator *navigator = PageNavigator::of(this))
            navigator->push(new PairDependentView(_scope));
    });
    // The sheet gets the family cubit. Any member it adds reaches this page only through changed
    // and the rebuild that follows.
    connect(_addMember, &QToolButton::clicked, this,
            [this] { FamilyAddMemberSheet::show(this, _scope.familyCubit()); });
    return bar;
}

// Rebuilds the sections from the cubit's current state and swaps them into the body in place,
// keeping the scroll offset and, when focus was inside, keyboard focus.
void FamilyHubView::rebuild()
{
    // The offset is read before the swap, because the new content can have a different height and
    // the scroll bar may reset.
    const int scrolled = _scroll->verticalScrollBar()->value();
    // Keyboard users keep their place when the sections are remade under them.
    const bool hadFocus = _sections && _sections->isAncestorOf(focusWidget());
    auto *sections = new QWidget;
    sections->setObjectName(QStringLiteral("familyHubSections"));
    auto *list = new QVBoxLayout(sections);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);
    list->addWidget(modeCard());
    addApprovals(list);
    addMembers(list);
    // After the first call the new widget takes the old one's slot, so the banner stays above and
    // the stretch below.
    if (_sections) {
        _body->replaceWidget(_sections, sections);
        // The old sections are handed to family::discard once they are out of the layout.
        family::discard(_sections);
    } else {
        _body->insertWidget(1, sections);
    }
    _sections = sections;
    sections->show();
    // The new sections take their size before the old position is given back.
    _scroll->widget()->adjustSize();
    _scroll->verticalScrollBar()->setValue(scrolled);
    // The widget that had focus went away with the old sections, so focus moves to the scroll area
    // instead.
    if (hadFocus)
        _scroll->setFocus(Qt::OtherFocusReason);
}

// Builds three mode chips from the cubit's current mode. Child and teen both mark the young chip,
// and that chip always stores child. For example, with mode teen the third chip shows as selected,
// and clicking it calls switchMode(child).
QWidget *FamilyHubView::modeCard()
{
    QFrame *card = family::card("familyModeCard", colors::panel, colors::border, 18, 1);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(6);
    column->addWidget(family::label(QStringLiteral("Modo Deste Aparelho"), 16, QFont::Bold, colors::white));
    column->addWidget(family::label(QStringLiteral("Defina como este dispositivo deve se comportar:"), 13,
                                    QFont::Normal, colors::mutedText, true));
    column->addSpacing(6);
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(8, chips);
    const ZorpAccountModeEnum mode = _scope.familyCubit().state().currentMode;
    struct Choice
    {
        const char *emoji;
        const char *label;
        bool selected;
        ZorpAccountModeEnum stores;
    };
    const Choice choices[] = {
        {"\U0001F468\u200D\U0001F4BC", "Padrão (Gestor)", mode == ZorpAccountModeEnum::standard,
         ZorpAccountModeEnum::standard},
        {"\U0001F475", "Modo Sênior (Idoso)", mode == ZorpAccountModeEnum::senior,
         ZorpAccountModeEnum::senior},
        {"\U0001F6E1\uFE0F", "Modo Jovem (Criança)",
         mode == ZorpAccountModeEnum::child || mode == ZorpAccountModeEnum::teen, ZorpAccountModeEnum::child},
    };
    for (const Choice &choice : choices) {
        auto *chip = new ModeSelectionButton(QString::fromUtf8(choice.emoji), QString::fromUtf8(choice.label),
                                             choice.selected, chips);
        const ZorpAccountModeEnum stores = choice.stores;
        FamilyCubit *familyCubit = &_scope.familyCubit();
        // The lambda captures the cubit pointer and the stored mode by value, not the Choice,
        // which is a local array that is gone when modeCard returns.
        connect(chip, &QPushButton::clicked, this, [familyCubit, stores] {
            PlatformHapticsService::instance().selectionClick();
            // The mode change comes back through changed, and the rebuild it triggers marks the
            // new chip.
            familyCubit->switchMode(stores);
        });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return card;
}

// Adds nothing at all when no permission is pending. Otherwise it adds a heading with a red count
// badge and one approval card per request. For example, three pending requests give a badge
// reading "3" and three cards.
void FamilyHubView::addApprovals(QVBoxLayout *list)
{
    const QList<ZorpContactPermissionEntity> &pending = _scope.familyCubit().state().pendingPermissions;
    if (pending.isEmpty())
        return;
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    QLabel *title = family::label(QStringLiteral("Aprovações Pendentes"), 17, QFont::Bold, colors::white);
    title->setObjectName(QStringLiteral("approvalsHeading"));
    heading->addWidget(title);
    QLabel *count = family::label(QString::number(pending.size()), 12, QFont::Bold, colors::white);
    count->setObjectName(QStringLiteral("approvalsCount"));
    count->setAlignment(Qt::AlignCenter);
    count->setMinimumWidth(22);
    count->setContentsMargins(6, 1, 6, 1);
    count->setStyleSheet(
        QStringLiteral("QLabel#approvalsCount { background-color: %1; border-radius: 10px; }")
            .arg(family::css(colors::dangerRed)));
    heading->addWidget(count);
    heading->addStretch(1);
    list->addLayout(heading);
    FamilyCubit *familyCubit = &_scope.familyCubit();
    // The id and acting member are copied into each lambda, because the state list these cards
    // were built from is replaced on the next change.
    const QString acting = _actingMemberId;
    for (const ZorpContactPermissionEntity &request : pending) {
        auto *card = new ApprovalCard(request);
        const QString id = request.id;
        connect(card, &ApprovalCard::approveRequested, this,
                [familyCubit, id, acting] { familyCubit->approveContact(id, acting); });
        connect(card, &ApprovalCard::rejectRequested, this,
                [familyCubit, id, acting] { familyCubit->rejectContact(id, acting); });
        list->addWidget(card);
    }
    list->addSpacing(4);
}

// The heading is always shown. With no plan, or a plan with no members, a single placeholder card
// takes the place of the tiles.
void FamilyHubView::addMembers(QVBoxLayout *list)
{
    QLabel *heading = family::label(QStringLiteral("Membros Vinculados"), 17, QFont::Bold, colors::white);
    heading->setObjectName(QStringLiteral("membersHeading"));
    list->addWidget(heading);
    const FamilyState &state = _scope.familyCubit().state();
    if (!state.plan || state.plan->members.isEmpty()) {
        QFrame *empty = family::card("membersEmpty", colors::panel, colors::border, 16, 1);
        auto *row = new QHBoxLayout(empty);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(14);
        auto *icon = new QLabel;
        // The icon is rendered at the widget's device pixel ratio so it stays sharp on
        // high-density screens.
        icon->setPixmap(FamilyIcons::people(colors::mutedText).pixmap(QSize(34, 34), devicePixelRatioF()));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->addWidget(
            family::label(QStringLiteral("Nenhum membro vinculado ainda"), 15, QFont::Bold, colors::white));
        texts->addWidget(
            family::label(QStringLiteral("Adicione membros da família usando o botão \"+\" acima."), 13,
                          QFont::Normal, colors::mutedText, true));
        row->addLayout(texts, 1);
        list->addWidget(empty);
        return;
    }
    FamilyCubit *familyCubit = &_scope.familyCubit();
    for (const ZorpFamilyMemberEntity &member : state.plan->members) {
        auto *tile = new FamilyMemberTile(member);
        const QString id = member.id;
        // Removal goes by member id alone; the tile is dropped by the rebuild that the cubit's
        // changed signal triggers.
        connect(tile, &FamilyMemberTile::removeRequested, this,
                [familyCubit, id] { familyCubit->removeMember(id); });
        connect(tile, &FamilyMemberTile::privacyRequested, this,
                [this, familyCubit, member] { MemberPrivacySheet::show(this, *familyCubit, member); });
        list->addWidget(tile);
    }
}

// Paints the page colour across the whole widget; the transparent scroll area and content let it
// show through.
void FamilyHubView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::page);
}

} // namespace vesk
