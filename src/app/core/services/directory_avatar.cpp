#include "directory_avatar.h"

#include <utility>

namespace vesk::directory_avatar {

QString forAddress(const QString &address)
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

std::optional<QString> forAccount(const QString &email, const QString &id)
{
    // The directory keys an account by its e-mail; one made by a pairing code has only its id.
    const QString address = email.isEmpty() ? id : email;
    if (address.isEmpty())
        return std::nullopt;
    return forAddress(address);
}

std::optional<QString> forSession(const std::optional<UserSessionEntity> &session)
{
    if (!session)
        return std::nullopt;
    return forAccount(session->email, session->id);
}

} // namespace vesk::directory_avatar
