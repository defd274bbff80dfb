/*
 * Fakes a GraphQL account service over HTTP. Each request to /graphql is parsed into an operation
 * name, variables and lowercased headers, then answered from a script set for that operation or
 * else by dispatch. Dispatch keeps users, tokens, pairing codes and supervision requests in
 * memory, and one counter numbers tokens, person ids, dependents and requests. Tokens come from
 * Login or a redeemed pairing code and name the caller through the x-auth-token header; each one
 * is also signalled so other fakes can accept it. received parses again what was sent, so tests
 * can inspect it.
 */
#include "fake_account_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace vesk::fakes {

namespace {

using Answer = FakeAccountServer::Answer;

// A GraphQL success: status 200, the body {"data": {field: value}}, and no delay.
Answer data(const QString &field, const QJsonValue &value)
{
    return {200, QJsonDocument(QJsonObject {{QStringLiteral("data"), QJsonObject {{field, value}}}}).toJson(),
            0};
}

// Errors travel with status 200 by default and data set to null; only callers that pass a status
// (401, 400) change it.
Answer error(const QString &message, int status = 200)
{
    const QJsonArray errors {QJsonObject {{QStringLiteral("message"), message}}};
    return {status,
            QJsonDocument(QJsonObject {{QStringLiteral("errors"), errors}, {QStringLiteral("data"), {}}})
                .toJson(),
            0};
}

// The name after a leading query or mutation keyword: "mutation Login($email: String!)" gives
// "Login". An anonymous or otherwise shaped document gives an empty string, which no branch of
// dispatch matches.
QString operationName(const QString &document)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(?:query|mutation)\\s+(\\w+)"));
    return pattern.match(document).captured(1);
}

} // namespace

FakeAccountServer::FakeAccountServer(QObject *parent)
    : QObject(parent)
{
    // A script for the operation wins over dispatch, even for operations that need a caller, and
    // its delay is passed on to the reply. The header is looked up in lowercase because parse
    // lowercases every header name; a missing or unknown token looks up an empty user id.
    _http.setHandler(QStringLiteral("/graphql"), [this](const HttpFakeServer::Request &raw) {
        const Request request = parse(raw);
        const Answer answer = _scripts.contains(request.operation)
            ? _scripts.value(request.operation)
            : dispatch(request,
                       user(_tokens.value(QString::fromUtf8(request.headers.value("x-auth-token")))));
        HttpFakeServer::Reply reply = HttpFakeServer::Reply::json(answer.body, answer.status);
        reply.delay = std::chrono::milliseconds(answer.delayMs);
        return reply;
    });
}

bool FakeAccountServer::listen(quint16 port)
{
    return _http.listenOnLoopback(port);
}

QUrl FakeAccountServer::baseUrl() const
{
    return _http.baseUrl();
}

// A body that is not a JSON object gives an empty operation and no variables, so such a request
// ends in the 401 or the 400 answer of dispatch.
FakeAccountServer::Request FakeAccountServer::parse(const HttpFakeServer::Request &raw)
{
    Request request;
    request.body = raw.body;
    for (const auto &[name, value] : raw.headers)
        request.headers.insert(name.toLower(), value);
    const QJsonObject body = QJsonDocument::fromJson(raw.body).object();
    request.operation = operationName(body.value(QStringLiteral("query")).toString());
    request.variables = body.value(QStringLiteral("variables")).toObject();
    return request;
}

// Parses the raw requests the HTTP fake kept, so scripted requests are listed too.
QList<FakeAccountServer::Request> FakeAccountServer::received() const
{
    QList<Request> list;
    for (const auto &raw : _http.requestsTo(QStringLiteral("/graphql")))
        list.append(parse(raw));
    return list;
}

void FakeAccountServer::addUser(const User &user)
{
    _users.append(user);
}

