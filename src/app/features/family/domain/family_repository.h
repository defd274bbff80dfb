#pragma once

#include "zorp_account_mode_enum.h"
#include "zorp_account_role_enum.h"
#include "zorp_contact_permission_entity.h"
#include "zorp_family_member_entity.h"
#include "zorp_family_plan_entity.h"
#include "zorp_member_privacy_settings_entity.h"
#include "zorp_sos_alert_entity.h"

#include <QList>
#include <QString>
#include <optional>

namespace vesk {

// How the family and SOS state holders change the family model. Each change reads the stored value,
// builds the changed one and writes it back before returning; a failed write throws (FamilyStoreError)
// and the holders turn it into their error text.
class FamilyRepository
{
public:
    virtual ~FamilyRepository();

    virtual ZorpAccountModeEnum getSavedAccountMode() = 0;
    virtual void switchAccountMode(ZorpAccountModeEnum mode) = 0;
    virtual ZorpFamilyPlanEntity getFamilyPlan() = 0;
    virtual ZorpFamilyMemberEntity addFamilyMember(ZorpAccountModeEnum mode, const QString &name,
                                                   const std::optional<QString> &phone,
                                                   ZorpAccountRoleEnum role)
        = 0;
    virtual void removeFamilyMember(const QString &memberId) = 0;
    virtual void updateMemberPrivacySettings(const QString &memberId,
                                             const ZorpMemberPrivacySettingsEntity &settings)
        = 0;
    virtual QList<ZorpContactPermissionEntity> getContactPermissions() = 0;
    virtual void decideContactPermission(bool approve, const QString &decidingMemberId,
                                         const QString &requestId)
        = 0;
    virtual ZorpContactPermissionEntity requestFriendshipViaQrOrTag(const QString &dependentMemberId,
                                                                    const QString &dependentName,
                                                                    const QString &tagOrLink)
        = 0;
    virtual ZorpSosAlertEntity triggerSosAlert(const QString &memberId, const QString &memberName,
                                               const std::optional<QString> &memberPhone,
                                               const std::optional<QString> &memberAvatar)
        = 0;
    virtual void acknowledgeSosAlert(const QString &alertId, const QString &memberId) = 0;
    virtual void resolveSosAlert(const QString &alertId) = 0;
};

} // namespace vesk
