#pragma once

#include "features/family/domain/zorp_account_mode_enum.h"
#include "features/family/domain/zorp_contact_permission_entity.h"
#include "features/family/domain/zorp_family_plan_entity.h"
#include "features/family/domain/zorp_sos_alert_entity.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace vesk {

class PreferencesStore;

// The family model on the device: JSON texts under four keys of the preferences store. Reads answer
// from the store's memory and give the defaults for anything missing or unreadable, without writing;
// a write that the store could not save throws FamilyStoreError and leaves the stored value as it was.
class FamilyLocalDataSource
{
public:
    static const QString currentModeKey;
    static const QString planKey;
    static const QString contactPermissionsKey;
    static const QString activeSosKey;

    explicit FamilyLocalDataSource(PreferencesStore &preferences);

    ZorpAccountModeEnum getSavedMode() const;
    void saveCurrentMode(ZorpAccountModeEnum mode);

    ZorpFamilyPlanEntity getInitialOrSavedPlan() const;
    void savePlan(const ZorpFamilyPlanEntity &plan);

    // One unreadable item empties the whole list.
    QList<ZorpContactPermissionEntity> getContactPermissions() const;
    void saveContactPermissions(const QList<ZorpContactPermissionEntity> &permissions);

    std::optional<ZorpSosAlertEntity> getActiveSosAlert() const;
    // None removes the stored alert.
    void saveActiveSosAlert(const std::optional<ZorpSosAlertEntity> &alert);

private:
    // The stored JSON text of `key` parsed; undefined when absent or not JSON.
    QJsonValue storedJson(const QString &key) const;
    void reportUnreadable(const QString &key) const;
    void write(const QString &key, const QString &text);
    void restore(const QString &key, const QJsonValue &previous);

    PreferencesStore &_preferences;
};

} // namespace vesk