// Points into the user list, so it stays valid only until users are added, as addUser and
// CreatePairingCode do.
const FakeAccountServer::User *FakeAccountServer::user(const QString &id) const
{
    for (const User &u : _users) {
        if (u.id == id)
            return &u;
    }
    return nullptr;
}

// Changes every user with that id; an unknown id changes nothing.
void FakeAccountServer::setPerson(const QString &userId, const QString &personId, const QString &cpf,
                                  bool profileCompleted)
{
    for (User &u : _users) {
        if (u.id == userId) {
            u.personId = personId;
            u.cpf = cpf;
            u.profileCompleted = profileCompleted;
        }
    }
}

// Tokens look like "tok-u-ana-1". The serial is shared, so numbers rise across tokens, person ids,
// dependents and requests. The signal is emitted before the token is returned, so a listener
// registers it before any answer carries it.
QString FakeAccountServer::issueToken(const QString &userId)
{
    const QString token = QStringLiteral("tok-%1-%2").arg(userId).arg(++_serial);
    _tokens.insert(token, userId);
    Q_EMIT tokenIssued(token, userId);
    return token;
}

// Reusing a code replaces the older entry; the time stamped here is what decides expiry when the
// code is redeemed.
void FakeAccountServer::addPairingCode(const QString &code, const QString &userId)
{
    _pairingCodes.insert(code, {userId, _now()});
}

QString FakeAccountServer::newPairingCode() const
{
    // Eight characters, as the code field announces; no 0/O or 1/I to misread when typed.
    static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    // sizeof counts the closing zero, so minus one leaves the 32 letters and digits; the loop
    // draws again while the code is already held.
    do {
        code.clear();
        for (int i = 0; i < 8; ++i)
            code += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    } while (_pairingCodes.contains(code));
    return code;
}

// Empty fields become JSON null, not empty strings; id and token are always strings. Carla's
// session, for one, has a null role, companyName and corporationId.
QJsonObject FakeAccountServer::sessionObject(const User &u, const QString &token) const
{
    auto orNull = [](const QString &s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); };
    return {{QStringLiteral("id"), u.id},
            {QStringLiteral("token"), token},
            {QStringLiteral("role"), orNull(u.role)},
            {QStringLiteral("email"), orNull(u.email)},
            {QStringLiteral("name"), orNull(u.name)},
            {QStringLiteral("companyName"), orNull(u.companyName)},
            {QStringLiteral("corporationId"), orNull(u.corporationId)},
            {QStringLiteral("personId"), orNull(u.personId)},
            {QStringLiteral("avatarUrl"), orNull(u.avatarUrl)}};
}

// Entries are cached by id and reused while the stored copy of the user still compares equal, so
// any change to the user rebuilds the entry. Unlike sessionObject, empty fields stay strings, and
// inviteAccepted is always true.
QJsonObject FakeAccountServer::directoryEntry(const User &u)
{
    const auto known = _directoryEntries.constFind(u.id);
    if (known != _directoryEntries.cend() && known->first == u)
        return known->second;
    const QJsonObject entry {{QStringLiteral("id"), u.id},
                             {QStringLiteral("username"), u.username},
                             {QStringLiteral("email"), u.email},
                             {QStringLiteral("name"), u.name},
                             {QStringLiteral("role"), u.role},
                             {QStringLiteral("inviteAccepted"), true},
                             {QStringLiteral("avatarUrl"), u.avatarUrl}};
    _directoryEntries.insert(u.id, {u, entry});
    return entry;
}

