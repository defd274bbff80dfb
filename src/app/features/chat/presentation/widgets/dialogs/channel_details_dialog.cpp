/*
 * Builds a three-tab details dialog for one channel (members, pending invites, settings) and
 * redraws it from the chat holder's state on every change. liveChannel looks the channel up by the
 * id it opened with and falls back to the opening snapshot, so each action reads current ids and
 * rules. followState refreshes the header, both lists, the tab counts and the settings page's
 * permissions. Row actions, invite cancelling, removal, leaving and deleting are all sent to the
 * chat holder. Removal, leaving and deleting first pass through a ConfirmationDialog, whose
 * callback checks through a QPointer that this dialog still exists. closeDialog also closes any
 * add-member sheet opened from here.
 */
#include "features/chat/presentation/widgets/dialogs/channel_details_dialog.h"

#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/dialogs/add_member_sheet.h"
#include "features/chat/presentation/widgets/dialogs/channel_settings_page.h"
#include "features/chat/presentation/widgets/dialogs/confirmation_dialog.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/dialogs/group_member_delegate.h"
#include "features/chat/presentation/widgets/dialogs/group_member_list_view.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace tc = tulvane::colors;

namespace {

constexpr int kMaxHeight = 620;
constexpr int kNameWidth = 330;
constexpr int kTopicWidth = 420;
// Item roles written by fillLists and read back by the row menu and cancelInvite. The target is a
// user id, or an e-mail for address-only invitees.
constexpr int kTargetRole = Qt::UserRole + 20;
constexpr int kIsAdminRole = Qt::UserRole + 21;

// The member's user id, or the e-mail of an invitee the server knows only by address.
QString targetOf(const GroupMemberEntity &member)
{
    return member.userId.isEmpty() ? member.email : member.userId;
}

bool isSelf(const GroupMemberEntity &member, const QString &userId)
{
    return !userId.isEmpty() && (member.userId == userId || member.email.toLower() == userId.toLower());
}

QString badgeStyle(const QColor &colour)
{
    QColor fill = colour;
    // The fill is the same colour at 18% opacity, so the text sits in full colour on a faint tint
    // of it.
    fill.setAlphaF(0.18f);
    return QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: 6px; padding: 2px 8px; }")
        .arg(dialogs::cssColour(colour), dialogs::cssColour(fill));
}

QString detailsTabStyle()
{
    return QStringLiteral("QTabBar { background: transparent; }"
                          " QTabBar::tab { color: %1; background: transparent; padding: 10px 14px;"
                          " border: none; border-bottom: 2px solid transparent; }"
                          " QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }"
                          " QTabBar::tab:hover { color: %3; }"
                          " QTabBar:focus { outline: none; }")
        .arg(dialogs::cssColour(tc::mutedText), dialogs::cssColour(tc::accent),
             dialogs::cssColour(tc::nearWhite));
}

} // namespace

tulvane::TulvaneModalLayer *showChannelDetailsModal(QWidget *from, ChatCubit &chat,
                                                    const ChannelEntity &channel)
{
    auto *dialog = new ChannelDetailsDialog(chat, channel);
    tulvane::TulvaneLayerOptions options;
    // Opens with keyboard focus on the tab bar.
    options.initialFocus = dialog->tabs();
    return tulvane::TulvaneOverlay::of(from).showDialog(dialog, options);
}

