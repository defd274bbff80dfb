#pragma once

#include <QString>
#include <QWidget>

namespace vesk {

class AppScope;
class PreferencesStore;

namespace tulvane {
class TulvaneBusyButton;
class TulvaneTextField;
} // namespace tulvane

// Asks a user who signed in with a company address, once per machine, for a permanent personal
// address. The answer stays in the preferences store; nothing else reads or sends it.
class PersonalEmailOnboardingModal : public QWidget
{
    Q_OBJECT

public:
    PersonalEmailOnboardingModal(PreferencesStore &preferences, QString userId, QString corporateEmail,
                                 const QString &userName, QWidget *parent = nullptr);

    // Opens the dialog over `context` when the signed-in user has a company address and no stored
    // answer; stores the login address itself for a public mail address or a login without "@".
    static void checkAndShow(AppScope &scope, QWidget *context);

    static QString preferenceKey(const QString &userId);
    static bool isPublicMailAddress(const QString &address);
    // The error for an entered address (already trimmed and lower-cased); empty when it is accepted.
    static QString validationError(const QString &address, const QString &corporateAddress);

    tulvane::TulvaneTextField *field() const { return _field; }
    tulvane::TulvaneBusyButton *continueButton() const { return _continue; }
    QString errorText() const { return _error; }

    void submit();
    void skip();

private:
    void setError(const QString &error);
    void closeLayer();

    PreferencesStore &_preferences;
    QString _userId;
    QString _corporateEmail;
    tulvane::TulvaneTextField *_field;
    tulvane::TulvaneBusyButton *_continue;
    QString _error;
};

} // namespace vesk
