/*
 * Turns server user objects into app records. textOf lets ids and names arrive as text whether the
 * server sent strings, numbers or booleans. sessionFromUser fills in defaults for a missing
 * company, name or email. membersFromUsers drops entries with no address and the "admin" entry,
 * and merges repeats by the address's local part.
 */
#include "account_records.h"

#include "account_answer.h"
#include "core/services/directory_avatar.h"

#include <QHash>

namespace vesk::account_records {

using account_answer::textOf;

UserSessionEntity sessionFromUser(const QJsonObject &user, const QString &fallbackEmail)
{
    UserSessionEntity session;
    session.corporationId = textOf(user.value(QStringLiteral("corporationId")));
    // A company counts only when corporationId is non-empty. Without one the name is "Espaço
    // Pessoal" whatever companyName says; with one but no companyName, it is "Empresa".
    const bool hasCompany = session.corporationId && !session.corporationId->isEmpty();
    const auto company = textOf(user.value(QStringLiteral("companyName")));
    session.companyName = hasCompany ? (company && !company->isEmpty() ? *company : QStringLiteral("Empresa"))
                                     : QStringLiteral("Espaço Pessoal");
    session.personId = textOf(user.value(QStringLiteral("personId")));
    session.id = textOf(user.value(QStringLiteral("id"))).value_or(QString());
    const auto email = textOf(user.value(QStringLiteral("email")));
    // fallbackEmail fills only the email. The name falls back to the server's email and then to
    // "Usuário", so a user with neither gives email = fallbackEmail and name "Usuário".
    session.email = email.value_or(fallbackEmail);
    session.name
        = textOf(user.value(QStringLiteral("name"))).value_or(email.value_or(QStringLiteral("Usuário")));
    session.token = textOf(user.value(QStringLiteral("token"))).value_or(QString());
    session.role = textOf(user.value(QStringLiteral("role")));
    const QJsonValue avatarUrl = user.value(QStringLiteral("avatarUrl"));
    // Unlike the other fields, avatarUrl is taken only when it is a non-empty string; a number is
    // ignored.
    if (avatarUrl.isString() && !avatarUrl.toString().isEmpty())
        session.avatarUrl = avatarUrl.toString();
    return session;
}

QList<WorkspaceMemberEntity> membersFromUsers(const QJsonArray &users)
{
    QList<WorkspaceMemberEntity> members;
    QHash<QString, qsizetype> placeOf;
    for (const QJsonValue &element : users) {
        const QJsonObject user = element.toObject();
        // A present email, even an empty one, wins over username; username is used only when the
        // email is absent or not text.
        const QString address
            = textOf(user.value(QStringLiteral("email")))
                  .value_or(textOf(user.value(QStringLiteral("username"))).value_or(QString()));
        const QString key = address.section(QLatin1Char('@'), 0, 0).toLower();
        if (key.isEmpty() || key == QLatin1String("admin"))
            continue;
        WorkspaceMemberEntity member;
        // Without an id, the key stands in for it.
        member.id = textOf(user.value(QStringLiteral("id"))).value_or(key);
        member.username = key;
        member.email = address;
        const auto name = textOf(user.value(QStringLiteral("name")));
        member.name = name && !name->isEmpty() ? *name : key;
        const auto role = textOf(user.value(QStringLiteral("role")));
        member.role = role && !role->isEmpty() ? *role : QStringLiteral("Membro");
        member.isOnline = false;
        member.avatar = directory_avatar::forAddress(address);
        const auto avatarUrl = textOf(user.value(QStringLiteral("avatarUrl")));
        if (avatarUrl && !avatarUrl->isEmpty())
            member.avatarUrl = *avatarUrl;
        // A repeat replaces the earlier entry in place, so the list keeps first-seen order but
        // last-seen data. For example, "ana@x" followed by "ANA@y" leaves one entry at index 0
        // with email "ANA@y".
        if (placeOf.contains(key)) {
            members[placeOf.value(key)] = member;
        } else {
            placeOf.insert(key, members.size());
            members.append(member);
        }
    }
    return members;
}

} // namespace vesk::account_records