ChannelDetailsDialog::ChannelDetailsDialog(ChatCubit &chat, ChannelEntity channel, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _opening(std::move(channel))
    , _tabs(new QTabBar)
    , _pages(new QStackedWidget)
    , _memberModel(new QStandardItemModel(this))
    , _inviteModel(new QStandardItemModel(this))
    , _settings(nullptr)
{
    setObjectName(QStringLiteral("channelDetailsDialog"));
    setFixedWidth(520);
    setMaximumHeight(kMaxHeight);
    // The name, topic and switches start from the channel as it is now and then keep the user's edits.
    const ChannelEntity live = liveChannel();
    // The settings page is built before the layout so it can be added as the third page. Its field
    // values are taken from the live channel only once, here.
    _settings = new ChannelSettingsPage(live.name, live.topic.value_or(QString()), live.privacySettings,
                                        kindWord());
    _settings->setObjectName(QStringLiteral("settingsPage"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 18, 0, 8);
    layout->setSpacing(10);
    layout->addWidget(buildHeader());
    _tabs->setObjectName(QStringLiteral("detailsTabs"));
    _tabs->setFocusPolicy(Qt::StrongFocus);
    _tabs->setDrawBase(false);
    _tabs->setExpanding(false);
    _tabs->setStyleSheet(detailsTabStyle());
    _tabs->setFont(tulvane::TulvaneFonts::font(14, QFont::DemiBold));
    // Tabs 0 and 1 stay blank until fillLists writes their texts with counts.
    _tabs->addTab(QString());
    _tabs->addTab(QString());
    // A lone "&" would mark a shortcut.
    _tabs->addTab(QStringLiteral("Privacidade && Opções"));
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(16, 0, 16, 0);
    tabRow->addWidget(_tabs);
    tabRow->addStretch();
    layout->addLayout(tabRow);
    layout->addWidget(dialogs::divider());
    // Page order must match tab order, because the tab index is passed straight to
    // setCurrentIndex.
    _pages->addWidget(buildMembersPage());
    _pages->addWidget(buildInvitesPage());
    _pages->addWidget(_settings);
    layout->addWidget(_pages, 1);
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);

    connect(_settings, &ChannelSettingsPage::saveRequested, this,
            [this](const QString &name, const QString &topic) {
                // Uses the live id. The snackbar is shown right after the call, without waiting
                // for a result.
                _chat.updateGroupInfo(liveChannel().id, name, topic);
                tulvane::TulvaneOverlay::of(this).showSnackbar(
                    tulvane::TulvaneNotice(QStringLiteral("Informações atualizadas com sucesso!"),
                                           tulvane::TulvaneNotice::Kind::Info, 2000));
            });
    connect(_settings, &ChannelSettingsPage::onlyAdminsCanInviteToggled, this,
            [this](bool on) { sendPrivacy(true, on); });
    connect(_settings, &ChannelSettingsPage::onlyAdminsCanMessageToggled, this,
            [this](bool on) { sendPrivacy(false, on); });
    connect(_settings, &ChannelSettingsPage::leaveRequested, this, &ChannelDetailsDialog::confirmLeave);
    connect(_settings, &ChannelSettingsPage::deleteRequested, this, &ChannelDetailsDialog::confirmDelete);
    connect(&_chat, &ChatCubit::changed, this, &ChannelDetailsDialog::followState);
    // Runs last because it touches the header labels, both lists and the settings page, which all
    // exist only after the build steps above.
    followState();
}

QWidget *ChannelDetailsDialog::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(22, 0, 14, 0);
    row->setSpacing(12);
    _kindIcon = dialogs::plainLabel(QString(), 26);
    row->addWidget(_kindIcon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    _name = dialogs::plainLabel(QString(), 19, QFont::Bold);
    _name->setObjectName(QStringLiteral("channelName"));
    nameRow->addWidget(_name);
    _badge = dialogs::plainLabel(QString(), 11, QFont::Bold);
    _badge->setObjectName(QStringLiteral("privacyBadge"));
    nameRow->addWidget(_badge);
    nameRow->addStretch();
    texts->addLayout(nameRow);
    _topic = dialogs::plainLabel(QString(), 13, QFont::Normal, tc::mutedText);
    _topic->setObjectName(QStringLiteral("channelTopic"));
    texts->addWidget(_topic);
    row->addLayout(texts, 1);
    QToolButton *close = dialogs::closeButton();
    close->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QToolButton::clicked, this, &ChannelDetailsDialog::closeDialog);
    return header;
}

QWidget *ChannelDetailsDialog::buildMembersPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 4);
    layout->setSpacing(8);
    _addMember = dialogs::roleButton(QStringLiteral("Adicionar Contato / Convidar Membro"),
                                     tulvane::TulvaneRole::OutlinedButton);
    _addMember->setObjectName(QStringLiteral("addMemberButton"));
    _addMember->setIcon(dialogs::personAddIcon(tc::accent));
    _addMember->setIconSize(QSize(18, 18));
    layout->addWidget(_addMember);
    _members = new GroupMemberListView;
    _members->setObjectName(QStringLiteral("memberList"));
    _members->setModel(_memberModel);
    layout->addWidget(_members, 1);
    _noMembers
        = dialogs::plainLabel(QStringLiteral("Nenhum membro listado."), 14, QFont::Normal, tc::mutedText);
    _noMembers->setObjectName(QStringLiteral("noMembers"));
    _noMembers->setAlignment(Qt::AlignCenter);
    layout->addWidget(_noMembers, 1);
    connect(_addMember, &QPushButton::clicked, this, &ChannelDetailsDialog::openAddMember);
    connect(_members, &GroupMemberListView::actionRequested, this, &ChannelDetailsDialog::openRowMenu);
    return page;
}

