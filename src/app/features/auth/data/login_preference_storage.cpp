/*
 * Reads and writes the preferred sign-in method under one fixed key in the preferences store.
 */
#include "login_preference_storage.h"

#include "core/preferences_store.h"

namespace vesk {

const QString LoginPreferenceStorage::kKey = QStringLiteral("zorp_preferred_login_method");
const QString LoginPreferenceStorage::kEmail = QStringLiteral("email");
const QString LoginPreferenceStorage::kCode = QStringLiteral("code");

std::optional<QString> LoginPreferenceStorage::read() const
{
    const QJsonValue value = _store.value(kKey);
    // A missing key or a non-string value reads as no preference; any string is returned as
    // stored, without checking it against kEmail or kCode.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool LoginPreferenceStorage::save(const QString &method)
{
    return _store.setValue(kKey, method);
}

} // namespace vesk
