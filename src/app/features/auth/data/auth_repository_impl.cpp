#include "auth_repository_impl.h"

#include "account_documents.h"
#include "core/log.h"
#include "core/ordered_json.h"
#include "core/services/http_client.h"
#include "core/services/upload_request.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <cmath>
#include <qcoro/qcorosignal.h>

namespace vesk {

namespace {

const QString kSuperseded = QStringLiteral("A sessão mudou enquanto a resposta chegava.");
// Answer of a request whose repository was destroyed while it waited.
const QString kClosed = QStringLiteral("Falha de conexão com o servidor.");

std::optional<QJsonObject> parseObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// The server's first error message, or `fallback` when the first error carries none.
QString firstError(const QJsonObject &body, const QString &fallback)
{
    const QJsonArray errors = body.value(QStringLiteral("errors")).toArray();
    const QJsonValue message
        = errors.isEmpty() ? QJsonValue() : errors.first().toObject().value(QStringLiteral("message"));
    return message.isString() ? message.toString() : fallback;
}

bool hasErrorList(const QJsonObject &body)
{
    return !body.value(QStringLiteral("errors")).toArray().isEmpty();
}

QJsonValue dataField(const QJsonObject &body, const QString &field)
{
    return body.value(QStringLiteral("data")).toObject().value(field);
}

// A member "as text": strings as they are, numbers and flags spelled out, anything else absent.
std::optional<QString> textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Only a whole number within range is converted; a larger one would not fit the integer.
        if (std::abs(d) < 9.0e18 && d == std::trunc(d))
            return QString::number(qint64(d));
        return QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

QString transportError(const HttpResponse &response)
{
    if (response.timedOut)
        return QStringLiteral("Tempo de resposta esgotado.");
    return response.errorText.isEmpty() ? QStringLiteral("Falha de conexão com o servidor.")
                                        : response.errorText;
}

QString decodeError(const QByteArray &body)
{
    QJsonParseError error {};
    QJsonDocument::fromJson(body, &error);
    return QStringLiteral("Resposta inválida do servidor: %1").arg(error.errorString());
}

Outcome<UserSessionEntity> loginFailure(const QString &error)
{
    logLine("AuthRepositoryImpl", QStringLiteral("Login error: ") + error);
    return Outcome<UserSessionEntity>::failure(error);
}

QString describeFailure(const HttpResponse &response)
{
    return response.status == 0 ? transportError(response) : decodeError(response.body);
}

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

} // namespace

AuthRepositoryImpl::AuthRepositoryImpl(HttpClient &http, SecureSessionStorage session, QUrl accountServer,
                                       QUrl chatServer, AccountDeadlines deadlines, QObject *parent)
    : QObject(parent)
    , _http(http)
    , _session(std::move(session))
    , _graphql(accountServer.resolved(QUrl(QStringLiteral("/graphql"))))
    , _chatServer(std::move(chatServer))
    , _deadlines(deadlines)
{ }

QCoro::Task<HttpResponse> AuthRepositoryImpl::post(QString document, QJsonObject variables, bool withToken,
                                                   std::chrono::milliseconds deadline,
                                                   QList<std::pair<QByteArray, QByteArray>> headers)
{
    QJsonObject body {{QStringLiteral("query"), document}};
    if (!variables.isEmpty())
        body.insert(QStringLiteral("variables"), variables);
    HttpRequestOptions options;
    options.deadline = deadline;
    options.headers = std::move(headers);
    options.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    if (withToken) {
        const QPointer<AuthRepositoryImpl> self(this);
        options.token = co_await _session.read(SecureSessionStorage::kAuthToken);
        if (!self) {
            HttpResponse closed;
            closed.error = QNetworkReply::OperationCanceledError;
            closed.errorText = kClosed;
            co_return closed;
        }
    }
    co_return co_await _http.postJson(_graphql, QJsonDocument(body).toJson(QJsonDocument::Compact), options);
}

QCoro::Task<Outcome<QJsonObject>> AuthRepositoryImpl::operation(QString document, QJsonObject variables,
                                                                QString fallback, ErrorRule rule)
{
    const HttpResponse response = co_await post(document, variables);
    if (response.status == 0)
        co_return Outcome<QJsonObject>::failure(transportError(response));
    const auto body = parseObject(response.body);
    if (!body)
        co_return Outcome<QJsonObject>::failure(decodeError(response.body));
    const bool failed = rule == AnyErrors ? body->contains(QStringLiteral("errors")) : hasErrorList(*body);
    if (failed)
        co_return Outcome<QJsonObject>::failure(firstError(*body, fallback));
    co_return Outcome<QJsonObject>::success(body->value(QStringLiteral("data")).toObject());
}

QCoro::Task<bool> AuthRepositoryImpl::writeSession(quint64 generation, SessionWrite write)
{
    const QPointer<AuthRepositoryImpl> self(this);
    while (_writing) {
        co_await qCoro(this, &AuthRepositoryImpl::sessionWritesIdle);
        if (!self)
            co_return false;
    }
    if (generation != _generation) {
        logLine("AuthRepositoryImpl", QStringLiteral("late answer dropped: the session changed meanwhile"));
        co_return false;
    }
    _writing = true;
    bool written = false;
    if (write.clear)
        written = co_await _session.clearSession();
    else if (!write.key.isEmpty())
        written = co_await _session.write(write.key, write.value);
    else
        written = co_await _session.replaceSession(write.session);
    if (!self)
        co_return written;
    _writing = false;
    Q_EMIT sessionWritesIdle();
    co_return written;
}

UserSessionEntity AuthRepositoryImpl::sessionFromUser(const QJsonObject &user, const QString &fallbackEmail)
{
    UserSessionEntity session;
    session.corporationId = textOf(user.value(QStringLiteral("corporationId")));
    const bool hasCompany = session.corporationId && !session.corporationId->isEmpty();
    const auto company = textOf(user.value(QStringLiteral("companyName")));
    session.companyName = hasCompany ? (company && !company->isEmpty() ? *company : QStringLiteral("Empresa"))
                                     : QStringLiteral("Espaço Pessoal");
    session.personId = textOf(user.value(QStringLiteral("personId")));
    session.id = textOf(user.value(QStringLiteral("id"))).value_or(QString());
    const auto email = textOf(user.value(QStringLiteral("email")));
    session.email = email.value_or(fallbackEmail);
    session.name
        = textOf(user.value(QStringLiteral("name"))).value_or(email.value_or(QStringLiteral("Usuário")));
    session.token = textOf(user.value(QStringLiteral("token"))).value_or(QString());
    session.role = textOf(user.value(QStringLiteral("role")));
    const QJsonValue avatarUrl = user.value(QStringLiteral("avatarUrl"));
    if (avatarUrl.isString() && !avatarUrl.toString().isEmpty())
        session.avatarUrl = avatarUrl.toString();
    return session;
}

QString AuthRepositoryImpl::writeFailure(quint64 generation, const QString &fallback) const
{
    return generation != _generation ? kSuperseded : fallback;
}

QCoro::Task<Outcome<UserSessionEntity>> AuthRepositoryImpl::establish(quint64 generation, QJsonObject user,
                                                                      QString fallbackEmail)
{
    const UserSessionEntity session = sessionFromUser(user, fallbackEmail);
    SessionWrite write;
    write.session = session.toStoredValues();
    const QPointer<AuthRepositoryImpl> self(this);
    const bool stored = co_await writeSession(generation, write);
    if (!self || generation != _generation)
        co_return Outcome<UserSessionEntity>::failure(kSuperseded);
    if (!stored)
        co_return Outcome<UserSessionEntity>::failure(QStringLiteral("Não foi possível salvar a sessão."));
    co_return Outcome<UserSessionEntity>::success(session);
}

QCoro::Task<Outcome<UserSessionEntity>> AuthRepositoryImpl::login(QString email, QString password)
{
    const quint64 generation = ++_generation;
    const QJsonObject variables {{QStringLiteral("email"), email.trimmed()},
                                 {QStringLiteral("password"), password}};
    const QPointer<AuthRepositoryImpl> self(this);
    const HttpResponse response = co_await post(account_documents::login, variables, false);
    if (!self)
        co_return loginFailure(kClosed);
    if (response.status == 0)
        co_return loginFailure(transportError(response));
    std::optional<QJsonObject> body;
    if (response.status == 200)
        body = parseObject(response.body);
    if (response.status == 200 && !body)
        co_return loginFailure(decodeError(response.body));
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
        const bool rejected = message.contains(QStringLiteral("INTERNAL_ERROR"))
            || lower.contains(QStringLiteral("unauthorized")) || lower.contains(QStringLiteral("forbidden"));
        if (rejected)
            co_return loginFailure(QStringLiteral("E-mail ou senha incorretos."));
        co_return loginFailure(message);
    }
    co_return loginFailure(QStringLiteral("Falha na autenticação (%1)").arg(response.status));
}

