#pragma once

#include "features/auth/data/secure_session_storage.h"
#include "features/auth/domain/auth_repository.h"

#include <QJsonArray>
#include <QObject>
#include <QUrl>
#include <chrono>

namespace vesk {

class HttpClient;
struct HttpResponse;

// Whole-answer deadlines of the account-server requests that have one.
struct AccountDeadlines
{
    std::chrono::milliseconds sessionCheck {6000};
    std::chrono::milliseconds profileLookup {6000};
    std::chrono::milliseconds memberList {4000};
};

// The account server over GraphQL. It keeps nothing of the user but what the session file holds;
// the one thing it counts is which sign-in or sign-out came last, so that an answer arriving after a
// newer sign-in, pairing or sign-out never writes the session file.
class AuthRepositoryImpl : public QObject, public AuthRepository
{
    Q_OBJECT

public:
    AuthRepositoryImpl(HttpClient &http, SecureSessionStorage session, QUrl accountServer, QUrl chatServer,
                       AccountDeadlines deadlines = {}, QObject *parent = nullptr);

    QCoro::Task<Outcome<UserSessionEntity>> login(QString email, QString password) override;
    QCoro::Task<Outcome<UserSessionEntity>> redeemPairing(QString code) override;
    QCoro::Task<std::optional<UserSessionEntity>> restoreSession() override;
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

    // The account's session built from a user object of the server (sign-in or pairing).
    static UserSessionEntity sessionFromUser(const QJsonObject &user, const QString &fallbackEmail);
    // The member list from the server's users: keyed by the address's local part, in first-seen order.
    static QList<WorkspaceMemberEntity> membersFromUsers(const QJsonArray &users);
    // A member's emoji: the first name of a small table found in the address, else "👤".
    static QString memberEmoji(const QString &address);

Q_SIGNALS:
    void sessionWritesIdle();

private:
    QCoro::Task<HttpResponse> post(QString document, QJsonObject variables = {}, bool withToken = true,
                                   std::chrono::milliseconds deadline = std::chrono::milliseconds(0),
                                   QList<std::pair<QByteArray, QByteArray>> headers = {});
    // Writes to the session file one after another, and only for the sign-in state `generation`.
    // Whether any `errors` member fails an operation, or only a non-empty list of errors.
    enum ErrorRule { ErrorList, AnyErrors };
    // The `data` object of an operation's answer, or its failure text: the transport's, an answer that
    // is not JSON, or the server's first error (else `fallback`).
    QCoro::Task<Outcome<QJsonObject>> operation(QString document, QJsonObject variables, QString fallback,
                                                ErrorRule rule = ErrorList);
    // One change of the session file: the whole session, one key, or sign-out.
    struct SessionWrite
    {
        QHash<QString, QString> session;
        QString key;
        QString value;
        bool clear = false;
    };
    QCoro::Task<bool> writeSession(quint64 generation, SessionWrite write);
    QCoro::Task<Outcome<UserSessionEntity>> establish(quint64 generation, QJsonObject user,
                                                      QString fallbackEmail);
    // What a failed session write tells: superseded by a newer sign-in state, or `fallback`.
    QString writeFailure(quint64 generation, const QString &fallback) const;
    QCoro::Task<Outcome<QList<QJsonObject>>> listOperation(QString document, QString field, QString fallback);

    HttpClient &_http;
    SecureSessionStorage _session;
    QUrl _graphql;
    QUrl _chatServer;
    AccountDeadlines _deadlines;
    quint64 _generation = 0;
    bool _writing = false;
};

} // namespace vesk
