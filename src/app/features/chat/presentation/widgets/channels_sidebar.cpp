/*
 * Fills the sidebar list from the chat and auth cubits. refresh gathers the inputs that shape the
 * rows, rebuilds them through buildSidebarRows only when those inputs change, and otherwise only
 * moves the selection. Direct-message channel ids are cached per email for one workspace scope and
 * chat identity. Taps and context requests map a row and the part hit to cubit calls, signals or
 * menus. The active voice room's row gets a wave indicator as its index widget.
 */
#include "channels_sidebar.h"

#include "app_scope.h"
#include "contact_details_menu.h"
#include "core/services/media_image_cache.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "sidebar_delegate.h"
#include "sidebar_header.h"
#include "sidebar_list_view.h"
#include "sidebar_model.h"
#include "sidebar_rows.h"
#include "tulvane/audio_wave_indicator.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// The header's workspace: the selected one, else the first, else a default corporate one.
WorkspaceEntity headerWorkspace(const ChatState &state)
{
    // Matches by id. The fallback is built here and is not part of the state.
    for (const WorkspaceEntity &workspace : state.workspaces) {
        if (workspace.id == state.selectedWorkspaceId)
            return workspace;
    }
    if (!state.workspaces.isEmpty())
        return state.workspaces.first();
    return WorkspaceEntity {QStringLiteral("default"),
                            QStringLiteral("Workspace"),
                            QStringLiteral("🏢"),
                            false,
                            false,
                            std::nullopt,
                            std::nullopt};
}

} // namespace