QCoro::Task<Outcome<UserSessionEntity>> AuthRepositoryImpl::redeemPairing(QString code)
{
    const QString fallback = QStringLiteral("Código de pareamento inválido ou expirado.");
    const quint64 generation = ++_generation;
    const QJsonObject variables {{QStringLiteral("code"), code}};
    const QPointer<AuthRepositoryImpl> self(this);
    const HttpResponse response = co_await post(account_documents::redeemPairingCode, variables, false);
    if (!self)
        co_return Outcome<UserSessionEntity>::failure(kClosed);
    if (response.status == 0)
        co_return Outcome<UserSessionEntity>::failure(transportError(response));
    const auto body = parseObject(response.body);
    if (!body)
        co_return Outcome<UserSessionEntity>::failure(fallback);
    const QJsonValue user = dataField(*body, QStringLiteral("redeemPairingCode"));
    if (user.isObject())
        co_return co_await establish(generation, user.toObject(), QString());
    co_return Outcome<UserSessionEntity>::failure(firstError(*body, fallback));
}

QCoro::Task<std::optional<UserSessionEntity>> AuthRepositoryImpl::restoreSession()
{
    // The storage is copied: the reads below go on even if this repository is destroyed meanwhile.
    const SecureSessionStorage storage = _session;
    const QPointer<AuthRepositoryImpl> self(this);
    const auto token = co_await storage.read(SecureSessionStorage::kAuthToken);
    const auto id = co_await storage.read(SecureSessionStorage::kUserId);
    const auto email = co_await storage.read(SecureSessionStorage::kUserEmail);
    if (!self || !token || token->isEmpty() || !id || !email)
        co_return std::nullopt;

    const HttpResponse response
        = co_await post(account_documents::validateSessionToken, {}, true, _deadlines.sessionCheck);
    if (response.status == 0) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("restoreSession validation error: ") + transportError(response));
        co_return std::nullopt;
    }
    if (response.status != 200)
        co_return std::nullopt;
    const auto body = parseObject(response.body);
    if (!body) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("restoreSession validation error: ") + decodeError(response.body));
        co_return std::nullopt;
    }
    if (body->contains(QStringLiteral("errors"))) {
        logLine(
            "AuthRepositoryImpl",
            QStringLiteral("restoreSession: token check returned errors: ")
                + QString::fromUtf8(OrderedJsonObject::encodeValue(body->value(QStringLiteral("errors")))));
        co_return std::nullopt;
    }

    UserSessionEntity session;
    session.id = *id;
    session.email = *email;
    session.token = *token;
    session.name = (co_await storage.read(SecureSessionStorage::kUserName)).value_or(*email);
    session.role = co_await storage.read(SecureSessionStorage::kUserRole);
    session.companyName = co_await storage.read(SecureSessionStorage::kCompanyName);
    session.corporationId = co_await storage.read(SecureSessionStorage::kCorporationId);
    session.personId = co_await storage.read(SecureSessionStorage::kPersonId);
    session.avatarUrl = co_await storage.read(SecureSessionStorage::kAvatarUrl);
    co_return session;
}

