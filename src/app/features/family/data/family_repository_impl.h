#pragma once

#include "features/family/domain/family_repository.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace vesk {

class FamilyLocalDataSource;

// The family repository over the device store. Time comes from the given clock so that tests can fix
// it. Nothing here reads the device's place, battery or presence: records carry only what was entered.
class FamilyRepositoryImpl final : public FamilyRepository
{
public:
    using Clock = std::function<QDateTime()>;

    explicit FamilyRepositoryImpl(FamilyLocalDataSource &store, Clock clock = {});

    ZorpAccountModeEnum getSavedAccountMode() override;
    void switchAccountMode(ZorpAccountModeEnum mode) override;
    ZorpFamilyPlanEntity getFamilyPlan() override;
    ZorpFamilyMemberEntity addFamilyMember(ZorpAccountModeEnum mode, const QString &name,
                                           const std::optional<QString> &phone,
                                           ZorpAccountRoleEnum role) override;
    void removeFamilyMember(const QString &memberId) override;
    void updateMemberPrivacySettings(const QString &memberId,
                                     const ZorpMemberPrivacySettingsEntity &settings) override;
    QList<ZorpContactPermissionEntity> getContactPermissions() override;
    void decideContactPermission(bool approve, const QString &decidingMemberId,
                                 const QString &requestId) override;
    ZorpContactPermissionEntity requestFriendshipViaQrOrTag(const QString &dependentMemberId,
                                                            const QString &dependentName,
                                                            const QString &tagOrLink) override;
    ZorpSosAlertEntity triggerSosAlert(const QString &memberId, const QString &memberName,
                                       const std::optional<QString> &memberPhone,
                                       const std::optional<QString> &memberAvatar) override;
    void acknowledgeSosAlert(const QString &alertId, const QString &memberId) override;
    void resolveSosAlert(const QString &alertId) override;

private:
    // Prefix and milliseconds since the epoch; bumped past the last id issued and past `taken`, so two
    // ids made within one millisecond still differ.
    QString newId(const QString &prefix, const QDateTime &now, const QStringList &taken);

    FamilyLocalDataSource &_store;
    Clock _clock;
    qint64 _lastIdMs = 0;
};

} // namespace vesk
