/*
 * Implements sign-in by e-mail or pairing code, session restore, sign-out, and the profile and
 * avatar updates, each sending its GraphQL document through the shared transport. A generation
 * counter is bumped by login, redeemPairing and logout, and every flow that writes the session
 * file keeps the value it started with. writeSession only changes the file while that value is
 * still current, and it runs writes one at a time using the _writing flag and the
 * sessionWritesIdle signal. Most coroutines hold a QPointer to themselves and check it after
 * awaiting, returning kClosed if the object was destroyed meanwhile.
 */
#include "account_session.h"

#include "account_answer.h"
#include "account_documents.h"
#include "account_records.h"
#include "account_server_transport.h"
#include "core/json_values.h"
#include "core/log.h"
#include "core/ordered_json.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/services/session_file_content.h"
#include "core/services/upload_request.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace vesk {

using namespace account_answer;
using namespace account_records;

namespace {

// Failure text when an answer belongs to an older generation; writeSession, establish and
// writeFailure return it so the caller can tell a newer sign-in or sign-out apart from a storage
// error.
const QString kSuperseded = QStringLiteral("A sessão mudou enquanto a resposta chegava.");

// The stored session's members, read from the file and put together by the content's own reader.
QCoro::Task<std::optional<UserSessionEntity>> storedSession(SecureSessionStorage storage)
{
    // Keys without a stored value are left out of the object, and SessionFileContent::session
    // decides whether what remains makes a session, returning nothing otherwise.
    QJsonObject store;
    for (const QString &key : SecureSessionStorage::sessionKeys()) {
        // Each key is awaited in turn, so the reads run one after another rather than in parallel.
        const std::optional<QString> value = co_await storage.read(key);
        if (value)
            store.insert(key, *value);
    }
    co_return SessionFileContent::session(store);
}

// Every failing exit of login passes through here, so each failure is logged once before the
// Outcome is returned.
Outcome<UserSessionEntity> loginFailure(const QString &error)
{
    logLine("AuthRepositoryImpl", QStringLiteral("Login error: ") + error);
    return Outcome<UserSessionEntity>::failure(error);
}

} // namespace

// The transport is held by reference and must outlive this object; AuthRepositoryImpl declares its
// transport before this member, so it is constructed first.
AccountSession::AccountSession(AccountServerTransport &transport, QUrl chatServer, AccountDeadlines deadlines,
                               QObject *parent)
    : QObject(parent)
    , _transport(transport)
    , _chatServer(std::move(chatServer))
    , _deadlines(deadlines)
{ }

// Example: login stamps generation 3, and logout bumps it to 4 before the login answer arrives;
// establish then calls writeSession(3, ...) and gets kSuperseded, so the sign-in never overwrites
// the cleared file.
QCoro::Task<FileWriteResult> AccountSession::writeSession(quint64 generation, SessionWrite write)
{
    const QPointer<AccountSession> self(this);
    // A loop rather than a single wait, because several waiters resume on one signal and the first
    // to resume takes the slot again, so the rest must wait once more.
    while (_writing) {
        co_await qCoro(this, &AccountSession::sessionWritesIdle);
        // The object was destroyed while waiting, so no member may be touched; the write fails
        // with kClosed.
        if (!self)
            co_return FileWriteResult::failed(0, kClosed);
    }
    // The generation is checked only after waiting, so a write queued behind a sign-out is dropped
    // when that sign-out has bumped the counter.
    if (generation != _generation) {
        logLine("AuthRepositoryImpl", QStringLiteral("late answer dropped: the session changed meanwhile"));
        co_return FileWriteResult::failed(0, kSuperseded);
    }
    // The slot is claimed before the first await, so no other call can start its own write in
    // between.
    _writing = true;
    std::optional<FileWriteResult> written;
    // Precedence: clear wins, then a single key, and only when the key is empty is the whole
    // session replaced.
    if (write.clear)
        written = co_await _transport.session().clearSession();
    else if (!write.key.isEmpty())
        written = co_await _transport.session().write(write.key, write.value);
    else
        written = co_await _transport.session().replaceSession(write.session);
    // Destroyed during the write: the result is returned without clearing _writing or emitting,
    // since the members no longer exist.
    if (!self)
        co_return *written;
    // Releases the slot and wakes every queued writer; without the emit, waiters in the loop above
    // would never resume.
    _writing = false;
    Q_EMIT sessionWritesIdle();
    co_return *written;
}

