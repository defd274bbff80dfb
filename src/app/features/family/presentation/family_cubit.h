#pragma once

#include "core/cubit.h"
#include "family_state.h"

#include <functional>

namespace vesk {

class FamilyRepository;

// The family state holder of the main window. Every operation finishes before it returns and catches
// its own failures: the state then carries the operation's error text, and only a failed load sets
// the status to error. Every change but switchMode ends with a full reload. Changes answer whether
// they were stored, so screens confirm only what happened.
class FamilyCubit : public Cubit<FamilyState>
{
public:
    explicit FamilyCubit(FamilyRepository &repository, QObject *parent = nullptr);

    void loadFamilyData();
    bool switchMode(ZorpAccountModeEnum mode);
    bool addDependent(ZorpAccountModeEnum mode, const QString &name, const std::optional<QString> &phone,
                      ZorpAccountRoleEnum role);
    bool removeMember(const QString &memberId);
    bool updateMemberPrivacySettings(const QString &memberId,
                                     const ZorpMemberPrivacySettingsEntity &settings);
    bool approveContact(const QString &requestId, const QString &decidingMemberId);
    bool rejectContact(const QString &requestId, const QString &decidingMemberId);
    bool requestFriendshipViaQrOrTag(const QString &dependentMemberId, const QString &dependentName,
                                     const QString &tagOrLink);

private:
    // Runs one repository change, then reloads; a failure keeps the status and sets the error text.
    bool changeAndReload(const QString &failurePrefix, const std::function<void()> &change);

    FamilyRepository &_repository;
};

} // namespace vesk