QCoro::Task<Outcome<Done>> AuthRepositoryImpl::logout()
{
    const quint64 generation = ++_generation;
    SessionWrite write;
    write.clear = true;
    const QString sessionFile = _session.filePath();
    const bool cleared = co_await writeSession(generation, write);
    if (cleared)
        co_return Outcome<Done>::success({});
    // Keys that cannot be removed must not outlive the sign-out: the whole file goes.
    QFile file(sessionFile);
    if (!file.exists() || file.remove()) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("logout: session keys could not be removed; file deleted"));
        co_return Outcome<Done>::success({});
    }
    co_return Outcome<Done>::failure(QStringLiteral("Não foi possível encerrar a sessão: ")
                                     + file.errorString());
}

QCoro::Task<bool> AuthRepositoryImpl::checkProfileComplete(QString personId)
{
    const QJsonObject variables {{QStringLiteral("personId"), personId}};
    const HttpResponse response
        = co_await post(account_documents::personProfileStatus, variables, false, _deadlines.profileLookup);
    std::optional<QJsonObject> body;
    if (response.status != 0)
        body = parseObject(response.body);
    if (!body) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("checkProfileComplete error: ") + describeFailure(response));
        co_return false;
    }
    co_return dataField(*body, QStringLiteral("personProfileStatus")) == QJsonValue(true);
}