QString AccountSession::writeFailure(quint64 generation, const QString &fallback,
                                     const FileWriteResult &result) const
{
    // A newer generation overrides the write's own error, so a caller sees kSuperseded rather than
    // a disk message when the session changed meanwhile.
    return generation != _generation ? kSuperseded : result.userMessage(fallback);
}

QCoro::Task<Outcome<UserSessionEntity>> AccountSession::establish(quint64 generation, QJsonObject user,
                                                                  QString fallbackEmail)
{
    // The entity is built from the server's user object, with fallbackEmail passed along, and all
    // its values are stored with one replaceSession write.
    const UserSessionEntity session = sessionFromUser(user, fallbackEmail);
    SessionWrite write;
    write.session = SecureSessionStorage::storedValues(session);
    const QPointer<AccountSession> self(this);
    const FileWriteResult stored = co_await writeSession(generation, write);
    // The generation is checked again after the write: a sign-out started during the write means
    // this sign-in is reported as superseded, even though the file was written before the sign-out
    // clears it.
    if (!self || generation != _generation)
        co_return Outcome<UserSessionEntity>::failure(kSuperseded);
    if (!stored.ok()) {
        co_return Outcome<UserSessionEntity>::failure(
            stored.userMessage(QStringLiteral("Não foi possível salvar a sessão.")));
    }
    co_return Outcome<UserSessionEntity>::success(session);
}

QCoro::Task<Outcome<UserSessionEntity>> AccountSession::login(QString email, QString password)
{
    // Bumping first makes any pending sign-in, pairing or sign-out answer superseded from now on.
    const quint64 generation = ++_generation;
    const QJsonObject variables {{QStringLiteral("email"), email.trimmed()},
                                 {QStringLiteral("password"), password}};
    const QPointer<AccountSession> self(this);
    // Sent without the stored token.
    const HttpResponse response = co_await _transport.post(account_documents::login, variables, false);
    if (!self)
        co_return loginFailure(kClosed);
    if (response.status == 0)
        co_return loginFailure(transportError(response));
    std::optional<QJsonObject> body;
    // Only a 200 answer is parsed; any other status leaves body empty and falls through to the
    // status text. Example: status 401 gives "Falha na autenticação (401)".
    if (response.status == 200)
        body = parseObject(response.body);
    if (response.status == 200 && !body)
        co_return loginFailure(decodeError(response.body));
    // A login object in the data wins over any errors, and the session is established from it.
    if (body && dataField(*body, QStringLiteral("login")).isObject()) {
        const QJsonObject user = dataField(*body, QStringLiteral("login")).toObject();
        auto outcome = co_await establish(generation, user, email);
        if (!outcome.ok())
            co_return loginFailure(outcome.error());
        co_return outcome;
    }
    if (body && hasErrorList(*body)) {
        const QString message = firstError(*body, QStringLiteral("Credenciais inválidas"));
        const QString lower = message.toLower();
        // INTERNAL_ERROR is matched case-sensitively, unauthorized and forbidden in any case.
        // Example: "Forbidden: bad password" lowers to contain "forbidden", so the user sees
        // "E-mail ou senha incorretos."; any other error text is shown as the server sent it.
        const bool rejected = message.contains(QStringLiteral("INTERNAL_ERROR"))
            || lower.contains(QStringLiteral("unauthorized")) || lower.contains(QStringLiteral("forbidden"));
        if (rejected)
            co_return loginFailure(QStringLiteral("E-mail ou senha incorretos."));
        co_return loginFailure(message);
    }
    co_return loginFailure(QStringLiteral("Falha na autenticação (%1)").arg(response.status));
}

QCoro::Task<Outcome<UserSessionEntity>> AccountSession::redeemPairing(QString code)
{
    const QString fallback = QStringLiteral("Código de pareamento inválido ou expirado.");
    // Bumped like login, so pairing supersedes any earlier pending sign-in or sign-out.
    const quint64 generation = ++_generation;
    const QJsonObject variables {{QStringLiteral("code"), code}};
    const QPointer<AccountSession> self(this);
    const HttpResponse response
        = co_await _transport.post(account_documents::redeemPairingCode, variables, false);
    if (!self)
        co_return Outcome<UserSessionEntity>::failure(kClosed);
    if (response.status == 0)
        co_return Outcome<UserSessionEntity>::failure(transportError(response));
    // Unlike login, the body is parsed whatever the HTTP status, and an unparseable body gives the
    // fallback rather than a decode error.
    const auto body = parseObject(response.body);
    if (!body)
        co_return Outcome<UserSessionEntity>::failure(fallback);
    const QJsonValue user = dataField(*body, QStringLiteral("redeemPairingCode"));
    if (user.isObject())
        co_return co_await establish(generation, user.toObject(), QString());
    co_return Outcome<UserSessionEntity>::failure(firstError(*body, fallback));
}

