#pragma once

#include "account_deadlines.h"
#include "account_member_directory.h"
#include "account_server_transport.h"
#include "account_session.h"
#include "core/services/secure_session_storage.h"
#include "features/auth/domain/auth_repository.h"
#include "features/chat/domain/member_directory.h"
#include "supervision_client.h"

#include <QObject>
#include <QUrl>

namespace vesk {

class HttpClient;

// The account server over GraphQL, as one repository for the sign-in holder and one member directory
// for the chat controller. Inside, the transport with its error rules serves three parts that hold no
// pointers to each other: sign-in and session, supervision and pairing, and the member list.
class AuthRepositoryImpl : public QObject, public AuthRepository, public MemberDirectory
{
    Q_OBJECT

public:
    AuthRepositoryImpl(HttpClient &http, SecureSessionStorage session, QUrl accountServer, QUrl chatServer,
                       AccountDeadlines deadlines = {}, QObject *parent = nullptr);

    QCoro::Task<Outcome<UserSessionEntity>> login(QString email, QString password) override;
    QCoro::Task<Outcome<UserSessionEntity>> redeemPairing(QString code) override;
    QCoro::Task<RestoredSession> restoreSession() override;
    QCoro::Task<Outcome<Done>> logout() override;

    QCoro::Task<bool> checkProfileComplete(QString personId) override;
    QCoro::Task<Outcome<QString>> completeProfile(ProfileCompletion profile) override;
    QCoro::Task<std::optional<QJsonObject>> findPersonByCpf(QString cpf) override;
    QCoro::Task<Outcome<QString>> updateMyAvatar(QString filePath, QString personId) override;
    QCoro::Task<QList<WorkspaceMemberEntity>> getWorkspaceMembers() override;

    QCoro::Task<Outcome<QString>> createPairingCode(QString dependentName, QString dependentType) override;
    QCoro::Task<Outcome<Done>> releaseDependent(QString dependentUserId) override;
    QCoro::Task<Outcome<QJsonObject>> setSupervisionLevel(QString dependentUserId, int level) override;
    QCoro::Task<Outcome<Done>> respondSupervisionLevel(bool approve, QString requestId) override;
    QCoro::Task<Outcome<QList<QJsonObject>>> pendingSupervisionRequests() override;
    QCoro::Task<Outcome<QList<QJsonObject>>> myDependents() override;

private:
    AccountServerTransport _transport;
    AccountSession _session;
    SupervisionClient _supervision;
    AccountMemberDirectory _members;
};

} // namespace vesk
