#pragma once

#include "features/chat/domain/workspace_entity.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vesk {

class ChatStatePort;
class MillisecondIds;
class PreferencesStore;
class ZorpServerClient;

// Which workspace and channel are open: choosing them, adding workspaces, the vault channel, the
// welcome cards already seen, the search box, and the last open channel kept per user across runs.
class ChatWorkspaces
{
public:
    struct Hooks
    {
        // The user the preference keys belong to; empty when none.
        std::function<QString()> preferenceUserId;
        // Reloads the people list after a workspace change.
        std::function<void()> fetchWorkspaceMembers;
    };

    ChatWorkspaces(ChatStatePort &state, ZorpServerClient &serverClient, PreferencesStore &preferences,
                   MillisecondIds &ids, Hooks hooks);

    void selectWorkspace(const QString &workspaceId);
    void selectChannel(const QString &channelId);
    void openSelfVault();
    void addPersonalWorkspace(const QString &name, const QString &emoji);
    void addCorporateWorkspace(const QString &name, const std::optional<QString> &id);
    void dismissNotification();

    void markWelcomeSeen(const QString &channelId);
    void persistWelcomeSeen(const QString &channelId);
    void markWelcomeSeenIfSaved(const QString &channelId);

    void openSearch();
    void closeSearch();
    void toggleSearch();
    void setSearchQuery(const QString &query);

    // Sign-out forgets the user's last channel; sign-in opens it again when its workspace exists.
    void clearLastActiveSession(const QString &userId);
    void restoreLastActiveSession(const QString &userId, const QList<WorkspaceEntity> &workspaces);

private:
    void persistLastActiveSession(const QString &channelId, const QString &workspaceId);
    bool isWelcomeSeen(const QString &channelId) const;

    ChatStatePort &_state;
    ZorpServerClient &_serverClient;
    PreferencesStore &_preferences;
    MillisecondIds &_ids;
    Hooks _hooks;
};

} // namespace vesk
