/*
 * Stores the family state on the device as JSON text in a preferences store, under the four static
 * keys. Each getter parses the text stored under its key and falls back to an empty or default
 * value, logged through reportUnreadable when text is present but unusable. Each save goes through
 * write(), or in the case of removing the SOS alert through remove(). Either way it captures the
 * previous value first, and if the store reports failure, restore() puts that value back and
 * failWrite throws FamilyStoreError.
 */
#include "family_local_data_source.h"

#include "core/log.h"
#include "core/preferences_store.h"
#include "family_store_error.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vesk {

namespace {

// Logs the key and throws a user-facing FamilyStoreError; callers reach it only after the old
// value has been restored.
[[noreturn]] void failWrite(const QString &key)
{
    logLine("FamilyLocalDataSource", QStringLiteral("cannot save \"%1\"").arg(key));
    throw FamilyStoreError(QStringLiteral("Não foi possível salvar os dados da família neste dispositivo."));
}

} // namespace

const QString FamilyLocalDataSource::currentModeKey = QStringLiteral("zorp_family_current_mode");
const QString FamilyLocalDataSource::planKey = QStringLiteral("zorp_family_plan_data");
const QString FamilyLocalDataSource::contactPermissionsKey
    = QStringLiteral("zorp_family_contact_permissions");
const QString FamilyLocalDataSource::activeSosKey = QStringLiteral("zorp_family_active_sos");

FamilyLocalDataSource::FamilyLocalDataSource(PreferencesStore &preferences)
    : _preferences(preferences)
{ }

ZorpAccountModeEnum FamilyLocalDataSource::getSavedMode() const
{
    // Reads the raw stored value directly, without the text parsing that storedJson applies to the
    // other keys.
    return enumFromJson<ZorpAccountModeEnum>(_preferences.value(currentModeKey));
}

void FamilyLocalDataSource::saveCurrentMode(ZorpAccountModeEnum mode)
{
    write(currentModeKey, enumName(mode));
}

ZorpFamilyPlanEntity FamilyLocalDataSource::getInitialOrSavedPlan() const
{
    // A missing key gives the default plan silently; only a stored text that does not parse as a
    // plan is logged.
    if (!_preferences.contains(planKey))
        return {};
    if (auto plan = ZorpFamilyPlanEntity::fromJson(storedJson(planKey)))
        return *plan;
    reportUnreadable(planKey);
    return {};
}

void FamilyLocalDataSource::savePlan(const ZorpFamilyPlanEntity &plan)
{
    write(planKey, QString::fromUtf8(plan.toJson().toJson()));
}

QList<ZorpContactPermissionEntity> FamilyLocalDataSource::getContactPermissions() const
{
    if (!_preferences.contains(contactPermissionsKey))
        return {};
    const QJsonValue stored = storedJson(contactPermissionsKey);
    // One read time is shared by every item, so all permissions are judged against the same
    // moment.
    const QDateTime readTime = QDateTime::currentDateTime();
    QList<ZorpContactPermissionEntity> permissions;
    // A value that is not an array turns into an empty list under toArray(), so the loop is
    // skipped and the read still counts as unreadable.
    bool readable = stored.isArray();
    for (const QJsonValue &item : stored.toArray()) {
        auto permission = ZorpContactPermissionEntity::fromJson(item, readTime);
        if (!permission) {
            readable = false;
            break;
        }
        permissions.append(*permission);
    }
    if (readable)
        return permissions;
    reportUnreadable(contactPermissionsKey);
    return {};
}

void FamilyLocalDataSource::saveContactPermissions(const QList<ZorpContactPermissionEntity> &permissions)
{
    // Builds the array text by joining each permission's own JSON document; an empty list is
    // stored as "[]".
    QByteArray text = "[";
    for (qsizetype i = 0; i < permissions.size(); ++i) {
        if (i > 0)
            text += ',';
        text += permissions[i].toJson().toJson();
    }
    text += ']';
    write(contactPermissionsKey, QString::fromUtf8(text));
}

std::optional<ZorpSosAlertEntity> FamilyLocalDataSource::getActiveSosAlert() const
{
    if (!_preferences.contains(activeSosKey))
        return std::nullopt;
    auto alert = ZorpSosAlertEntity::fromJson(storedJson(activeSosKey), QDateTime::currentDateTime());
    // An unreadable alert is logged and returned as no alert, the same as a missing one.
    if (!alert)
        reportUnreadable(activeSosKey);
    return alert;
}

void FamilyLocalDataSource::saveActiveSosAlert(const std::optional<ZorpSosAlertEntity> &alert)
{
    if (alert) {
        write(activeSosKey, QString::fromUtf8(alert->toJson().toJson()));
        return;
    }
    // Captured before the removal so a failed removal can be undone before throwing.
    const QJsonValue previous = _preferences.value(activeSosKey);
    if (_preferences.remove(activeSosKey))
        return;
    restore(activeSosKey, previous);
    failWrite(activeSosKey);
}

QJsonValue FamilyLocalDataSource::storedJson(const QString &key) const
{
    const QJsonValue stored = _preferences.value(key);
    // Only string values hold JSON text; a parsed text that is neither an object nor an array,
    // such as a bare number, also yields undefined.
    if (!stored.isString())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Undefined);
}

void FamilyLocalDataSource::reportUnreadable(const QString &key) const
{
    // The stored text stays as it is until the next real change replaces it.
    logLine("FamilyLocalDataSource",
            QStringLiteral("stored \"%1\" cannot be read; using the default").arg(key));
}

void FamilyLocalDataSource::write(const QString &key, const QString &text)
{
    // The old value is read first because a failed setValue may already have changed what the
    // store holds in memory.
    const QJsonValue previous = _preferences.value(key);
    if (_preferences.setValue(key, text))
        return;
    restore(key, previous);
    failWrite(key);
}

void FamilyLocalDataSource::restore(const QString &key, const QJsonValue &previous)
{
    // A change that could not be saved is not kept in memory either: reads go on seeing what was there.
    if (previous.isUndefined())
        _preferences.remove(key);
    else
        _preferences.setValue(key, previous);
}

} // namespace vesk
