#pragma once

#include "features/family/domain/family_repository.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace vesk {

class FamilyLocalDataSource;

// The family repository over the device store. Time and the SOS battery draw come from the given
// sources so that tests can fix them.
class FamilyRepositoryImpl final : public FamilyRepository
{
public:
    using Clock = std::function<QDateTime()>;
    // A uniformly drawn integer from 0 to bound - 1.
    using Random = std::function<int(int bound)>;

    explicit FamilyRepositoryImpl(FamilyLocalDataSource &store, Clock clock = {}, Random random = {});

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
    Random _random;
    qint64 _lastIdMs = 0;
};

} // namespace vesk
