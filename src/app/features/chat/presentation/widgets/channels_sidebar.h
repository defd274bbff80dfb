#pragma once

#include "features/chat/domain/channel_type.h"
#include "features/chat/presentation/cubit/chat_state.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

class QMenu;

namespace vesk {

class AppScope;
class SidebarHeader;
class SidebarListView;
class SidebarModel;

// The column beside the workspace rail: the workspace header and one list of the contacts, contact
// requests, voice rooms, boards, channels and direct messages of the selected workspace. It follows the
// chat state and updates the rows that changed in place.
class ChannelsSidebar : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelsSidebar(AppScope &scope, QWidget *parent = nullptr);

    SidebarHeader *header() const { return _header; }
    SidebarListView *list() const { return _list; }
    SidebarModel *model() const { return _model; }
    // The last menu a row opened (rooms and contacts), while open.
    QMenu *openMenu() const;

    // Rebuilds the rows from the current states.
    void refresh();

Q_SIGNALS:
    // The "+" of the contacts section.
    void addContactRequested();
    // The "+" of the voice rooms or channels section.
    void createChannelRequested(ChannelType type, bool personal);
    // A channel or board asked for its details (right click).
    void channelDetailsRequested(const QString &channelId);

private:
    // What the rows are made from, but the selection: while it stays, a new selection only marks
    // rows and a change elsewhere in the chat state costs nothing.
    struct Inputs
    {
        QList<WorkspaceEntity> workspaces;
        QString selectedWorkspaceId;
        QList<ChannelEntity> channels;
        QList<WorkspaceMemberEntity> members;
        QList<QJsonObject> pendingContactRequests;
        QList<QJsonObject> pendingSentContactRequests;
        std::optional<QString> activeHuddleChannelId;
        QString sessionEmail;
        QString sessionUserId;
        QString chatIdentity;
        bool operator==(const Inputs &) const = default;
    };

    // The direct-message id of `email`, computed once per workspace scope and chat identity.
    QString directMessageId(const QString &email);
    void onTapped(int row, int part);
    void onContextRequested(int row, const QPoint &globalPos);
    void placeWaveIndicator();

    AppScope &_scope;
    SidebarHeader *_header;
    SidebarListView *_list;
    SidebarModel *_model;
    // The row whose index widget holds the active room's wave indicator; a reset of the rows clears it.
    QPersistentModelIndex _waveRow;
    QPointer<QMenu> _menu;
    std::optional<Inputs> _inputs;
    QString _selectedChannelId;
    // Keyed by e-mail, valid for `_directIdsOwner` (workspace scope and chat identity).
    QHash<QString, QString> _directIds;
    QString _directIdsOwner;
};

} // namespace vesk
