#pragma once

#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "engine/call_bridge.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>

namespace vesk::testing {

// One main window's chat stack signed in through the local demo service: its own session file, HTTP
// client, account repository, fake call engine, call holder, chat connection and chat controller.
// Two of them talk to each other through one `fakes::DemoService`.
class DemoClient
{
public:
    // `options` is completed with the upload client, the chat server, the session file and a folder of its
    // own for unsent meeting audio;
    // `engineEnvironment` shapes this client's fake call engine; `engineRequestTimeoutMs`, when set, is how
    // long its bridge waits for an answer (an engine told to hold one back needs longer).
    DemoClient(const QUrl &chat, const QUrl &account, ChatCubit::Options options = {},
               const QStringList &engineEnvironment = {}, int engineRequestTimeoutMs = 0);
    ~DemoClient();

    // Signs in with the demo password and waits until the chat server knows this client; false when
    // either fails.
    bool signIn(const QString &email);
    SecureSessionStorage session() const;
    const ChatState &state() const { return cubit.state(); }
    // The requests this client's fake engine received, by method name, in order.
    QList<QJsonObject> engineRequests(const QString &method);

    QUrl chatUrl;
    QTemporaryDir dir;
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http;
    AuthRepositoryImpl auth;
    CallBridge bridge;
    CallRepositoryImpl callRepository {bridge};
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    CallCubit call;
    std::optional<QString> token;
    std::optional<UserSessionEntity> signedIn;
    ZorpServerClient client;
    ChatCubit cubit;

private:
    ChatCubit::Options completed(ChatCubit::Options options);
};

// `client`'s user as the others' member lists hold it: its chat id for e-mail and id, online.
WorkspaceMemberEntity memberOf(const DemoClient &client);
// `caller` places a call that `callee` is rung for and answers; false when a step does not happen.
bool callAndAnswer(DemoClient &caller, DemoClient &callee);

} // namespace vesk::testing
