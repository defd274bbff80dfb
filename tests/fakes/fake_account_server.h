#pragma once

#include "fakes/http_fake_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>

namespace vesk::fakes {

// The account server's stand-in: GraphQL over HTTP on 127.0.0.1, serving the client's fourteen
// operations from a small in-memory directory. Tests can script any operation's answer and read
// what arrived.
class FakeAccountServer : public QObject
{
    Q_OBJECT

public:
    struct User
    {
        QString id;
        QString email;
        QString password;
        QString name;
        QString companyName;
        QString role;
        QString corporationId;
        QString personId;
        QString avatarUrl;
        QString username;
        QString cpf;
        bool profileCompleted = false;
        QString dependentType; // set on accounts made by a pairing code
        QString guardianId;
        int supervisionLevel = 0;
        bool operator==(const User &) const = default;
    };
    struct Answer
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };
    struct Request
    {
        QString operation;
        QJsonObject variables;
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    explicit FakeAccountServer(QObject *parent = nullptr);

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    QUrl baseUrl() const;

    void addUser(const User &user);
    const User *user(const QString &id) const;
    // Gives the account `userId` a person record with `cpf`, complete or not.
    void setPerson(const QString &userId, const QString &personId, const QString &cpf, bool profileCompleted);
    QString issueToken(const QString &userId);
    void revokeToken(const QString &token) { _tokens.remove(token); }
    QString userForToken(const QString &token) const { return _tokens.value(token); }
    // A code made now; like every code, it signs in once and only within `kPairingCodeLifetime`.
    void addPairingCode(const QString &code, const QString &userId);
    static constexpr std::chrono::minutes kPairingCodeLifetime {5};
    // The time pairing codes are made and redeemed at; the wall clock unless a test sets its own.
    void setClock(std::function<QDateTime()> now) { _now = std::move(now); }

    // Every request for `operation` gets `answer` until cleared; a delay holds the answer back.
    void script(const QString &operation, const Answer &answer) { _scripts.insert(operation, answer); }
    void clearScripts() { _scripts.clear(); }
    // Every GraphQL request received so far, oldest first.
    QList<Request> received() const;
    void clearReceived() { _http.clearRequests(); }

Q_SIGNALS:
    void tokenIssued(const QString &token, const QString &userId);

private:
    QString newPairingCode() const;
    static Request parse(const HttpFakeServer::Request &request);
    Answer dispatch(const Request &request, const User *caller);
    QJsonObject sessionObject(const User &user, const QString &token) const;
    // A user as the directory lists it, made again only after the user changed.
    QJsonObject directoryEntry(const User &user);

    HttpFakeServer _http;
    QList<User> _users;
    QHash<QString, QString> _tokens; // token -> user id
    struct PairingCode
    {
        QString userId;
        QDateTime madeAt;
    };
    QHash<QString, PairingCode> _pairingCodes;
    std::function<QDateTime()> _now = [] { return QDateTime::currentDateTimeUtc(); };
    QHash<QString, QJsonObject> _supervisionRequests;
    QHash<QString, Answer> _scripts;
    QHash<QString, std::pair<User, QJsonObject>> _directoryEntries; // user id -> entry
    int _serial = 0;
};

} // namespace vesk::fakes