QWidget *ChannelDetailsDialog::buildInvitesPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 8, 12, 4);
    _invites = new GroupMemberListView;
    _invites->setObjectName(QStringLiteral("inviteList"));
    _invites->setModel(_inviteModel);
    layout->addWidget(_invites, 1);
    _noInvites = new QWidget;
    _noInvites->setObjectName(QStringLiteral("noInvites"));
    auto *empty = new QVBoxLayout(_noInvites);
    empty->addStretch();
    QLabel *icon = dialogs::plainLabel(QStringLiteral("✉️"), 32);
    icon->setAlignment(Qt::AlignCenter);
    empty->addWidget(icon);
    QLabel *text
        = dialogs::plainLabel(QStringLiteral("Nenhum convite pendente."), 14, QFont::Normal, tc::mutedText);
    text->setAlignment(Qt::AlignCenter);
    empty->addWidget(text);
    empty->addStretch();
    layout->addWidget(_noInvites, 1);
    connect(_invites, &GroupMemberListView::actionRequested, this,
            [this](const QModelIndex &index) { cancelInvite(index); });
    return page;
}

ChannelEntity ChannelDetailsDialog::liveChannel() const
{
    const ChatState &state = _chat.state();
    // Searches only the selected workspace's channels; a channel in another workspace falls back
    // to the snapshot.
    const QList<ChannelEntity> channels = state.channelsByWorkspace.value(state.selectedWorkspaceId);
    for (const ChannelEntity &channel : channels) {
        if (channel.id == _opening.id)
            return channel;
    }
    return _opening;
}

bool ChannelDetailsDialog::isGroup() const
{
    const ChatState &state = _chat.state();
    bool personal = true;
    for (const WorkspaceEntity &workspace : state.workspaces) {
        if (workspace.id == state.selectedWorkspaceId) {
            personal = workspace.isPersonal;
            break;
        }
    }
    // Counts as a group when the selected workspace is personal, when that workspace is not found
    // (personal starts true), or when the id starts with "grp-". For example, "grp-7" in a
    // non-personal workspace is a group, while "general" there is a channel.
    return personal || _opening.id.startsWith(QLatin1String("grp-"));
}

QString ChannelDetailsDialog::kindWord() const
{
    return isGroup() ? QStringLiteral("Grupo") : QStringLiteral("Canal");
}

QString ChannelDetailsDialog::userId() const
{
    // Empty when the server client has no user id, which makes isSelf and creator checks false.
    return _chat.serverClient().userId().value_or(QString());
}

void ChannelDetailsDialog::followState()
{
    const ChannelEntity live = liveChannel();
    const QString me = userId();
    const bool admin = live.isAdmin(me);
    // Requires a non-empty user id, so an unknown user is never treated as creator.
    const bool creator = !me.isEmpty() && live.creatorId == me;

    _kindIcon->setText(isGroup() ? QStringLiteral("👥") : QStringLiteral("📢"));
    const QString name = tulvane::isolatedName(live.name);
    // Elided to a fixed width; the tooltip keeps the full text.
    _name->setText(_name->fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth));
    _name->setToolTip(name);
    const bool isPrivate = live.privacySettings.isPrivate;
    _badge->setText(isPrivate ? QStringLiteral("Privado") : QStringLiteral("Público"));
    _badge->setStyleSheet(badgeStyle(isPrivate ? tc::amber : tc::accent));
    const QString topic = live.topic.value_or(QString());
    _topic->setText(_topic->fontMetrics().elidedText(topic, Qt::ElideRight, kTopicWidth));
    _topic->setToolTip(topic);
    // An empty topic hides its line entirely.
    _topic->setVisible(!topic.isEmpty());

    fillLists(live, me, admin);
    // Hidden only for non-admins when the channel restricts invites to admins.
    _addMember->setVisible(!live.privacySettings.onlyAdminsCanInvite || admin);
    _settings->follow(admin, admin || creator, kindWord());
}