QCoro::Task<std::optional<QJsonObject>> AuthRepositoryImpl::findPersonByCpf(QString cpf)
{
    const QJsonObject variables {{QStringLiteral("cpf"), cpf}};
    const HttpResponse response
        = co_await post(account_documents::personByCpf, variables, true, _deadlines.profileLookup);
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

QCoro::Task<Outcome<QString>> AuthRepositoryImpl::completeProfile(ProfileCompletion profile)
{
    const QString fallback = QStringLiteral("Falha ao salvar seu perfil.");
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
    const QPointer<AuthRepositoryImpl> self(this);
    const auto data
        = co_await operation(account_documents::completeMyProfile, variables, fallback, AnyErrors);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    if (!data.ok())
        co_return Outcome<QString>::failure(data.error());
    const auto personId = textOf(
        data.value().value(QStringLiteral("completeMyProfile")).toObject().value(QStringLiteral("personId")));
    if (!personId || personId->isEmpty())
        co_return Outcome<QString>::failure(fallback);
    SessionWrite write;
    write.key = SecureSessionStorage::kPersonId;
    write.value = *personId;
    const bool written = co_await writeSession(generation, write);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    if (!written)
        co_return Outcome<QString>::failure(writeFailure(generation, fallback));
    co_return Outcome<QString>::success(*personId);
}

QCoro::Task<Outcome<QString>> AuthRepositoryImpl::updateMyAvatar(QString filePath, QString personId)
{
    const QString fallback = QStringLiteral("Falha ao salvar a foto.");
    const quint64 generation = _generation;
    const QPointer<AuthRepositoryImpl> self(this);
    const auto token = co_await _session.read(SecureSessionStorage::kAuthToken);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    const QList<MultipartPart> parts {
        MultipartPart::field(QStringLiteral("purpose"), QStringLiteral("avatar")),
        MultipartPart::file(QStringLiteral("file"), QFileInfo(filePath).fileName(), filePath)};
    const UploadResult upload = co_await UploadRequest::send(_http, _chatServer, token, parts);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    if (upload.status != 0 && upload.status != 200)
        co_return Outcome<QString>::failure(QStringLiteral("Falha ao enviar a foto (%1)").arg(upload.status));
    if (!upload.stored())
        co_return Outcome<QString>::failure(upload.error);

    const QString photoUrl = upload.storedUrl->toString();
    const QJsonObject variables {{QStringLiteral("personId"), personId},
                                 {QStringLiteral("avatarUrl"), photoUrl}};
    const auto data = co_await operation(account_documents::updateMyAvatar, variables, fallback, AnyErrors);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    if (!data.ok())
        co_return Outcome<QString>::failure(data.error());
    SessionWrite write;
    write.key = SecureSessionStorage::kAvatarUrl;
    write.value = photoUrl;
    const bool written = co_await writeSession(generation, write);
    if (!self)
        co_return Outcome<QString>::failure(kClosed);
    if (!written)
        co_return Outcome<QString>::failure(writeFailure(generation, fallback));
    co_return Outcome<QString>::success(photoUrl);
}

QString AuthRepositoryImpl::memberEmoji(const QString &address)
{
    static const std::pair<const char *, const char *> table[]
        = {{"ana", "🦊"}, {"bruno", "🐻"}, {"carla", "🐱"}, {"diego", "🐼"}, {"elisa", "🦉"}};
    const QString lower = address.toLower();
    for (const auto &[name, emoji] : table) {
        if (lower.contains(QLatin1String(name)))
            return QString::fromUtf8(emoji);
    }
    return QStringLiteral("👤");
}

QList<WorkspaceMemberEntity> AuthRepositoryImpl::membersFromUsers(const QJsonArray &users)
{
    QList<WorkspaceMemberEntity> members;
    QHash<QString, qsizetype> placeOf;
    for (const QJsonValue &element : users) {
        const QJsonObject user = element.toObject();
        const QString address
            = textOf(user.value(QStringLiteral("email")))
                  .value_or(textOf(user.value(QStringLiteral("username"))).value_or(QString()));
        const QString key = address.section(QLatin1Char('@'), 0, 0).toLower();
        if (key.isEmpty() || key == QLatin1String("admin"))
            continue;
        WorkspaceMemberEntity member;
        member.id = textOf(user.value(QStringLiteral("id"))).value_or(key);
        member.username = key;
        member.email = address;
        const auto name = textOf(user.value(QStringLiteral("name")));
        member.name = name && !name->isEmpty() ? *name : key;
        const auto role = textOf(user.value(QStringLiteral("role")));
        member.role = role && !role->isEmpty() ? *role : QStringLiteral("Membro");
        member.isOnline = false;
        member.avatar = memberEmoji(address);
        const auto avatarUrl = textOf(user.value(QStringLiteral("avatarUrl")));
        if (avatarUrl && !avatarUrl->isEmpty())
            member.avatarUrl = *avatarUrl;
        if (placeOf.contains(key)) {
            members[placeOf.value(key)] = member;
        } else {
            placeOf.insert(key, members.size());
            members.append(member);
        }
    }
    return members;
}

QCoro::Task<QList<WorkspaceMemberEntity>> AuthRepositoryImpl::getWorkspaceMembers()
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    const QPointer<AuthRepositoryImpl> self(this);
    if (const auto corporation = co_await _session.read(SecureSessionStorage::kCorporationId))
        headers.append({"X-Corporation-Id", corporation->toUtf8()});
    if (!self)
        co_return {};
    const HttpResponse response
        = co_await post(account_documents::getAllUsers, {}, true, _deadlines.memberList, headers);
    if (response.status == 0) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("getWorkspaceMembers error: ") + transportError(response));
        co_return {};
    }
    if (response.status != 200)
        co_return {};
    const auto body = parseObject(response.body);
    if (!body) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("getWorkspaceMembers error: ") + decodeError(response.body));
        co_return {};
    }

    co_return membersFromUsers(dataField(*body, QStringLiteral("allUsers")).toArray());
}

