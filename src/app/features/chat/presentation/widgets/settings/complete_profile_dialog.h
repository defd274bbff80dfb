#pragma once

#include "core/outcome.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;

namespace vesk {

class AppScope;
class AuthCubit;

namespace tulvane {
class TulvaneBusyButton;
class TulvaneModalLayer;
class TulvaneTextField;
} // namespace tulvane

// "Complete seu perfil": names, CPF, city and state for the account server's person record. The CPF is
// looked up first; a record of someone else shows the conflict view, where the user confirms it is
// theirs or corrects the CPF. Skippable once after sign-in; required before a photo change.
class CompleteProfileDialog : public QWidget
{
    Q_OBJECT

public:
    static const QStringList &stateCodes();
    static QString skippedKey(const QString &userId);
    static QString cpfDigits(const QString &text);
    // The form's complaint about the trimmed names and the CPF digits; empty when they may be sent.
    static QString validationError(const QString &firstName, const QString &surName, const QString &cpf);
    // "firstName surName" of a person record, or "(nome não informado)".
    static QString recordName(const QJsonObject &record);
    // The record's "id" as text; empty when it has none.
    static QString recordId(const QJsonObject &record);

    CompleteProfileDialog(AuthCubit &auth, bool skippable, QWidget *parent = nullptr);

    // Shows the form over `context`'s window; true when the profile was saved. A click outside and Esc
    // close it only when skippable.
    static QCoro::Task<bool> show(AppScope &scope, QWidget *context, bool skippable);
    // After sign-in: asks a user without a person record once per device; a dismissal is remembered.
    static QCoro::Task<void> checkAndShow(AppScope &scope, QWidget *context);

    tulvane::TulvaneTextField *firstNameField() const { return _firstName; }
    tulvane::TulvaneTextField *surNameField() const { return _surName; }
    tulvane::TulvaneTextField *nicknameField() const { return _nickname; }
    tulvane::TulvaneTextField *socialNameField() const { return _socialName; }
    tulvane::TulvaneTextField *cpfField() const { return _cpf; }
    tulvane::TulvaneTextField *cityField() const { return _city; }
    QComboBox *stateBox() const { return _state; }
    tulvane::TulvaneBusyButton *saveButton() const { return _save; }
    QPushButton *dismissButton() const { return _dismiss; }
    QPushButton *changeCpfButton() const { return _changeCpf; }
    tulvane::TulvaneBusyButton *confirmButton() const { return _confirm; }
    bool isConflictShown() const { return _conflict.has_value(); }
    QString errorText() const { return _error; }
    QLabel *conflictNameLabel() const { return _conflictName; }

    QCoro::Task<void> save();
    void changeCpf();
    QCoro::Task<void> confirmMine();

private:
    struct Names
    {
        QString firstName;
        QString surName;
        QString cpf;
    };
    static tulvane::TulvaneModalLayer *open(AppScope &scope, QWidget *context, bool skippable);
    QWidget *buildForm();
    QWidget *buildConflict();
    void afterLookup(Names names, std::optional<QString> ownPersonId, std::optional<QJsonObject> record);
    QCoro::Task<void> submit(Names names, std::optional<QString> confirmedPersonId);
    void afterSubmit(Outcome<Done> outcome);
    void setError(const QString &error);
    void render();
    void closeWith(int result);

    AuthCubit &_auth;
    bool _skippable;
    tulvane::TulvaneTextField *_firstName;
    tulvane::TulvaneTextField *_surName;
    tulvane::TulvaneTextField *_nickname;
    tulvane::TulvaneTextField *_socialName;
    tulvane::TulvaneTextField *_cpf;
    tulvane::TulvaneTextField *_city;
    QComboBox *_state;
    QWidget *_formView;
    QWidget *_conflictView;
    QLabel *_formError;
    QLabel *_conflictError;
    QLabel *_conflictName;
    tulvane::TulvaneBusyButton *_save;
    QPushButton *_dismiss;
    QPushButton *_changeCpf;
    tulvane::TulvaneBusyButton *_confirm;
    std::optional<QJsonObject> _conflict;
    std::optional<Names> _conflictNames;
    QString _error;
    bool _saving = false;
    bool _lookingUp = false;
    bool _closed = false;
};

} // namespace vesk