void ChannelDetailsDialog::fillLists(const ChannelEntity &live, const QString &me, bool isAdmin)
{
    // Rows are remembered before clear(); like the sheet, they are restored by position, not by
    // person.
    const int currentMember = _members->currentIndex().row();
    const int currentInvite = _invites->currentIndex().row();
    _memberModel->clear();
    _inviteModel->clear();
    const QString creatorId = live.creatorId.value_or(QString());
    for (const GroupMemberEntity &member : live.members) {
        auto *item = new QStandardItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(targetOf(member), kTargetRole);
        // Pending members go only to the invite list, with a cancel action for admins; continue
        // skips the member-row setup.
        if (member.status == GroupMemberStatus::pending) {
            item->setText(tulvane::isolatedName(member.email));
            item->setData(true, GroupMemberDelegate::InviteRole);
            item->setData(QStringLiteral("📩"), GroupMemberDelegate::EmojiRole);
            item->setData(isAdmin, GroupMemberDelegate::ActionRole);
            _inviteModel->appendRow(item);
            continue;
        }
        const bool self = isSelf(member, me);
        const bool isCreatorRow = !creatorId.isEmpty() && member.userId == creatorId;
        item->setText(tulvane::isolatedName(member.userName)
                      + (self ? QStringLiteral(" (Você)") : QString()));
        item->setData(member.avatar.isEmpty() ? QStringLiteral("👤") : member.avatar,
                      GroupMemberDelegate::EmojiRole);
        item->setData(member.email, GroupMemberDelegate::EmailRole);
        item->setData(member.isOnline, GroupMemberDelegate::OnlineRole);
        item->setData(isCreatorRow ? QStringLiteral("👑 Criador")
                                   : (member.role == GroupRole::admin ? QStringLiteral("Admin") : QString()),
                      GroupMemberDelegate::BadgeRole);
        // Admins get actions on every row except their own and the creator's, so the creator
        // cannot be demoted or removed from here.
        item->setData(isAdmin && !self && !isCreatorRow, GroupMemberDelegate::ActionRole);
        item->setData(member.role == GroupRole::admin, kIsAdminRole);
        // Plain user name without " (Você)", read back for the menu header and the removal prompt.
        item->setData(member.userName, Qt::AccessibleTextRole);
        _memberModel->appendRow(item);
    }
    if (currentMember >= 0 && currentMember < _memberModel->rowCount())
        _members->setCurrentIndex(_memberModel->index(currentMember, 0));
    if (currentInvite >= 0 && currentInvite < _inviteModel->rowCount())
        _invites->setCurrentIndex(_inviteModel->index(currentInvite, 0));
    _members->setVisible(_memberModel->rowCount() > 0);
    _noMembers->setVisible(_memberModel->rowCount() == 0);
    _invites->setVisible(_inviteModel->rowCount() > 0);
    _noInvites->setVisible(_inviteModel->rowCount() == 0);
    _tabs->setTabText(0, QStringLiteral("Membros (%1)").arg(_memberModel->rowCount()));
    _tabs->setTabText(1, QStringLiteral("Convites (%1)").arg(_inviteModel->rowCount()));
}

void ChannelDetailsDialog::openRowMenu(const QModelIndex &index, const QPoint &globalPos)
{
    // The channel id and target are captured when the menu opens.
    const QString channelId = liveChannel().id;
    const QString target = index.data(kTargetRole).toString();
    const QString name = index.data(Qt::AccessibleTextRole).toString();
    const bool isAdminRow = index.data(kIsAdminRole).toBool();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("memberMenu"));
    // Each popup menu deletes itself once closed, so repeated menus do not pile up under the
    // dialog.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *header = menu->addAction(dialogs::menuText(tulvane::isolatedName(name)));
    header->setEnabled(false);
    menu->addSeparator();
    // An admin row offers demotion, any other row promotion; removal is offered in both cases.
    if (isAdminRow) {
        QAction *demote = menu->addAction(QStringLiteral("Remover Privilégio de Admin"));
        demote->setData(QStringLiteral("demote"));
        connect(demote, &QAction::triggered, this,
                [this, channelId, target] { _chat.updateGroupRole(channelId, target, GroupRole::member); });
    } else {
        QAction *promote = menu->addAction(QStringLiteral("Tornar Administrador"));
        promote->setData(QStringLiteral("promote"));
        connect(promote, &QAction::triggered, this,
                [this, channelId, target] { _chat.updateGroupRole(channelId, target, GroupRole::admin); });
    }
    QAction *remove = menu->addAction(dialogs::glyphIcon(QStringLiteral("✕"), tc::badgeRed),
                                      QStringLiteral("Remover do Grupo"));
    remove->setData(QStringLiteral("remove"));
    connect(remove, &QAction::triggered, this, [this, target, name] { confirmRemoval(target, name); });
    tulvane::popupInsideWindow(menu, globalPos, this);
}