// Login, RedeemPairingCode and PersonProfileStatus are answered without a caller. Every other
// operation needs one and gets 401 without it, and a name matched by no branch gets 400.
FakeAccountServer::Answer FakeAccountServer::dispatch(const Request &request, const User *caller)
{
    const QString op = request.operation;
    const QJsonObject &vars = request.variables;
    auto var = [&vars](const char *name) { return vars.value(QLatin1String(name)).toString(); };
    auto mutableUser = [this](const QString &id) -> User * {
        for (User &u : _users) {
            if (u.id == id)
                return &u;
        }
        return nullptr;
    };

    if (op == QLatin1String("Login")) {
        for (const User &u : _users) {
            // The email ignores case, the password must match exactly, and every login issues a
            // new token.
            if (u.email.compare(var("email"), Qt::CaseInsensitive) == 0 && u.password == var("password"))
                return data(QStringLiteral("login"), sessionObject(u, issueToken(u.id)));
        }
        return error(QStringLiteral("Unauthorized: invalid credentials"));
    }
    if (op == QLatin1String("RedeemPairingCode")) {
        // take removes the code whatever the outcome, so a code works only once; an unknown code
        // comes back as an empty record whose user is not found.
        const PairingCode code = _pairingCodes.take(var("code"));
        const User *u = user(code.userId);
        const std::chrono::milliseconds age(code.madeAt.msecsTo(_now()));
        // An expired code is answered as one never made.
        if (u && age <= kPairingCodeLifetime)
            return data(QStringLiteral("redeemPairingCode"), sessionObject(*u, issueToken(u->id)));
        return error(QStringLiteral("Código de pareamento não encontrado."));
    }
    if (op == QLatin1String("PersonProfileStatus")) {
        for (const User &u : _users) {
            // An empty personId never matches, and an unknown one answers false rather than an
            // error.
            if (!u.personId.isEmpty() && u.personId == var("personId"))
                return data(QStringLiteral("personProfileStatus"), u.profileCompleted);
        }
        return data(QStringLiteral("personProfileStatus"), false);
    }
    if (!caller)
        return error(QStringLiteral("UNAUTHENTICATED"), 401);

    if (op == QLatin1String("ValidateSessionToken"))
        return data(QStringLiteral("allUsers"),
                    QJsonArray {QJsonObject {{QStringLiteral("id"), caller->id}}});
    if (op == QLatin1String("GetAllUsers")) {
        const QString corporation = QString::fromUtf8(request.headers.value("x-corporation-id"));
        QJsonArray users;
        for (const User &u : _users) {
            // The caller is always listed; others only when the x-corporation-id header is set and
            // equals their corporationId, so without the header only the caller comes back.
            if (u.id == caller->id || (!corporation.isEmpty() && u.corporationId == corporation))
                users.append(directoryEntry(u));
        }
        return data(QStringLiteral("allUsers"), users);
    }
    if (op == QLatin1String("PersonByCpf")) {
        for (const User &u : _users) {
            if (u.cpf.isEmpty() || u.cpf != var("cpf"))
                continue;
            // The person record: its id and the names the account was made with.
            const qsizetype space = u.name.indexOf(QLatin1Char(' '));
            // Splits at the first space: "Ana Ribeiro" gives Ana and Ribeiro, and a one-word name
            // gives an empty surName.
            return data(
                QStringLiteral("personByCpf"),
                QJsonObject {{QStringLiteral("id"), u.personId},
                             {QStringLiteral("firstName"), space < 0 ? u.name : u.name.left(space)},
                             {QStringLiteral("surName"), space < 0 ? QString() : u.name.mid(space + 1)}});
        }
        // An unknown cpf answers data null rather than an error.
        return data(QStringLiteral("personByCpf"), QJsonValue());
    }
    // The caller was found among these same users, so self is not null here.
    User *self = mutableUser(caller->id);
    if (op == QLatin1String("CompleteMyProfile")) {
        // A personId passed in is kept; otherwise one is made from the shared serial, e.g.
        // "person-3".
        self->personId
            = var("personId").isEmpty() ? QStringLiteral("person-%1").arg(++_serial) : var("personId");
        self->profileCompleted = true;
        self->cpf = var("cpf");
        return data(QStringLiteral("completeMyProfile"),
                    QJsonObject {{QStringLiteral("personId"), self->personId}});
    }
    if (op == QLatin1String("UpdateMyAvatar")) {
        self->avatarUrl = var("avatarUrl");
        return data(QStringLiteral("updateMyAvatar"),
                    QJsonObject {{QStringLiteral("avatarUrl"), self->avatarUrl}});
    }
    if (op == QLatin1String("CreatePairingCode")) {
        // The dependent has no email or password, so Login never matches it and it can sign in
        // only through the pairing code made for it; the caller becomes its guardian.
        User dependent;
        dependent.id = QStringLiteral("dep-%1").arg(++_serial);
        dependent.name = var("dependentName");
        dependent.username = dependent.id;
        dependent.dependentType = var("dependentType");
        dependent.guardianId = caller->id;
        dependent.role = QStringLiteral("DEPENDENT");
        _users.append(dependent);
        const QString code = newPairingCode();
        addPairingCode(code, dependent.id);
        return data(QStringLiteral("createPairingCode"), QJsonObject {{QStringLiteral("code"), code}});
    }
    User *dependent = mutableUser(var("dependentUserId"));
    // Only the guardian of an existing dependent may release it or ask to change its supervision.
    const bool guards = dependent && dependent->guardianId == caller->id;
    if (op == QLatin1String("ReleaseDependent")) {
        if (!guards)
            return error(QStringLiteral("Dependente não encontrado."));
        // With the guardian cleared, the dependent leaves MyDependents, and later calls for it
        // fail the guardian check.
        dependent->guardianId.clear();
        return data(QStringLiteral("releaseDependent"), true);
    }
    if (op == QLatin1String("SetSupervisionLevel")) {
        if (!guards)
            return error(QStringLiteral("Dependente não encontrado."));
        // The level is not applied yet: the request waits for the dependent to answer it, and the
        // level is kept as it was sent.
        const QString id = QStringLiteral("req-%1").arg(++_serial);
        _supervisionRequests.insert(id,
                                    {{QStringLiteral("requestId"), id},
                                     {QStringLiteral("requestedLevel"), vars.value(QStringLiteral("level"))},
                                     {QStringLiteral("dependentUserId"), dependent->id}});
        return data(QStringLiteral("setSupervisionLevel"),
                    QJsonObject {{QStringLiteral("applied"), false}, {QStringLiteral("requestId"), id}});
    }
    if (op == QLatin1String("RespondSupervisionLevel")) {
        // An unknown request id gives an empty object, whose empty dependentUserId matches no
        // caller with an id, so it fails; only the dependent may answer a request.
        const QJsonObject pending = _supervisionRequests.value(var("requestId"));
        if (pending.value(QStringLiteral("dependentUserId")).toString() != caller->id)
            return error(QStringLiteral("Solicitação não encontrada."));
        // The request is removed whether it is approved or refused; only approval stores the
        // level, read as an integer.
        _supervisionRequests.remove(var("requestId"));
        if (vars.value(QStringLiteral("approve")).toBool())
            self->supervisionLevel = pending.value(QStringLiteral("requestedLevel")).toInt();
        return data(QStringLiteral("respondSupervisionLevel"), true);
    }
    if (op == QLatin1String("PendingSupervisionRequests")) {
        QJsonArray list;
        for (const QJsonObject &r : std::as_const(_supervisionRequests)) {
            if (r.value(QStringLiteral("dependentUserId")).toString() == caller->id)
                list.append(r);
        }
        return data(QStringLiteral("pendingSupervisionRequests"), list);
    }
    if (op == QLatin1String("MyDependents")) {
        QJsonArray list;
        for (const User &u : _users) {
            if (u.guardianId == caller->id)
                list.append(QJsonObject {{QStringLiteral("dependentUserId"), u.id},
                                         {QStringLiteral("username"), u.name},
                                         {QStringLiteral("dependentType"), u.dependentType},
                                         {QStringLiteral("supervisionLevel"), u.supervisionLevel}});
        }
        return data(QStringLiteral("myDependents"), list);
    }
    return error(QStringLiteral("Unknown operation %1").arg(op), 400);
}

} // namespace vesk::fakes
