/*
 * Keeps the chat state's workspace and channel selection, search box and set of seen welcome cards
 * in step with user actions, each change made by copying the current state with copyWith and
 * handing the copy to the state port's apply. Selections are also written to the preferences store
 * under keys built from a user id, so restoreLastActiveSession can later replay selectWorkspace
 * and selectChannel for a workspace that still exists. Choosing a channel asks the server client
 * for that channel's history with the current workspace scope, and choosing a workspace asks the
 * hooks to reload members. Writes made through the hook's user id are skipped when it yields none,
 * and any failed write is only logged.
 */
#include "chat_workspaces.h"

#include "channel_history_request.h"
#include "chat_state_port.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "features/chat/data/zorp_server_client.h"
#include "millisecond_ids.h"

#include <algorithm>

namespace vesk {

namespace {

const char *const kWorkspacesLog = "ChatCubit";

// Keyed per user and per channel, so one user's seen cards do not mark another's; user "u1" and
// channel "c9" give the prefix followed by "u1_c9".
QString welcomeSeenKey(const QString &userId, const QString &channelId)
{
    return QStringLiteral("corvanek_seen_welcome_") + userId + QLatin1Char('_') + channelId;
}

// An empty id counts as the vault too, so a state with no channel chosen is treated like the vault
// and is not marked seen when left.
bool opensVault(const QString &channelId)
{
    return channelId.isEmpty() || channelId == ChatState::kSelfVaultChannelId;
}

// Every workspace copied, active exactly when it is `selectedId`.
QList<WorkspaceEntity> withActive(const QList<WorkspaceEntity> &workspaces, const QString &selectedId)
{
    QList<WorkspaceEntity> next;
    next.reserve(workspaces.size());
    for (const WorkspaceEntity &workspace : workspaces)
        next.append(workspace.copyWith(workspace.id == selectedId));
    return next;
}

// Every workspace copied as inactive, then `added`.
QList<WorkspaceEntity> withAdded(const QList<WorkspaceEntity> &workspaces, const WorkspaceEntity &added)
{
    QList<WorkspaceEntity> next;
    next.reserve(workspaces.size() + 1);
    for (const WorkspaceEntity &workspace : workspaces)
        next.append(workspace.copyWith(false));
    // The added workspace goes in as given and lands last, so whether it is active is up to the
    // caller.
    next.append(added);
    return next;
}

// Keyed by user only: one saved workspace and one saved channel per user, overwritten on each
// selection.
QString lastWorkspaceKey(const QString &userId)
{
    return QStringLiteral("corvanek_last_workspace_") + userId;
}

QString lastChannelKey(const QString &userId)
{
    return QStringLiteral("corvanek_last_channel_") + userId;
}

} // namespace

ChatWorkspaces::ChatWorkspaces(ChatStatePort &state, ZorpServerClient &serverClient,
                               PreferencesStore &preferences, MillisecondIds &ids, Hooks hooks)
    : _state(state)
    , _serverClient(serverClient)
    , _preferences(preferences)
    , _ids(ids)
    , _hooks(std::move(hooks))
{ }

void ChatWorkspaces::selectWorkspace(const QString &workspaceId)
{
    // Activeness is recomputed before pick, so the target is taken from the list that already
    // carries the new active flags.
    const QList<WorkspaceEntity> workspaces = withActive(_state.current().workspaces, workspaceId);
    const WorkspaceEntity target = WorkspaceEntity::pick(workspaces, workspaceId);
    QList<ChannelEntity> channels;
    // Channels already filed under the workspace win; a corporate workspace with none falls back
    // to the default corporate list, and a personal one keeps an empty list, which only decides
    // the channel opened below.
    if (const QList<ChannelEntity> *own = _state.current().channelsByWorkspace.find(workspaceId))
        channels = *own;
    else if (!target.isPersonal)
        channels = ChatState::defaultCorporateChannels();

    // A personal workspace leaves the channel id empty, which opensVault treats as the vault; a
    // corporate one opens its first channel, or the fixed fallback id when its list is empty.
    QString channelId;
    if (!target.isPersonal)
        channelId = channels.isEmpty() ? QStringLiteral("chan-geral") : channels.first().id;

    // The new selection is applied first, then saved with the same ids, then the members are
    // reloaded.
    _state.apply(_state.current().copyWith(
        {.workspaces = workspaces, .selectedWorkspaceId = workspaceId, .selectedChannelId = channelId}));
    persistLastActiveSession(channelId, workspaceId);
    _hooks.fetchWorkspaceMembers();
}

void ChatWorkspaces::selectChannel(const QString &channelId)
{
    const ChatState &current = _state.current();
    QSet<QString> seen = current.seenWelcomeChannelIds;
    const QString previous = current.selectedChannelId;
    if (!opensVault(previous) && previous != channelId) {
        // Leaving a channel counts its welcome card as seen; choosing the open one again is no leaving.
        seen.insert(previous);
        persistWelcomeSeen(previous);
    }
    // A channel whose messages are already loaded is marked seen at once, but only in memory; this
    // insert is not persisted.
    if (!current.messagesByChannel.value(channelId).isEmpty())
        seen.insert(channelId);

    // The banner is cleared only when it belongs to the channel being opened; a banner for another
    // channel stays.
    const bool bannerOfThisChannel = current.incomingNotificationChannelId == channelId;
    // Copied out before apply, and every read after apply goes through _state.current() again
    // rather than the earlier reference.
    const QString workspaceId = current.selectedWorkspaceId;
    _state.apply(current.copyWith({.selectedChannelId = channelId,
                                   .seenWelcomeChannelIds = seen,
                                   .clearNotification = bannerOfThisChannel,
                                   .clearReplyingTo = true}));
    persistLastActiveSession(channelId, workspaceId);
    // Runs after apply, so a card the preferences record as seen joins the set just applied; it
    // applies again only when the set grows.
    markWelcomeSeenIfSaved(channelId);

    OrderedJsonObject payload;
    // The scope is read from the state as it is after the change above.
    payload.add(QStringLiteral("workspace_scope"), _state.current().workspaceScope());
    requestChannelHistory(_state, _serverClient, channelId, payload);
}

void ChatWorkspaces::openSelfVault()
{
    // Only the channel changes: the welcome bookkeeping and history request of selectChannel do
    // not run.
    _state.apply(_state.current().copyWith({.selectedChannelId = ChatState::kSelfVaultChannelId}));
    persistLastActiveSession(ChatState::kSelfVaultChannelId, _state.current().selectedWorkspaceId);
}

void ChatWorkspaces::addPersonalWorkspace(const QString &name, const QString &emoji)
{
    // A name or emoji that is blank after trimming falls back to a fixed default.
    QString shownName = name.trimmed();
    if (shownName.isEmpty())
        shownName = QStringLiteral("Novo Espaço");
    QString shownEmoji = emoji.trimmed();
    if (shownEmoji.isEmpty())
        shownEmoji = QStringLiteral("💬");
    const WorkspaceEntity added {
        _ids.next(QStringLiteral("personal")), shownName, shownEmoji, true, true, std::nullopt, std::nullopt};
    // Added and made the selected workspace, but unlike selectWorkspace no channel is chosen,
    // nothing is saved and no members are fetched.
    _state.apply(_state.current().copyWith(
        {.workspaces = withAdded(_state.current().workspaces, added), .selectedWorkspaceId = added.id}));
}

void ChatWorkspaces::addCorporateWorkspace(const QString &name, const std::optional<QString> &id)
{
    QString shownName = name.trimmed();
    if (shownName.isEmpty())
        shownName = QStringLiteral("Workspace Corporativo");
    // An absent id and an empty one both get a fresh generated id.
    QString workspaceId = id.value_or(QString());
    if (workspaceId.isEmpty())
        workspaceId = _ids.next(QStringLiteral("corp"));
    const WorkspaceEntity added {workspaceId, shownName,   QStringLiteral("🏢"), true,
                                 false,       workspaceId, std::nullopt};
    // Built in two steps so channelsFiledHome runs on a state in which the new workspace already
    // exists.
    const ChatState withWorkspace = _state.current().copyWith(
        {.workspaces = withAdded(_state.current().workspaces, added), .selectedWorkspaceId = added.id});
    // Channels accepted from this workspace before the user had it move into it.
    _state.apply(
        withWorkspace.copyWith({.channelsByWorkspace = withWorkspace.channelsFiledHome(workspaceId)}));
}

void ChatWorkspaces::dismissNotification()
{
    _state.apply(_state.current().copyWith({.clearNotification = true}));
}

void ChatWorkspaces::markWelcomeSeen(const QString &channelId)
{
    // An empty id is ignored, so no key ending in the bare separator is ever written.
    if (channelId.isEmpty())
        return;
    QSet<QString> seen = _state.current().seenWelcomeChannelIds;
    seen.insert(channelId);
    _state.apply(_state.current().copyWith({.seenWelcomeChannelIds = seen}));
    persistWelcomeSeen(channelId);
}

// Writes the preference only; callers update the in-memory set. A failed write is logged, not
// retried.
void ChatWorkspaces::persistWelcomeSeen(const QString &channelId)
{
    const QString userId = _hooks.preferenceUserId();
    if (userId.isEmpty())
        return;
    if (!_preferences.setValue(welcomeSeenKey(userId, channelId), true))
        logLine(kWorkspacesLog,
                QStringLiteral("Failed to persist seen welcome: cannot write ") + _preferences.filePath());
}

bool ChatWorkspaces::isWelcomeSeen(const QString &channelId) const
{
    const QString userId = _hooks.preferenceUserId();
    // With no user, no card counts as saved.
    if (userId.isEmpty())
        return false;
    return _preferences.boolValue(welcomeSeenKey(userId, channelId));
}

void ChatWorkspaces::markWelcomeSeenIfSaved(const QString &channelId)
{
    // Returns early when the set already has the id, so the state is applied only when the set
    // would grow.
    if (!isWelcomeSeen(channelId) || _state.current().seenWelcomeChannelIds.contains(channelId))
        return;
    QSet<QString> seen = _state.current().seenWelcomeChannelIds;
    seen.insert(channelId);
    _state.apply(_state.current().copyWith({.seenWelcomeChannelIds = seen}));
}

void ChatWorkspaces::openSearch()
{
    _state.apply(_state.current().copyWith({.isSearchOpen = true}));
}

void ChatWorkspaces::closeSearch()
{
    _state.apply(_state.current().copyWith({.isSearchOpen = false, .searchQuery = QString()}));
}

void ChatWorkspaces::toggleSearch()
{
    // Goes through closeSearch, so toggling off also clears the query.
    if (_state.current().isSearchOpen)
        closeSearch();
    else
        openSearch();
}

void ChatWorkspaces::setSearchQuery(const QString &query)
{
    _state.apply(_state.current().copyWith({.searchQuery = query}));
}

void ChatWorkspaces::persistLastActiveSession(const QString &channelId, const QString &workspaceId)
{
    const QString userId = _hooks.preferenceUserId();
    if (userId.isEmpty())
        return;
    // The workspace is written before the channel; when the first write fails the second is not
    // tried, and either failure logs one line.
    if (!_preferences.setValue(lastWorkspaceKey(userId), workspaceId)
        || !_preferences.setValue(lastChannelKey(userId), channelId)) {
        logLine(kWorkspacesLog,
                QStringLiteral("Failed to persist last active session: cannot write ")
                    + _preferences.filePath());
    }
}

void ChatWorkspaces::clearLastActiveSession(const QString &userId)
{
    // Uses the given user id, not the hook's, so it does not depend on the hook still having one;
    // the second removal is skipped when the first fails.
    if (!_preferences.remove(lastWorkspaceKey(userId)) || !_preferences.remove(lastChannelKey(userId))) {
        logLine(kWorkspacesLog,
                QStringLiteral("Failed to clear last active session: cannot write ")
                    + _preferences.filePath());
    }
}

void ChatWorkspaces::restoreLastActiveSession(const QString &userId, const QList<WorkspaceEntity> &workspaces)
{
    const QJsonValue savedWorkspace = _preferences.value(lastWorkspaceKey(userId));
    const QJsonValue savedChannel = _preferences.value(lastChannelKey(userId));
    // Nothing is restored unless both saved values are strings; a missing key or another type
    // leaves the selection as it is.
    if (!savedWorkspace.isString() || !savedChannel.isString())
        return;
    const QString workspaceId = savedWorkspace.toString();
    const QString channelId = savedChannel.toString();
    const bool known = std::any_of(workspaces.cbegin(), workspaces.cend(),
                                   [&workspaceId](const WorkspaceEntity &w) { return w.id == workspaceId; });
    // A saved workspace not in the given list is ignored along with its channel.
    if (!known)
        return;
    // Skipped for the workspace already selected, so its default channel pick and member fetch do
    // not run again.
    if (workspaceId != _state.current().selectedWorkspaceId)
        selectWorkspace(workspaceId);
    // An empty or vault id opens the vault directly, without the history request selectChannel
    // would make.
    if (!channelId.isEmpty() && channelId != ChatState::kSelfVaultChannelId)
        selectChannel(channelId);
    else
        _state.apply(_state.current().copyWith({.selectedChannelId = ChatState::kSelfVaultChannelId}));
}

} // namespace vesk
