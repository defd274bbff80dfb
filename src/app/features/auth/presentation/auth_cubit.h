#pragma once

#include "core/cubit.h"
#include "core/outcome.h"
#include "features/auth/domain/auth_repository.h"
#include "features/auth/presentation/auth_state.h"

#include <QJsonObject>
#include <qcoro/qcorotask.h>

namespace vesk {

// The sign-in state holder: restores the stored session, signs in with e-mail and password or a
// pairing code, signs out, keeps the session current when the profile or photo changes, and passes
// the supervision and person look-up operations through to the screens.
//
// Every operation that updates the session after waiting applies its answer only while it is still
// the latest sign-in attempt and the same user is signed in; a late answer is dropped and logged.
class AuthCubit : public Cubit<AuthState>
{
    Q_OBJECT

public:
    explicit AuthCubit(AuthRepository &repository, QObject *parent = nullptr);

    QCoro::Task<void> checkAuthStatus();
    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> redeemPairing(QString code);
    QCoro::Task<Outcome<Done>> logout();
    // The server refused the session while in use (the chat server's error): signs out, saying why.
    QCoro::Task<Outcome<Done>> endRefusedSession();

    QCoro::Task<bool> checkProfileComplete();
    // The user's answers; the username is the session's e-mail and, when no person id is given, the
    // session's person id is sent.
    QCoro::Task<Outcome<Done>> completeProfile(ProfileCompletion form);
    QCoro::Task<Outcome<QString>> updateAvatar(QString filePath);
    // The photo was changed on another device of this account: the session shows it from now on. Nothing
    // is stored; that device stored it on the account server.
    void adoptAvatarUrl(const QString &url);

    QCoro::Task<std::optional<QJsonObject>> findPersonByCpf(QString cpf);
    QCoro::Task<Outcome<QString>> createPairingCode(QString dependentName, QString dependentType);
    QCoro::Task<Outcome<Done>> releaseDependent(QString dependentUserId);
    QCoro::Task<Outcome<QJsonObject>> setSupervisionLevel(QString dependentUserId, int level);
    QCoro::Task<Outcome<Done>> respondSupervisionLevel(bool approve, QString requestId);
    QCoro::Task<Outcome<QList<QJsonObject>>> pendingSupervisionRequests();
    QCoro::Task<Outcome<QList<QJsonObject>>> myDependents();

    // The text a user sees for a failure that is not one of the repository's own messages.
    static QString failureText(QString description);

private:
    // Starts a sign-in attempt; answers of earlier attempts are ignored from now on.
    quint64 beginAttempt() { return ++_attempt; }
    void logRestore(const RestoredSession &restored);
    QCoro::Task<Outcome<Done>> signOut(AuthState signedOut);
    void publish(const Outcome<UserSessionEntity> &outcome);
    bool isCurrent(quint64 attempt, const QString &userId) const;
    void applySession(quint64 attempt, const QString &userId, const UserSessionEntity &updated,
                      const char *what);

    AuthRepository &_repository;
    quint64 _attempt = 0;
};

} // namespace vesk
