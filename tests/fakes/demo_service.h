#pragma once

#include "fakes/demo_seed.h"
#include "fakes/fake_account_server.h"
#include "fakes/fake_chat_server.h"
#include "fakes/fake_download_site.h"

#include <QList>

namespace vesk::fakes {

// The local service as vesk_test_server runs it: the account and chat fakes and the download site side
// by side, with demo accounts to sign in with. A session the account server opens is known to the chat server
// at once, and the chat server shows each account with the emoji the client's member directory gives it. The
// demo data (DemoSeed) is asked for: suites that script their own data start without it.
class DemoService : public QObject
{
    Q_OBJECT

public:
    struct Ports
    {
        quint16 chat = 0;
        quint16 account = 0;
        quint16 download = 0;
    };

    enum class Data {
        // Two accounts of one company and one personal account, nothing else.
        accounts,
        // Five accounts of the company "Vesk Demo" (two with photos), the personal account, and the
        // conversations, contacts, requests and invites of DemoSeed.
        demo,
    };

    static QList<FakeAccountServer::User> demoAccounts(Data data = Data::accounts,
                                                       DemoSeed::Names names = DemoSeed::Names::plain);

    // With `names` hostile, every person, company and channel has a name of DemoSeed::Names::hostile.
    explicit DemoService(Data data = Data::accounts, QObject *parent = nullptr,
                         DemoSeed::Names names = DemoSeed::Names::plain);
    // False when a port cannot be taken, naming in `failed` (when given) the server that could not:
    // "chat", "account" or "download". Port 0 takes any free one.
    bool listen(Ports ports, QString *failed = nullptr);

    FakeAccountServer &account() { return _account; }
    FakeChatServer &chat() { return _chat; }
    FakeDownloadSite &downloadSite() { return _downloadSite; }

private:
    FakeAccountServer _account;
    FakeChatServer _chat;
    FakeDownloadSite _downloadSite;
};

} // namespace vesk::fakes
