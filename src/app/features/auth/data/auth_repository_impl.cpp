/*
 * Forwards each repository and member-directory call unchanged to one of three parts built over a
 * single transport: session and profile calls go to AccountSession, pairing and supervision calls
 * to SupervisionClient, and the member list to AccountMemberDirectory. Arguments are moved through
 * and the part's task is returned as is, so this object adds no awaiting, logging or error
 * handling of its own.
 */
#include "auth_repository_impl.h"

namespace vesk {

// Members are built in declaration order, transport first, so each part receives a transport that
// is already constructed. The transport gets only the operation deadline as its default,
// AccountSession the whole set, and the member directory only memberList.
AuthRepositoryImpl::AuthRepositoryImpl(HttpClient &http, SecureSessionStorage session, QUrl accountServer,
                                       QUrl chatServer, AccountDeadlines deadlines, QObject *parent)
    : QObject(parent)
    , _transport(http, std::move(session), std::move(accountServer), deadlines.operation)
    , _session(_transport, std::move(chatServer), deadlines)
    , _supervision(_transport)
    , _members(_transport, deadlines.memberList)
{ }

QCoro::Task<Outcome<UserSessionEntity>> AuthRepositoryImpl::login(QString email, QString password)
{
    return _session.login(std::move(email), std::move(password));
}

QCoro::Task<Outcome<UserSessionEntity>> AuthRepositoryImpl::redeemPairing(QString code)
{
    return _session.redeemPairing(std::move(code));
}

QCoro::Task<RestoredSession> AuthRepositoryImpl::restoreSession()
{
    return _session.restoreSession();
}

QCoro::Task<Outcome<Done>> AuthRepositoryImpl::logout()
{
    return _session.logout();
}

QCoro::Task<bool> AuthRepositoryImpl::checkProfileComplete(QString personId)
{
    return _session.checkProfileComplete(std::move(personId));
}

QCoro::Task<Outcome<QString>> AuthRepositoryImpl::completeProfile(ProfileCompletion profile)
{
    return _session.completeProfile(std::move(profile));
}

QCoro::Task<std::optional<QJsonObject>> AuthRepositoryImpl::findPersonByCpf(QString cpf)
{
    return _session.findPersonByCpf(std::move(cpf));
}

QCoro::Task<Outcome<QString>> AuthRepositoryImpl::updateMyAvatar(QString filePath, QString personId)
{
    return _session.updateMyAvatar(std::move(filePath), std::move(personId));
}

// The member list goes to AccountMemberDirectory, which was given the memberList deadline at
// construction.
QCoro::Task<QList<WorkspaceMemberEntity>> AuthRepositoryImpl::getWorkspaceMembers()
{
    return _members.getWorkspaceMembers();
}

// From here to the end, every call goes to SupervisionClient, which keeps no state between calls.
QCoro::Task<Outcome<QString>> AuthRepositoryImpl::createPairingCode(QString dependentName,
                                                                    QString dependentType)
{
    return _supervision.createPairingCode(std::move(dependentName), std::move(dependentType));
}

QCoro::Task<Outcome<Done>> AuthRepositoryImpl::releaseDependent(QString dependentUserId)
{
    return _supervision.releaseDependent(std::move(dependentUserId));
}

QCoro::Task<Outcome<QJsonObject>> AuthRepositoryImpl::setSupervisionLevel(QString dependentUserId, int level)
{
    return _supervision.setSupervisionLevel(std::move(dependentUserId), level);
}

QCoro::Task<Outcome<Done>> AuthRepositoryImpl::respondSupervisionLevel(bool approve, QString requestId)
{
    return _supervision.respondSupervisionLevel(approve, std::move(requestId));
}

QCoro::Task<Outcome<QList<QJsonObject>>> AuthRepositoryImpl::pendingSupervisionRequests()
{
    return _supervision.pendingSupervisionRequests();
}

QCoro::Task<Outcome<QList<QJsonObject>>> AuthRepositoryImpl::myDependents()
{
    return _supervision.myDependents();
}

} // namespace vesk
