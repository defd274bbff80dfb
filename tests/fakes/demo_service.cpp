/*
 * Builds the demo accounts and wires the account, chat and download fakes into one service. The
 * constructor fills the account server, gives the chat server each account's emoji, and seeds the
 * DemoSeed data when asked. Every token the account server issues is forwarded to the chat server,
 * so a new session can use chat at once; listen then opens all three servers.
 */
#include "demo_service.h"

#include "fakes/demo_seed.h"

namespace vesk::fakes {

// Ana, Bruno and Carla are always there; Carla is a personal account with no company, corporation
// or role. All accounts share one password.
QList<FakeAccountServer::User> DemoService::demoAccounts(Data data, DemoSeed::Names names)
{
    auto account = [names](const char *id, const char *email, const char *name, const char *company,
                           const char *corporation, const char *role) {
        FakeAccountServer::User user;
        user.id = QString::fromUtf8(id);
        user.email = QString::fromUtf8(email);
        user.password = QStringLiteral("vesk1234");
        user.name = DemoSeed::named(names, QString::fromUtf8(name));
        user.companyName = DemoSeed::named(names, QString::fromUtf8(company));
        user.corporationId = QString::fromUtf8(corporation);
        user.role = QString::fromUtf8(role);
        // The username is the part before the @, e.g. "bruno".
        user.username = user.email.section(QLatin1Char('@'), 0, 0);
        return user;
    };
    QList<FakeAccountServer::User> users {
        account("u-ana", "ana@vesk.local", "Ana Ribeiro", "Vesk Demo", "corp-vesk-demo", "ADMIN"),
        account("u-bruno", "bruno@vesk.local", "Bruno Costa", "Vesk Demo", "corp-vesk-demo", "MEMBER"),
        account("u-carla", "carla@vesk.local", "Carla Dias", "", "", "")};
    if (data == Data::accounts)
        return users;
    // Diego, Elisa and Fábio go in before Carla, giving ana, bruno, diego, elisa, fabio, carla;
    // this is why indexes 1 and 3 below are Bruno and Elisa.
    users.insert(
        2, account("u-diego", "diego@vesk.local", "Diego Martins", "Vesk Demo", "corp-vesk-demo", "MEMBER"));
    users.insert(
        3, account("u-elisa", "elisa@vesk.local", "Elisa Prado", "Vesk Demo", "corp-vesk-demo", "ADMIN"));
    users.insert(
        4, account("u-fabio", "fabio@vesk.local", "Fábio Nunes", "Vesk Demo", "corp-vesk-demo", "MEMBER"));
    // Colleagues with a photo on the chat server.
    users[1].avatarUrl = DemoSeed::photoPath(QStringLiteral("bruno"));
    users[3].avatarUrl = DemoSeed::photoPath(QStringLiteral("elisa"));
    return users;
}

DemoService::DemoService(Data data, QObject *parent, DemoSeed::Names names)
    : QObject(parent)
{
    // Each account gets the emoji avatarOf finds for its address, or an empty one for an address
    // outside the demo table.
    for (const auto &user : demoAccounts(data, names)) {
        _account.addUser(user);
        _chat.setAvatarOf(user.email, DemoSeed::avatarOf(user.email));
    }
    if (data == Data::demo)
        DemoSeed::apply(_chat, names);
    // Connected after seeding; this reaches every login, since no token is issued here.
    connect(&_account, &FakeAccountServer::tokenIssued, this,
            [this](const QString &token, const QString &userId) {
                // The client's chat identity is the e-mail; the server stamps it as sender_id.
                if (const auto *user = _account.user(userId))
                    _chat.addToken(token, {user->email, user->email, user->name});
            });
}

bool DemoService::listen(Ports ports, QString *failed)
{
    // All three listen calls run while the array is built, before any result is checked, so one
    // failure does not stop the others from listening; the first failure in chat, account,
    // download order is the one reported.
    const std::pair<bool, const char *> taken[] = {
        {_chat.listen(QHostAddress::LocalHost, ports.chat), "chat"},
        {_account.listen(ports.account), "account"},
        {_downloadSite.listen(ports.download), "download"},
    };
    for (const auto &[listening, server] : taken) {
        if (!listening) {
            if (failed)
                *failed = QString::fromLatin1(server);
            return false;
        }
    }
    return true;
}

} // namespace vesk::fakes
