/*
 * Loads and saves a user's list of workspace members as a JSON array in the preferences store,
 * under a key built from the user id. load accepts only an array of objects and answers empty for
 * anything else, logging why. store writes nothing without a user id and logs when the store
 * cannot write.
 */
#include "custom_contacts.h"

#include "core/log.h"
#include "core/preferences_store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vesk {

namespace {

const char *const kCustomContactsLog = "ChatCubit";

QString customContactsKey(const QString &userId)
{
    return QStringLiteral("corvanek_custom_contacts_") + userId;
}

} // namespace

CustomContacts::CustomContacts(PreferencesStore &preferences)
    : _preferences(preferences)
{ }

QList<WorkspaceMemberEntity> CustomContacts::load(const QString &userId) const
{
    if (userId.isEmpty())
        return {};
    const QJsonValue stored = _preferences.value(customContactsKey(userId));
    // A missing or null value is a list never stored, not a fault, so it returns empty without a
    // log line.
    if (stored.isUndefined() || stored.isNull())
        return {};
    if (!stored.isArray()) {
        logLine(kCustomContactsLog,
                QStringLiteral("Failed to load custom contacts: the stored value is not a list"));
        return {};
    }
    QList<WorkspaceMemberEntity> contacts;
    for (const QJsonValue &element : stored.toArray()) {
        // One malformed element discards the whole list, so a partly read list is never returned.
        if (!element.isObject()) {
            logLine(kCustomContactsLog,
                    QStringLiteral("Failed to load custom contacts: a stored contact is not an object"));
            return {};
        }
        contacts.append(WorkspaceMemberEntity::fromJson(element.toObject()));
    }
    return contacts;
}

void CustomContacts::store(const QString &userId, const QList<WorkspaceMemberEntity> &contacts)
{
    if (userId.isEmpty()) {
        logLine(kCustomContactsLog, QStringLiteral("Custom contacts not stored: no signed-in user"));
        return;
    }
    QJsonArray array;
    for (const WorkspaceMemberEntity &contact : contacts)
        array.append(QJsonDocument::fromJson(contact.toJson().toJson()).object());
    if (!_preferences.setValue(customContactsKey(userId), array)) {
        logLine(kCustomContactsLog,
                QStringLiteral("Failed to persist custom contacts: cannot write ") + _preferences.filePath());
    }
}

} // namespace vesk