void ChannelDetailsDialog::cancelInvite(const QModelIndex &index)
{
    // Cancels the invite at once, with no confirmation; the target is a user id or an invitee's
    // e-mail.
    _chat.removeGroupMember(liveChannel().id, index.data(kTargetRole).toString());
}

void ChannelDetailsDialog::confirmRemoval(const QString &target, const QString &name)
{
    // The confirmation may run after this dialog has gone, so the callback reaches it only through
    // a QPointer.
    const QPointer<ChannelDetailsDialog> self(this);
    ConfirmationDialog::show(this, QStringLiteral("Remover Membro"),
                             QStringLiteral("Tem certeza que deseja remover ") + tulvane::isolatedName(name)
                                 + QStringLiteral(" deste grupo?"),
                             QStringLiteral("Remover"), [self, target] {
                                 if (self)
                                     self->_chat.removeGroupMember(self->liveChannel().id, target);
                             });
}

void ChannelDetailsDialog::openAddMember()
{
    // No second sheet is opened while _addMemberLayer is set.
    if (_addMemberLayer)
        return;
    QSet<QString> excluded;
    for (const GroupMemberEntity &member : liveChannel().members)
        excluded.insert(member.email.toLower());
    auto *sheet = new AddMemberSheet(_chat, liveChannel().id, excluded, isGroup());
    tulvane::TulvaneLayerOptions options;
    options.initialFocus = sheet->field()->lineEdit();
    _addMemberLayer = tulvane::TulvaneOverlay::of(this).showDialog(sheet, options);
}

void ChannelDetailsDialog::sendPrivacy(bool onlyAdminsCanInvite, bool value)
{
    // The live rules with this one flag changed: another administrator's change to the other flag stays.
    const ChannelEntity live = liveChannel();
    GroupPrivacySettings::Changes change;
    if (onlyAdminsCanInvite)
        change.onlyAdminsCanInvite = value;
    else
        change.onlyAdminsCanMessage = value;
    // copyWith applies only the one field set in change, so the live value of the other flag is
    // kept.
    _chat.updateGroupPrivacy(live.id, live.privacySettings.copyWith(change));
}

void ChannelDetailsDialog::confirmLeave()
{
    const ChannelEntity live = liveChannel();
    const QString kind = kindWord();
    const QPointer<ChannelDetailsDialog> self(this);
    ConfirmationDialog::show(this, QStringLiteral("Sair do ") + kind,
                             QStringLiteral("Tem certeza que deseja sair do ") + kind + QStringLiteral(" \"")
                                 + tulvane::isolatedName(live.name) + QStringLiteral("\"?"),
                             QStringLiteral("Sair"), [self, id = live.id] {
                                 if (!self)
                                     return;
                                 self->_chat.leaveGroup(id);
                                 self->closeDialog();
                             });
}

void ChannelDetailsDialog::confirmDelete()
{
    const ChannelEntity live = liveChannel();
    const QString kind = kindWord();
    const QPointer<ChannelDetailsDialog> self(this);
    ConfirmationDialog::show(this, QStringLiteral("Excluir ") + kind,
                             QStringLiteral("Tem certeza que deseja excluir o ") + kind
                                 + QStringLiteral(" \"") + tulvane::isolatedName(live.name)
                                 + QStringLiteral("\" permanentemente?"),
                             QStringLiteral("Excluir"), [self, id = live.id] {
                                 if (!self)
                                     return;
                                 self->_chat.deleteChannel(id);
                                 self->closeDialog();
                             });
}

void ChannelDetailsDialog::closeDialog()
{
    // The add-member sheet is closed first, so it does not stay open without its details dialog.
    if (_addMemberLayer)
        _addMemberLayer->dismiss();
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss();
}

} // namespace vesk
