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
#include <optional>

namespace vesk::testing {

// Bia as Ana's contact, online.
WorkspaceMemberEntity biaContact(bool online = true);

// How a CallUiStack is built.
struct CallUiSetup
{
    std::chrono::milliseconds inviteTimeout = std::chrono::seconds(30);
    bool engineConnects = false;
    // How far the chat controller's clock runs behind, so a call accepted now began that long ago.
    std::chrono::seconds clockBehind {0};
    // The main window whose call windows the chat controller drives; none opens without it.
    std::optional<qint64> mainWindowId = std::nullopt;
};

// Ana's main window against the chat fake and her own fake engine (connecting when asked), with Bia
// as an online contact. Every state the screens show is reached through what the fakes send.
struct CallUiStack
{
    explicit CallUiStack(CallUiSetup setup = {});

    bool signIn();
    bool settle();
    bool deliver(const QStringList &frames);
    bool receive(const QString &type, const QString &from, const QJsonObject &data = {});
    // Bia rings Ana, under `callerName` when given (an empty one included).
    bool ringFromBia(const std::optional<QString> &callerName = QStringLiteral("Bia"));
    // Bia rings and Ana answers: a direct call with Bia.
    bool inCallWithBia(const std::optional<QString> &callerName = QStringLiteral("Bia"));
    // The server lists these channels ("channel_list").
    bool listChannels(const QJsonArray &channels);
    // Ana joins the huddle of `channelId`; the server then names `participants` (Ana alone when
    // empty) as the room.
    bool joinHuddle(const QString &channelId, const QStringList &participants = {});
    // The server names `participants` as the room of the huddle Ana is in.
    bool huddleRoom(const QString &channelId, const QStringList &participants);
    // A presence change of one user, from the server.
    bool presence(const QString &userId, bool online);
    // Opens the direct message with Bia.
    bool openDmWithBia();
    QList<QJsonObject> sent(const QString &type) const { return server.receivedOfType(type); }
    bool waitSent(const QString &type, qsizetype count = 1);
    // The requests the fake engine received so far, by method.
    QStringList engineMethods();
    const ChatState &state() const { return cubit.state(); }
    ChatCubit::Options chatOptions(const CallUiSetup &setup);

    fakes::FakeChatServer server;
    QUrl serverUrl;
    QTemporaryDir dir;
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http;
    AuthRepositoryImpl auth;
    CallBridge bridge;
    CallRepositoryImpl callRepository {bridge};
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    CallCubit call {callRepository, *preferences};
    ZorpServerClient client;
    ChatCubit cubit;
};

// A shown, active top-level window in the page colour for the widgets under test.
class HostWindow : public QWidget
{
public:
    HostWindow();
    bool showActive();
};

} // namespace vesk::testing