QCoro::Task<Outcome<QString>> AuthRepositoryImpl::createPairingCode(QString dependentName,
                                                                    QString dependentType)
{
    const QString fallback = QStringLiteral("Não foi possível gerar o código.");
    const QJsonObject variables {{QStringLiteral("dependentType"), dependentType},
                                 {QStringLiteral("dependentName"), dependentName}};
    const auto data = co_await operation(account_documents::createPairingCode, variables, fallback);
    if (!data.ok())
        co_return Outcome<QString>::failure(data.error());
    const auto code = textOf(
        data.value().value(QStringLiteral("createPairingCode")).toObject().value(QStringLiteral("code")));
    if (!code)
        co_return Outcome<QString>::failure(fallback);
    co_return Outcome<QString>::success(*code);
}

QCoro::Task<Outcome<Done>> AuthRepositoryImpl::releaseDependent(QString dependentUserId)
{
    const QJsonObject variables {{QStringLiteral("dependentUserId"), dependentUserId}};
    const QString fallback = QStringLiteral("Não foi possível liberar essa conta.");
    const auto data = co_await operation(account_documents::releaseDependent, variables, fallback);
    if (!data.ok())
        co_return Outcome<Done>::failure(data.error());
    co_return Outcome<Done>::success({});
}

QCoro::Task<Outcome<QJsonObject>> AuthRepositoryImpl::setSupervisionLevel(QString dependentUserId, int level)
{
    const QString fallback = QStringLiteral("Não foi possível atualizar o nível.");
    const QJsonObject variables {{QStringLiteral("dependentUserId"), dependentUserId},
                                 {QStringLiteral("level"), level}};
    const auto data = co_await operation(account_documents::setSupervisionLevel, variables, fallback);
    if (!data.ok())
        co_return data;
    const QJsonValue result = data.value().value(QStringLiteral("setSupervisionLevel"));
    if (!result.isObject())
        co_return Outcome<QJsonObject>::failure(fallback);
    co_return Outcome<QJsonObject>::success(result.toObject());
}

