/*
 * Builds the child or teen mode screen. The constructor builds the top bar and a scroll area, then
 * runs rebuild once and again on every change of the family holder. rebuild picks the current
 * child, updates the bar's tag and replaces the scroll content with new cards: identity, the
 * parents' choices, that child's waiting friend requests, and the managers and approved friends as
 * contacts. The QR buttons in the bar and in the identity card share openQr and openScan. Both
 * pass the child current at click time to the QR modals, and "Sair" asks for confirmation before
 * it switches the family holder to standard mode.
 */
#include "zorp_junior_view.h"

#include "app_scope.h"
#include "core/platform/platform_haptics_service.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/widgets/eliding_label.h"
#include "features/family/presentation/widgets/family_confirm_dialog.h"
#include "features/family/presentation/widgets/family_icons.h"
#include "features/family/presentation/widgets/family_style.h"
#include "features/family/presentation/widgets/member_avatar_badge.h"
#include "features/family/presentation/widgets/zorp_qr_scan_modal.h"
#include "features/family/presentation/widgets/zorp_qr_view_modal.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

ZorpJuniorView::ZorpJuniorView(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("zorpJuniorView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // buildTopBar must run before rebuild, which writes to the _tag label created there.
    column->addWidget(buildTopBar());
    _scroll->setObjectName(QStringLiteral("juniorList"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // Makes the scroll area and the widget two levels inside it transparent, so the page colour
    // painted by paintEvent shows behind the cards.
    _scroll->setStyleSheet(QStringLiteral("QScrollArea#juniorList, QScrollArea#juniorList > QWidget > QWidget"
                                          " { background: transparent; }"));
    column->addWidget(_scroll, 1);
    // Any change to the family state rebuilds the whole list and does not patch single cards.
    connect(&_scope.familyCubit(), &FamilyCubit::changed, this, &ZorpJuniorView::rebuild);
    rebuild();
}

// A fixed member with made-up values, used by currentChild when the state has neither children nor
// plan members.
ZorpFamilyMemberEntity ZorpJuniorView::defaultChild()
{
    ZorpFamilyMemberEntity member;
    member.id = QStringLiteral("mem_child_default");
    member.name = QStringLiteral("Jovem Vesk");
    member.avatar = QStringLiteral("\U0001F467");
    member.role = ZorpAccountRoleEnum::dependentChild;
    member.mode = ZorpAccountModeEnum::child;
    member.isOnline = false;
    member.zorpTag = QStringLiteral("@jovem_vesk");
    // Takes the dependent child role's default privacy settings, so they match the role set above.
    member.privacySettings
        = ZorpMemberPrivacySettingsEntity::defaultForRole(ZorpAccountRoleEnum::dependentChild);
    return member;
}

ZorpFamilyMemberEntity ZorpJuniorView::currentChild(const FamilyState &state)
{
    const QList<ZorpFamilyMemberEntity> children = state.childrenAndTeens();
    if (!children.isEmpty())
        return children.first();
    // plan is optional. A plan with no members falls through to the built-in child just as a
    // missing plan does.
    if (state.plan && !state.plan->members.isEmpty())
        return state.plan->members.last();
    return defaultChild();
}

QString ZorpJuniorView::stageLine(ZorpDoubleHandshakeStageEnum stage)
{
    // Only the second stage comes after the parents' approval; at every other stage of a pending
    // request the decision on this device is still to come.
    if (stage == ZorpDoubleHandshakeStageEnum::waitingTargetParent)
        return QStringLiteral("Seus pais autorizaram; a família do amigo não recebe o pedido nesta versão");
    return QStringLiteral("Aguardando seus pais aprovarem");
}

QWidget *ZorpJuniorView::buildTopBar()
{
    // topBar returns the bar widget and its row layout; the badge, titles and buttons are added to
    // the row in order.
    const auto [bar, row] = family::topBar("juniorTopBar", 70, 16, 8, 12, 8);
    row->addWidget(family::emojiBadge(QStringLiteral("\U0001F6E1\uFE0F"), 22, 44, colors::page, 12));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = family::barTitle(QStringLiteral("Vesk Jovem"), "juniorTitle", 20);
    titles->addWidget(title);
    auto *subtitle = new QHBoxLayout;
    subtitle->setSpacing(6);
    QLabel *active = family::label(QStringLiteral("Modo Jovem ativo"), 13, QFont::DemiBold, colors::skyBlue);
    // Whole on one line: the tag beside it is elided first.
    active->setWordWrap(false);
    subtitle->addWidget(active);
    // The tag gets the row's stretch, so it takes the width left over and is elided before the
    // label beside it; its text is set in rebuild.
    _tag = new ElidingLabel;
    _tag->setObjectName(QStringLiteral("juniorBarTag"));
    _tag->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
    QPalette tagPalette = _tag->palette();
    tagPalette.setColor(QPalette::WindowText, colors::emerald);
    _tag->setPalette(tagPalette);
    subtitle->addWidget(_tag, 1);
    titles->addLayout(subtitle);
    row->addLayout(titles, 1);
    // These bar buttons do the same as the two buttons in the identity card and are wired to the
    // same slots.
    _qr = family::iconButton(FamilyIcons::qrCode(colors::white), QStringLiteral("Meu QR Code de Amizade"));
    _qr->setObjectName(QStringLiteral("juniorQrButton"));
    _scan = family::iconButton(FamilyIcons::qrScanner(colors::white), QStringLiteral("Escanear QR de Amigo"));
    _scan->setObjectName(QStringLiteral("juniorScanButton"));
    _exit = family::textButton(QStringLiteral("Sair"), QIcon(), colors::accent, 15);
    _exit->setObjectName(QStringLiteral("juniorExitButton"));
    row->addWidget(_qr);
    row->addWidget(_scan);
    row->addWidget(_exit);
    connect(_qr, &QToolButton::clicked, this, &ZorpJuniorView::openQr);
    connect(_scan, &QToolButton::clicked, this, &ZorpJuniorView::openScan);
    connect(_exit, &QPushButton::clicked, this, &ZorpJuniorView::confirmExit);
    return bar;
}

void ZorpJuniorView::rebuild()
{
    const FamilyState &state = _scope.familyCubit().state();
    const ZorpFamilyMemberEntity child = currentChild(state);
    // The bar sits outside the scroll content, so its tag is refreshed here and not rebuilt.
    _tag->setFullText(QStringLiteral("• ") + child.effectiveZorpTag());

    // Saves the scroll position before the content is swapped and restores it afterwards, so a
    // rebuild does not jump back to the top.
    const int scrolled = _scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("juniorContent"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(20, 20, 20, 24);
    list->setSpacing(12);
    list->addWidget(identityCard(child));
    list->addWidget(parentsChoicesCard());

    // Keeps only the pending requests whose dependentMemberId matches the current child's id;
    // requests for other dependents are not shown.
    QList<ZorpContactPermissionEntity> waiting;
    for (const ZorpContactPermissionEntity &request : state.pendingPermissions) {
        if (request.dependentMemberId == child.id)
            waiting.append(request);
    }
    // The heading and its cards appear only when at least one request waits for this child.
    if (!waiting.isEmpty()) {
        list->addSpacing(8);
        QLabel *heading = family::label(QStringLiteral("Aguardando Autorização dos Pais"), 16, QFont::Bold,
                                        colors::amber);
        heading->setObjectName(QStringLiteral("juniorWaitingHeading"));
        list->addWidget(heading);
        for (const ZorpContactPermissionEntity &request : waiting) {
            QFrame *card = family::card("juniorWaitingCard", colors::panel, colors::amber, 16, 1);
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(14, 12, 14, 12);
            row->setSpacing(12);
            auto *icon = new QLabel;
            icon->setPixmap(FamilyIcons::hourglass(colors::amber).pixmap(QSize(26, 26), devicePixelRatioF()));
            row->addWidget(icon);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            // The contact name goes through tulvane::isolatedName, as every person's name on this
            // screen does, and is elided when it is too long for the card.
            auto *name = new ElidingLabel(tulvane::isolatedName(request.contactName));
            name->setObjectName(QStringLiteral("waitingName"));
            name->setFont(tulvane::TulvaneFonts::font(15, QFont::Bold));
            QPalette namePalette = name->palette();
            namePalette.setColor(QPalette::WindowText, colors::white);
            name->setPalette(namePalette);
            texts->addWidget(name);
            // The tag line is added only when the request carries a tag.
            if (request.contactZorpTag)
                texts->addWidget(family::label(*request.contactZorpTag, 13, QFont::Medium, colors::skyBlue));
            // The status text comes from stageLine, which sets apart only the waitingTargetParent
            // stage.
            QLabel *stage = family::label(stageLine(request.handshakeStage), 13, QFont::Normal,
                                          colors::mutedText, true);
            stage->setObjectName(QStringLiteral("waitingStage"));
            texts->addWidget(stage);
            row->addLayout(texts, 1);
            list->addWidget(card);
        }
    }

    list->addSpacing(8);
    QLabel *contactsHeading
        = family::label(QStringLiteral("Seus Contatos Liberados"), 16, QFont::Bold, colors::white);
    contactsHeading->setObjectName(QStringLiteral("juniorContactsHeading"));
    list->addWidget(contactsHeading);
    // Managers are listed first with a fixed subtitle. Approved friends follow with a backpack
    // emoji, and their tag as the subtitle or "Amigo Aprovado" when they have none.
    for (const ZorpFamilyMemberEntity &manager : state.managers())
        list->addWidget(contactCard(manager.avatar, colors::page, tulvane::isolatedName(manager.name),
                                    QStringLiteral("Responsável Autorizado"), colors::emerald));
    for (const ZorpContactPermissionEntity &friendship : state.approvedPermissions())
        list->addWidget(contactCard(
            QStringLiteral("\U0001F392"), colors::familyBlue, tulvane::isolatedName(friendship.contactName),
            friendship.contactZorpTag.value_or(QStringLiteral("Amigo Aprovado")), colors::skyBlue));
    // The closing stretch keeps the cards at the top when they do not fill the area.
    list->addStretch(1);
    // takeWidget hands back the old content, and deleting it frees the old cards along with the
    // connections their buttons held to this view.
    delete _scroll->takeWidget();
    _scroll->setWidget(content);
    _scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *ZorpJuniorView::identityCard(const ZorpFamilyMemberEntity &child)
{
    // Shows the child's avatar and full tag, with buttons for the child's own QR code and for
    // scanning a friend's.
    QFrame *card = family::card("juniorIdentityCard", colors::panel, colors::border, 20, 1);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    MemberAvatarBadge::Look look;
    look.side = 46;
    look.emojiPx = 24;
    look.fill = colors::familyBlue;
    // The avatar badge is 46 px wide with a 24 px emoji in the family blue fill.
    row->addWidget(new MemberAvatarBadge(child.avatar, look));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(family::label(QStringLiteral("Sua Vesk Tag"), 13, QFont::Medium, colors::mutedText));
    // Shows the same tag as the bar, without the bullet, and elides it when it is too wide.
    auto *tag = new ElidingLabel(child.effectiveZorpTag());
    tag->setObjectName(QStringLiteral("juniorIdentityTag"));
    tag->setFont(tulvane::TulvaneFonts::font(18, QFont::Bold));
    QPalette palette = tag->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    tag->setPalette(palette);
    texts->addWidget(tag);
    row->addLayout(texts, 1);
    column->addLayout(row);
    column->addWidget(family::label(
        QStringLiteral("Adicione amigos da escola ou do condomínio pelo QR Code ou pela Vesk Tag."), 14,
        QFont::Normal, colors::nearWhite, true));
    // One above the other: side by side they make the card wider than a small window.
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    QPushButton *qr = family::filledButton(QStringLiteral("Meu QR Code"), FamilyIcons::qrCode(colors::white),
                                           colors::familyBlue, colors::white);
    qr->setObjectName(QStringLiteral("juniorMyQrButton"));
    QPushButton *scan = family::filledButton(
        QStringLiteral("Ler QR Amigo"), FamilyIcons::camera(colors::page), colors::familyGreen, colors::page);
    scan->setObjectName(QStringLiteral("juniorReadQrButton"));
    buttons->addWidget(qr);
    buttons->addWidget(scan);
    column->addLayout(buttons);
    // These go to the same slots as the bar's QR and scan buttons.
    connect(qr, &QPushButton::clicked, this, &ZorpJuniorView::openQr);
    connect(scan, &QPushButton::clicked, this, &ZorpJuniorView::openScan);
    return card;
}

QWidget *ZorpJuniorView::parentsChoicesCard()
{
    // Static text with no state: it is built the same way on every rebuild.
    QFrame *card = family::card("juniorProtectionCard", colors::successSurface, colors::emerald, 18, 1);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(FamilyIcons::shield(colors::successText).pixmap(QSize(30, 30), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The parents' choices are stored, not enforced: the card says no more than that.
    texts->addWidget(family::label(QStringLiteral("Escolhas dos seus pais"), 16, QFont::Bold, colors::white));
    texts->addWidget(
        family::label(QStringLiteral("Os contatos e as regras que seus pais escolheram ficam guardados neste "
                                     "aparelho. Nesta versão eles não limitam quem pode conversar com você."),
                      14, QFont::Normal, colors::successText, true));
    row->addLayout(texts, 1);
    return card;
}

// One row for both managers and friends: an avatar badge filled with `circle`, the name, one line
// of text in `lineColour`, and chat and call buttons.
QWidget *ZorpJuniorView::contactCard(const QString &emoji, const QColor &circle, const QString &name,
                                     const QString &line, const QColor &lineColour)
{
    QFrame *card = family::card("juniorContactCard", colors::panel, colors::border, 16, 1);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(12);
    MemberAvatarBadge::Look look;
    look.side = 48;
    look.emojiPx = 24;
    look.fill = circle;
    row->addWidget(new MemberAvatarBadge(emoji, look));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ElidingLabel(name);
    title->setObjectName(QStringLiteral("contactName"));
    title->setFont(tulvane::TulvaneFonts::font(15, QFont::Bold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    title->setPalette(palette);
    texts->addWidget(title);
    // Wrapped in a small window rather than widening the card past it.
    QLabel *sub = family::label(line, 13, QFont::Medium, lineColour, true);
    sub->setObjectName(QStringLiteral("contactLine"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // Chat and call only give haptic feedback, a selection click and a light impact; the tooltips,
    // which include the name, say they are not yet available.
    QToolButton *chat = family::iconButton(FamilyIcons::chat(colors::accent),
                                           QStringLiteral("Conversa com ") + name
                                               + QStringLiteral(": ainda não disponível neste modo"));
    QToolButton *call = family::iconButton(FamilyIcons::phone(colors::emerald),
                                           QStringLiteral("Ligação para ") + name
                                               + QStringLiteral(": ainda não disponível neste modo"));
    connect(chat, &QToolButton::clicked, this, [] { PlatformHapticsService::instance().selectionClick(); });
    connect(call, &QToolButton::clicked, this, [] { PlatformHapticsService::instance().lightImpact(); });
    row->addWidget(chat);
    row->addWidget(call);
    return card;
}

void ZorpJuniorView::openQr()
{
    // Reads the state at click time, so the modal gets the child current now and not the one from
    // the last rebuild.
    ZorpQrViewModal::show(this, currentChild(_scope.familyCubit().state()));
}

void ZorpJuniorView::openScan()
{
    // The scan modal also gets the family holder itself, along with the current child.
    ZorpQrScanModal::show(this, _scope.familyCubit(), currentChild(_scope.familyCubit().state()));
}

void ZorpJuniorView::confirmExit()
{
    // The confirm callback captures only the family holder, not the view, and on "Confirmar"
    // switches it to standard mode.
    FamilyCubit *family = &_scope.familyCubit();
    showFamilyConfirm(this, QStringLiteral("Retornar ao Modo Padrão"),
                      QStringLiteral("Deseja alternar a exibição para o modo padrão?"),
                      QStringLiteral("Cancelar"), QStringLiteral("Confirmar"),
                      [family] { family->switchMode(ZorpAccountModeEnum::standard); });
}

void ZorpJuniorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Paints the page colour across the whole view; the transparent scroll area lets it show
    // through.
    painter.fillRect(rect(), colors::page);
}

} // namespace vesk
