#pragma once

#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "engine/call_bridge.h"
#include "fakes/fake_chat_server.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"

#include <QTemporaryDir>
#include <QWidget>
#include <chrono>

namespace vesk::testing {

// The real holders, with a way to set a state the wire cannot reach (two cards at once, a renamed
// caller) so the screens' own rules can be checked.
class ScriptableChatCubit : public ChatCubit
{
public:
    using ChatCubit::ChatCubit;
    void inject(const ChatState &next) { Cubit<ChatState>::emit(next); }
};

class ScriptableCallCubit : public CallCubit
{
public:
    using CallCubit::CallCubit;
    void inject(const CallState &next) { Cubit<CallState>::emit(next); }
};

// Bia as Ana's contact, online.
WorkspaceMemberEntity biaContact(bool online = true);

// Ana's main window against the chat fake and her own fake engine (connecting when asked), with Bia
// as an online contact.
struct CallUiStack
{
    explicit CallUiStack(std::chrono::milliseconds inviteTimeout = std::chrono::seconds(30),
                         bool engineConnects = false);

    bool signIn();
    bool settle();
    bool deliver(const QStringList &frames);
    bool receive(const QString &type, const QString &from, const QJsonObject &data = {});
    // Bia rings Ana.
    bool ringFromBia();
    // Opens the direct message with Bia.
    bool openDmWithBia();
    QList<QJsonObject> sent(const QString &type) const { return server.receivedOfType(type); }
    bool waitSent(const QString &type, qsizetype count = 1);
    // The requests the fake engine received so far, by method.
    QStringList engineMethods();
    const ChatState &state() const { return cubit.state(); }
    ChatCubit::Options chatOptions(std::chrono::milliseconds inviteTimeout);

    fakes::FakeChatServer server;
    QUrl serverUrl;
    QTemporaryDir dir;
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http;
    AuthRepositoryImpl auth;
    CallBridge bridge;
    CallRepositoryImpl callRepository {bridge};
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    ScriptableCallCubit call {callRepository, *preferences};
    ZorpServerClient client;
    ScriptableChatCubit cubit;
};

// A shown, active top-level window in the page colour for the widgets under test.
class HostWindow : public QWidget
{
public:
    HostWindow();
    bool showActive();
};

} // namespace vesk::testing
