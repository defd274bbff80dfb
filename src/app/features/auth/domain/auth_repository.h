#pragma once

#include "core/outcome.h"
#include "core/services/user_session_entity.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

// What the profile-completion form sends; an absent value travels as JSON null.
struct ProfileCompletion
{
    std::optional<QString> city;
    QString cpf;
    QString firstName;
    std::optional<QString> nickname;
    std::optional<QString> personId;
    std::optional<QString> socialName;
    std::optional<QString> state;
    QString surName;
    QString username;
};

// What the check of the stored session at start found.
struct RestoredSession
{
    // The session, while the server still takes its token.
    std::optional<UserSessionEntity> session;
    // The server answered and refused the stored token (expired, or forgotten by a restarted server);
    // not set when nothing was stored or the server was not reached.
    bool refused = false;
};

// The client's side of the account server. Failures carry the Portuguese text the user sees.
class AuthRepository
{
public:
    virtual ~AuthRepository() = default;

    virtual QCoro::Task<Outcome<UserSessionEntity>> login(QString email, QString password) = 0;
    virtual QCoro::Task<Outcome<UserSessionEntity>> redeemPairing(QString code) = 0;
    virtual QCoro::Task<RestoredSession> restoreSession() = 0;
    virtual QCoro::Task<Outcome<Done>> logout() = 0;

    virtual QCoro::Task<bool> checkProfileComplete(QString personId) = 0;
    virtual QCoro::Task<Outcome<QString>> completeProfile(ProfileCompletion profile) = 0;
    virtual QCoro::Task<std::optional<QJsonObject>> findPersonByCpf(QString cpf) = 0;
    virtual QCoro::Task<Outcome<QString>> updateMyAvatar(QString filePath, QString personId) = 0;

    virtual QCoro::Task<Outcome<QString>> createPairingCode(QString dependentName, QString dependentType) = 0;
    virtual QCoro::Task<Outcome<Done>> releaseDependent(QString dependentUserId) = 0;
    virtual QCoro::Task<Outcome<QJsonObject>> setSupervisionLevel(QString dependentUserId, int level) = 0;
    virtual QCoro::Task<Outcome<Done>> respondSupervisionLevel(bool approve, QString requestId) = 0;
    virtual QCoro::Task<Outcome<QList<QJsonObject>>> pendingSupervisionRequests() = 0;
    virtual QCoro::Task<Outcome<QList<QJsonObject>>> myDependents() = 0;
};

} // namespace vesk