ChannelsSidebar::ChannelsSidebar(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _header(new SidebarHeader(this))
    , _list(new SidebarListView(this))
    , _model(new SidebarModel(this))
{
    setObjectName(QStringLiteral("channelsSidebar"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors::page);
    palette.setColor(QPalette::Base, colors::page);
    setPalette(palette);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(_header);
    column->addWidget(_list, 1);
    _list->setModel(_model);
    _list->setItemDelegate(new SidebarDelegate(&scope.mediaImageCache(), _list));
    _list->setObjectName(QStringLiteral("sidebarList"));
    _list->setAccessibleName(QStringLiteral("Conversas"));

    // Clicking the header opens the self vault.
    connect(_header, &QAbstractButton::clicked, this, [this] { _scope.chatCubit().openSelfVault(); });
    connect(_list, &SidebarListView::tapped, this,
            [this](int row, SidebarHit part) { onTapped(row, int(part)); });
    connect(_list, &SidebarListView::contextRequested, this, &ChannelsSidebar::onContextRequested);
    connect(&_scope.chatCubit(), &CubitBase::changed, this, &ChannelsSidebar::refresh);
    connect(&_scope.authCubit(), &CubitBase::changed, this, &ChannelsSidebar::refresh);
    // Photos that arrive repaint the rows that show them.
    connect(&_scope.mediaImageCache(), &MediaImageCache::imageReady, _list->viewport(),
            qOverload<>(&QWidget::update));
    refresh();
}

QMenu *ChannelsSidebar::openMenu() const
{
    return _menu;
}

void ChannelsSidebar::refresh()
{
    const ChatState &state = _scope.chatCubit().state();
    const std::optional<UserSessionEntity> &session = _scope.authCubit().state().session;
    SidebarViewer viewer;
    if (session) {
        viewer.sessionEmail = session->email;
        viewer.sessionUserId = session->id;
    }
    // Empty when the server client has no user id.
    viewer.chatIdentity = _scope.serverClient().userId().value_or(QString());
    // Every value that shapes the rows. The selected channel is kept apart, so selecting only
    // moves the highlight.
    Inputs inputs {state.workspaces,
                   state.selectedWorkspaceId,
                   state.currentWorkspaceChannels(),
                   state.members,
                   state.pendingContactRequests,
                   state.pendingSentContactRequests,
                   state.activeHuddleChannelId,
                   viewer.sessionEmail,
                   viewer.sessionUserId,
                   viewer.chatIdentity};
    // With the same inputs the rows stay, and only a changed selection reaches the model.
    if (_inputs == inputs) {
        if (_selectedChannelId != state.selectedChannelId) {
            _selectedChannelId = state.selectedChannelId;
            _model->setSelectedConversation(_selectedChannelId);
        }
        return;
    }
    _inputs = std::move(inputs);
    _selectedChannelId = state.selectedChannelId;
    // The cache is keyed to the workspace scope and chat identity, joined by a newline. A change
    // of either clears it, so ids worked out for another scope or identity are not reused.
    const QString directIdsOwner = state.workspaceScope() + QLatin1Char('\n') + viewer.chatIdentity;
    if (directIdsOwner != _directIdsOwner) {
        _directIds.clear();
        _directIdsOwner = directIdsOwner;
    }
    _header->setWorkspace(headerWorkspace(state));
    // Rows ask for direct-message ids through the cache.
    viewer.directMessageId = [this](const QString &email) { return directMessageId(email); };
    _model->setRows(buildSidebarRows(state, viewer));
    // Runs after setRows, because the active room's row may have moved.
    placeWaveIndicator();
}

QString ChannelsSidebar::directMessageId(const QString &email)
{
    // Each email reaches the cubit once per cache owner. An empty id returned by the cubit is
    // cached too.
    const auto known = _directIds.constFind(email);
    if (known != _directIds.cend())
        return *known;
    const QString id = _scope.chatCubit().getDirectMessageChannelId(email);
    _directIds.insert(email, id);
    return id;
}

void ChannelsSidebar::placeWaveIndicator()
{
    QModelIndex active;
    // There is no break, so with more than one active room row the last one wins.
    for (int i = 0; i < _model->rowCount(); ++i) {
        const SidebarRow *row = _model->rowAt(i);
        if (row->kind == SidebarRowKind::Room && row->active)
            active = _model->index(i);
    }
    // The view owns the holder: it is taken off through the view, which forgets it before deleting
    // it (a holder deleted behind the view's back is later shown from freed memory). A reset of the
    // rows drops every holder in the view and clears `_waveRow`.
    if (_waveRow.isValid() && _waveRow != active)
        _list->setIndexWidget(_waveRow, nullptr);
    _waveRow = active;
    // Nothing is added when no room is active or the row already has a widget.
    if (!active.isValid() || _list->indexWidget(active))
        return;
    // The indicator lives at the row's right end as the row's index widget.
    auto *holder = new QWidget;
    // Clicks pass through to the row beneath.
    holder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(holder);
    // The stretch pushes the wave to the right, and the margins keep it 11 px from the top and 12
    // px from the right.
    layout->setContentsMargins(0, 11, 12, 0);
    layout->addStretch(1);
    auto *wave = new tulvane::AudioWaveIndicator(3, colors::accent, 16, holder);
    wave->setObjectName(QStringLiteral("activeRoomWave"));
    layout->addWidget(wave, 0, Qt::AlignTop);
    _list->setIndexWidget(active, holder);
}

void ChannelsSidebar::onTapped(int rowIndex, int partValue)
{
    const SidebarRow *row = _model->rowAt(rowIndex);
    if (!row)
        return;
    // The row may be replaced by what the action emits: act on a copy.
    const SidebarRow tapped = *row;
    const auto part = SidebarHit(partValue);
    ChatCubit &chat = _scope.chatCubit();
    switch (tapped.kind) {
    case SidebarRowKind::Header:
        // Header rows act only on their add button. The flag passed tells whether the current
        // workspace is personal.
        if (part != SidebarHit::Add)
            return;
        if (tapped.addAction == SidebarAddAction::AddContact)
            Q_EMIT addContactRequested();
        else if (tapped.addAction == SidebarAddAction::CreateRoom)
            Q_EMIT createChannelRequested(ChannelType::voiceHuddle,
                                          chat.state().isCurrentWorkspacePersonal());
        else if (tapped.addAction == SidebarAddAction::CreateChannel)
            Q_EMIT createChannelRequested(ChannelType::text, chat.state().isCurrentWorkspacePersonal());
        return;
    case SidebarRowKind::Member:
        // The vault part opens the self vault, and any other part of a member row opens the direct
        // message. Both close the drawer.
        if (part == SidebarHit::Vault)
            chat.openSelfVault();
        else
            chat.openDirectMessage(tapped.member);
        closeDrawerIfOpen(this);
        return;
    case SidebarRowKind::ContactRequest:
        // Other parts of a request row do nothing.
        if (part == SidebarHit::Accept)
            chat.acceptContactRequest(tapped.request);
        else if (part == SidebarHit::Reject)
            chat.rejectContactRequest(tapped.request);
        return;
    case SidebarRowKind::SentRequest:
        if (part == SidebarHit::Cancel)
            chat.cancelSentContactRequest(tapped.request.value(QLatin1String("email")).toString());
        return;
    case SidebarRowKind::Room:
        // Tapping a room toggles its huddle instead of selecting the channel.
        chat.toggleHuddle(tapped.channel.id);
        return;
    case SidebarRowKind::Board:
    case SidebarRowKind::Channel:
    case SidebarRowKind::DirectMessage:
        chat.selectChannel(tapped.channel.id);
        closeDrawerIfOpen(this);
        return;
    case SidebarRowKind::Hint:
    case SidebarRowKind::OfflineDivider:
        return;
    }
}

void ChannelsSidebar::onContextRequested(int rowIndex, const QPoint &globalPos)
{
    const SidebarRow *row = _model->rowAt(rowIndex);
    if (!row)
        return;
    const SidebarRow pressed = *row;
    switch (pressed.kind) {
    case SidebarRowKind::Member:
        // Keeps the menu so openMenu can return it.
        _menu = showContactDetailsMenu(this, _scope, pressed.member, globalPos);
        return;
    case SidebarRowKind::Room: {
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("roomMenu"));
        // Deleted when closed, so each request builds a fresh menu.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction *remove = menu->addAction(QStringLiteral("🗑  Excluir sala"));
        remove->setObjectName(QStringLiteral("deleteRoom"));
        const QString me = _scope.serverClient().userId().value_or(QString());
        // Deleting is enabled in a personal workspace, or when the room's creator is the signed-in
        // chat identity. That identity must be non-empty, so an empty id never matches.
        remove->setEnabled(
            _scope.chatCubit().state().isCurrentWorkspacePersonal()
            || (pressed.channel.creatorId && !me.isEmpty() && *pressed.channel.creatorId == me));
        // The id is captured by value, since the row may be replaced before the action fires.
        const QString roomId = pressed.channel.id;
        ChatCubit *chat = &_scope.chatCubit();
        connect(remove, &QAction::triggered, chat, [chat, roomId] { chat->deleteChannel(roomId); });
        _menu = menu;
        tulvane::popupInsideWindow(menu, globalPos, this);
        return;
    }
    case SidebarRowKind::Board:
    case SidebarRowKind::Channel:
        // Boards and channels emit a request for their details.
        Q_EMIT channelDetailsRequested(pressed.channel.id);
        return;
    // Other row kinds have no context menu.
    default:
        return;
    }
}

} // namespace vesk
