#pragma once

#include "features/chat/domain/workspace_member_entity.h"

#include <QList>
#include <QString>

namespace vesk {

class PreferencesStore;

// The contacts of a personal workspace, stored in the preferences under the user's key. Shared by the
// contact parts, which read and write it for whichever user the controller names.
class CustomContacts
{
public:
    explicit CustomContacts(PreferencesStore &preferences);

    // The stored list; empty without a user, and empty (logged) when the stored value cannot be read.
    QList<WorkspaceMemberEntity> load(const QString &userId) const;
    // Nothing is written without a user: the list would land under a key every account shares.
    void store(const QString &userId, const QList<WorkspaceMemberEntity> &contacts);

private:
    PreferencesStore &_preferences;
};

} // namespace vesk