QCoro::Task<RestoredSession> AccountSession::restoreSession()
{
    // The storage is copied: the read below goes on even if this repository is destroyed meanwhile.
    const SecureSessionStorage storage = _transport.session();
    const QPointer<AccountSession> self(this);
    const std::optional<UserSessionEntity> stored = co_await storedSession(storage);
    RestoredSession restored;
    // Without a stored session no server call is made, and restored returns with no session set.
    if (!self || !stored)
        co_return restored;

    // The token check uses the sessionCheck deadline instead of the transport's default.
    const HttpResponse response = co_await _transport.post(account_documents::validateSessionToken, {}, true,
                                                           _deadlines.sessionCheck);
    // Network failures, other non-200 statuses and undecodable bodies leave the stored session
    // unconfirmed but not refused. Example: 500 returns with refused false, 403 with refused true.
    if (response.status == 0) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("restoreSession validation error: ") + transportError(response));
        co_return restored;
    }
    if (response.status != 200) {
        // Refused by the server (not a server in trouble): the token is no longer valid.
        restored.refused = response.status == 401 || response.status == 403;
        co_return restored;
    }
    const auto body = parseObject(response.body);
    if (!body) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("restoreSession validation error: ") + decodeError(response.body));
        co_return restored;
    }
    // Any errors member counts as refused here, even an empty one, whereas login only tests
    // hasErrorList.
    if (body->contains(QStringLiteral("errors"))) {
        logLine(
            "AuthRepositoryImpl",
            QStringLiteral("restoreSession: token check returned errors: ")
                + QString::fromUtf8(OrderedJsonObject::encodeValue(body->value(QStringLiteral("errors")))));
        restored.refused = true;
        co_return restored;
    }
    // Only a 200 JSON answer with no errors member restores the stored session; the answer's data
    // is not read.
    restored.session = stored;
    co_return restored;
}

QCoro::Task<Outcome<Done>> AccountSession::logout()
{
    // Bumping first means any sign-in still waiting for its answer cannot write the session file
    // after this sign-out.
    const quint64 generation = ++_generation;
    SessionWrite write;
    write.clear = true;
    const QString sessionFile = _transport.session().filePath();
    const FileWriteResult cleared = co_await writeSession(generation, write);
    if (cleared.ok())
        co_return Outcome<Done>::success({});
    // Keys that cannot be removed must not outlive the sign-out: the whole file goes.
    QFile file(sessionFile);
    // Succeeds if the file is already gone or could be deleted; only a failed deletion reports an
    // error, carrying QFile's own error text.
    if (!file.exists() || file.remove()) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("logout: session keys could not be removed; file deleted"));
        co_return Outcome<Done>::success({});
    }
    co_return Outcome<Done>::failure(QStringLiteral("Não foi possível encerrar a sessão: ")
                                     + file.errorString());
}

QCoro::Task<bool> AccountSession::checkProfileComplete(QString personId)
{
    const QJsonObject variables {{QStringLiteral("personId"), personId}};
    // Sent without the token and with the profileLookup deadline; the body is parsed for any
    // non-zero status, so a non-200 JSON answer is still read.
    const HttpResponse response = co_await _transport.post(account_documents::personProfileStatus, variables,
                                                           false, _deadlines.profileLookup);
    std::optional<QJsonObject> body;
    if (response.status != 0)
        body = parseObject(response.body);
    if (!body) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("checkProfileComplete error: ") + describeFailure(response));
        co_return false;
    }
    // Only a JSON true counts. Example: the string "true", null or a missing field all give false,
    // as does any failure above.
    co_return dataField(*body, QStringLiteral("personProfileStatus")) == QJsonValue(true);
}

QCoro::Task<std::optional<QJsonObject>> AccountSession::findPersonByCpf(QString cpf)
{
    const QJsonObject variables {{QStringLiteral("cpf"), cpf}};
    // Sent with the stored token; nullopt covers a transport failure, an unparseable body and a
    // personByCpf field that is not an object.
    const HttpResponse response
        = co_await _transport.post(account_documents::personByCpf, variables, true, _deadlines.profileLookup);
    std::optional<QJsonObject> body;
    if (response.status != 0)
        body = parseObject(response.body);
    if (!body) {
        // The CPF itself never reaches the log.
        logLine("AuthRepositoryImpl", QStringLiteral("findPersonByCpf error: ") + describeFailure(response));
        co_return std::nullopt;
    }
    const QJsonValue person = dataField(*body, QStringLiteral("personByCpf"));
    if (!person.isObject())
        co_return std::nullopt;
    co_return person.toObject();
}

