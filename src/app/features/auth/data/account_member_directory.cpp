#include "account_member_directory.h"

#include "account_answer.h"
#include "account_documents.h"
#include "account_server_transport.h"
#include "core/log.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"

#include <QPointer>

namespace vesk {

using namespace account_answer;

AccountMemberDirectory::AccountMemberDirectory(AccountServerTransport &transport,
                                               std::chrono::milliseconds deadline, QObject *parent)
    : QObject(parent)
    , _transport(transport)
    , _deadline(deadline)
{ }

QString AccountMemberDirectory::memberEmoji(const QString &address)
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

QList<WorkspaceMemberEntity> AccountMemberDirectory::membersFromUsers(const QJsonArray &users)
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

QCoro::Task<QList<WorkspaceMemberEntity>> AccountMemberDirectory::getWorkspaceMembers()
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    const QPointer<AccountMemberDirectory> self(this);
    if (const auto corporation = co_await _transport.session().read(SecureSessionStorage::kCorporationId))
        headers.append({"X-Corporation-Id", corporation->toUtf8()});
    if (!self)
        co_return {};
    const HttpResponse response
        = co_await _transport.post(account_documents::getAllUsers, {}, true, _deadline, headers);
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

} // namespace vesk