QCoro::Task<Outcome<Done>> AuthRepositoryImpl::respondSupervisionLevel(bool approve, QString requestId)
{
    const QJsonObject variables {{QStringLiteral("requestId"), requestId},
                                 {QStringLiteral("approve"), approve}};
    const QString fallback = QStringLiteral("Não foi possível responder à solicitação.");
    const auto data = co_await operation(account_documents::respondSupervisionLevel, variables, fallback);
    if (!data.ok())
        co_return Outcome<Done>::failure(data.error());
    co_return Outcome<Done>::success({});
}

QCoro::Task<Outcome<QList<QJsonObject>>> AuthRepositoryImpl::listOperation(QString document, QString field,
                                                                           QString fallback)
{
    const auto data = co_await operation(document, {}, fallback);
    if (!data.ok())
        co_return Outcome<QList<QJsonObject>>::failure(data.error());
    QList<QJsonObject> list;
    for (const QJsonValue &element : data.value().value(field).toArray()) {
        if (!element.isObject())
            co_return Outcome<QList<QJsonObject>>::failure(fallback);
        list.append(element.toObject());
    }
    co_return Outcome<QList<QJsonObject>>::success(list);
}

QCoro::Task<Outcome<QList<QJsonObject>>> AuthRepositoryImpl::pendingSupervisionRequests()
{
    return listOperation(account_documents::pendingSupervisionRequests,
                         QStringLiteral("pendingSupervisionRequests"),
                         QStringLiteral("Não foi possível carregar as solicitações."));
}

QCoro::Task<Outcome<QList<QJsonObject>>> AuthRepositoryImpl::myDependents()
{
    return listOperation(account_documents::myDependents, QStringLiteral("myDependents"),
                         QStringLiteral("Não foi possível carregar seus dependentes."));
}

} // namespace vesk