QCoro::Task<Outcome<QString>> AccountSession::completeProfile(ProfileCompletion profile)
{
    const QString fallback = QStringLiteral("Falha ao salvar seu perfil.");
    // The generation is read, not bumped: a sign-in or sign-out during the request makes the
    // personId write below superseded.
    const quint64 generation = _generation;
    const QJsonObject variables {{QStringLiteral("username"), profile.username},
                                 {QStringLiteral("personId"), orNull(profile.personId)},
                                 {QStringLiteral("firstName"), profile.firstName},
                                 {QStringLiteral("surName"), profile.surName},
                                 {QStringLiteral("nickname"), orNull(profile.nickname)},
                                 {QStringLiteral("socialName"), orNull(profile.socialName)},
                                 {QStringLiteral("cpf"), profile.cpf},
                                 {QStringLiteral("city"), orNull(profile.city)},
                                 {QStringLiteral("state"), orNull(profile.state)}};
    const QPointer<AccountSession> self(this);
    // AnyErrors: any errors member fails the operation, not only a non-empty list.
    const auto data = co_await _transport.operation(account_documents::completeMyProfile, variables, fallback,
                                                    AccountServerTransport::AnyErrors);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    if (!data.ok())
        co_return Outcome<QString>::failure(data.error());
    const auto personId = textOf(
        data.value().value(QStringLiteral("completeMyProfile")).toObject().value(QStringLiteral("personId")));
    // A missing or empty personId gives the fallback, and nothing is written to the session file.
    if (!personId || personId->isEmpty())
        co_return Outcome<QString>::failure(fallback);
    SessionWrite write;
    write.key = SecureSessionStorage::kPersonId;
    write.value = *personId;
    const FileWriteResult written = co_await writeSession(generation, write);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    if (!written.ok())
        co_return Outcome<QString>::failure(writeFailure(generation, fallback, written));
    co_return Outcome<QString>::success(*personId);
}

QCoro::Task<Outcome<QString>> AccountSession::updateMyAvatar(QString filePath, QString personId)
{
    const QString fallback = QStringLiteral("Falha ao salvar a foto.");
    // The generation is kept from the start, so a sign-in or sign-out during the upload or the
    // mutation makes the final write superseded.
    const quint64 generation = _generation;
    const QPointer<AccountSession> self(this);
    const auto token = co_await _transport.session().read(SecureSessionStorage::kAuthToken);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    const QList<MultipartPart> parts {
        MultipartPart::field(QStringLiteral("purpose"), QStringLiteral("avatar")),
        MultipartPart::file(QStringLiteral("file"), QFileInfo(filePath).fileName(), filePath)};
    // The photo is uploaded to the chat server first; the account server and the session file only
    // get its URL after the upload has stored it.
    const UploadResult upload = co_await UploadRequest::send(_transport.http(), _chatServer, token, parts);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    // Status 0 passes this test and is left to stored() and the upload's own error. Example: 413
    // gives "Falha ao enviar a foto (413)".
    if (upload.status != 0 && upload.status != 200)
        co_return Outcome<QString>::failure(QStringLiteral("Falha ao enviar a foto (%1)").arg(upload.status));
    if (!upload.stored())
        co_return Outcome<QString>::failure(upload.error);

    const QString photoUrl = upload.storedUrl->toString();
    const QJsonObject variables {{QStringLiteral("personId"), personId},
                                 {QStringLiteral("avatarUrl"), photoUrl}};
    const auto data = co_await _transport.operation(account_documents::updateMyAvatar, variables, fallback,
                                                    AccountServerTransport::AnyErrors);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    if (!data.ok())
        co_return Outcome<QString>::failure(data.error());
    // The session keeps the new URL only after the account server accepted it, so the file never
    // points at an avatar the server rejected.
    SessionWrite write;
    write.key = SecureSessionStorage::kAvatarUrl;
    write.value = photoUrl;
    const FileWriteResult written = co_await writeSession(generation, write);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    if (!written.ok())
        co_return Outcome<QString>::failure(writeFailure(generation, fallback, written));
    co_return Outcome<QString>::success(photoUrl);
}

} // namespace vesk
