#pragma once

#include <QString>
#include <optional>

namespace vesk {

class PreferencesStore;

// The sign-in method the user chose last ("email" or "code"), kept in the preferences store.
class LoginPreferenceStorage
{
public:
    static const QString kKey;
    static const QString kEmail;
    static const QString kCode;

    explicit LoginPreferenceStorage(PreferencesStore &store)
        : _store(store)
    { }

    std::optional<QString> read() const;
    // False when the preferences file could not be written (the value is still held for this run).
    bool save(const QString &method);

private:
    PreferencesStore &_store;
};

} // namespace vesk
