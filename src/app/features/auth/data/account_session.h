#pragma once

#include "account_deadlines.h"
#include "core/atomic_file_writer.h"
#include "core/outcome.h"
#include "core/services/user_session_entity.h"
#include "features/auth/domain/auth_repository.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class AccountServerTransport;

// Signing in, pairing, restoring and signing out, and the profile the session file keeps. The one
// thing it counts is which sign-in or sign-out came last, so that an answer arriving after a newer
// sign-in, pairing or sign-out never writes the session file.
class AccountSession : public QObject
{
    Q_OBJECT

public:
    AccountSession(AccountServerTransport &transport, QUrl chatServer, AccountDeadlines deadlines,
                   QObject *parent = nullptr);

    QCoro::Task<Outcome<UserSessionEntity>> login(QString email, QString password);
    QCoro::Task<Outcome<UserSessionEntity>> redeemPairing(QString code);
    QCoro::Task<RestoredSession> restoreSession();
    QCoro::Task<Outcome<Done>> logout();

    QCoro::Task<bool> checkProfileComplete(QString personId);
    QCoro::Task<Outcome<QString>> completeProfile(ProfileCompletion profile);
    QCoro::Task<std::optional<QJsonObject>> findPersonByCpf(QString cpf);
    QCoro::Task<Outcome<QString>> updateMyAvatar(QString filePath, QString personId);

Q_SIGNALS:
    void sessionWritesIdle();

private:
    // One change of the session file: the whole session, one key, or sign-out.
    struct SessionWrite
    {
        QHash<QString, QString> session;
        QString key;
        QString value;
        bool clear = false;
    };
    // Writes to the session file one after another, and only for the sign-in state `generation`.
    QCoro::Task<FileWriteResult> writeSession(quint64 generation, SessionWrite write);
    QCoro::Task<Outcome<UserSessionEntity>> establish(quint64 generation, QJsonObject user,
                                                      QString fallbackEmail);
    // What a failed session write tells: superseded by a newer sign-in state, or `fallback` (naming a
    // full disk).
    QString writeFailure(quint64 generation, const QString &fallback, const FileWriteResult &result) const;

    AccountServerTransport &_transport;
    QUrl _chatServer;
    AccountDeadlines _deadlines;
    quint64 _generation = 0;
    bool _writing = false;
};

} // namespace vesk
