#include "demo_service.h"

namespace vesk::fakes {

QList<FakeAccountServer::User> DemoService::demoAccounts()
{
    auto account = [](const char *id, const char *email, const char *name, const char *company,
                      const char *corporation, const char *role) {
        FakeAccountServer::User user;
        user.id = QString::fromUtf8(id);
        user.email = QString::fromUtf8(email);
        user.password = QStringLiteral("vesk1234");
        user.name = QString::fromUtf8(name);
        user.companyName = QString::fromUtf8(company);
        user.corporationId = QString::fromUtf8(corporation);
        user.role = QString::fromUtf8(role);
        user.username = user.email.section(QLatin1Char('@'), 0, 0);
        return user;
    };
    return {account("u-ana", "ana@vesk.local", "Ana Ribeiro", "Vesk Demo", "corp-vesk-demo", "ADMIN"),
            account("u-bruno", "bruno@vesk.local", "Bruno Costa", "Vesk Demo", "corp-vesk-demo", "MEMBER"),
            account("u-carla", "carla@vesk.local", "Carla Dias", "", "", "")};
}

DemoService::DemoService(QObject *parent)
    : QObject(parent)
{
    for (const auto &user : demoAccounts())
        _account.addUser(user);
    connect(&_account, &FakeAccountServer::tokenIssued, this,
            [this](const QString &token, const QString &userId) {
                // The client's chat identity is the e-mail; the server stamps it as sender_id.
                if (const auto *user = _account.user(userId))
                    _chat.addToken(token, {user->email, user->email, user->name});
            });
}

bool DemoService::listen(Ports ports)
{
    return _chat.listen(QHostAddress::LocalHost, ports.chat) && _account.listen(ports.account)
        && _downloadSite.listen(ports.download);
}

} // namespace vesk::fakes
