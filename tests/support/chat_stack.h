#pragma once

#include "core/preferences_store.h"
#include "core/services/audio_transcription_service.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "engine/call_bridge.h"
#include "fakes/fake_account_server.h"
#include "fakes/fake_chat_server.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "support/chat_test_support.h"

#include <QTemporaryDir>
#include <chrono>
#include <memory>

namespace vesk::testing {

// The channels of Acme the chat suites open.
inline const QString geral = QStringLiteral("chan-geral");
inline const QString engenharia = QStringLiteral("chan-engenharia");

// A short reconnect, so a suite never waits on it; pings far apart, so the busy event loop of a slow
// (sanitizer) run is never taken for a dead server. The suite that checks the pings sets its own.
ZorpServerClient::Timing quickTiming();

// A channel of a workspace as the state holds it.
std::optional<ChannelEntity> findChannel(const ChatState &state, const QString &workspaceId,
                                         const QString &id);

// The fakes one or more chat stacks talk to: the chat server (socket, uploads, transcriptions) and the
// account server, both knowing the tokens "tok-ana" and "tok-bia".
struct ChatServices
{
    fakes::FakeChatServer chat;
    QUrl chatUrl = listening(chat);
    fakes::FakeAccountServer account;
    QUrl accountUrl = account.listen() ? account.baseUrl() : QUrl();
};

struct ChatStackOptions
{
    std::optional<QString> token = QStringLiteral("tok-ana");
    // In memory unless a suite passes its own, or asks for a file in the stack's folder.
    std::unique_ptr<PreferencesStore> preferences = nullptr;
    bool preferencesInFile = false;
    std::chrono::milliseconds contactLookupDeadline {5000};
    // A clock the test moves (`ChatStack::now`) instead of the real one.
    bool testClock = false;
    // The barrier first waits until what this side sent has reached the server (two sides on one server).
    bool settleAfterFlush = false;
    // The fakes to share with another stack; the stack starts its own without.
    ChatServices *services = nullptr;
};

// One main window's chat stack against the fakes: the chat and account servers, the fake call engine's
// bridge (not started), a session file in a temporary folder, and the barrier that waits until every
// frame the server sent so far has been handled.
struct ChatStack
{
    explicit ChatStack(ChatStackOptions options = {});

    // Runs the event loop until every frame the server sent before a sentinel frame has been handled
    // (and, with `settleAfterFlush`, everything this side sent has reached the server first).
    bool settle();
    // Delivers frames from the server and waits until they have been handled.
    bool deliver(const QStringList &frames);
    // Signs in and waits until the new connection's greeting (channel list, presence, contacts) is over.
    bool signIn(const UserSessionEntity &session);
    // Stores the token in the session file, signs Ana in to Acme and opens a channel with its history.
    bool signInAndOpen(const QString &channelId = geral);
    // Everything this client wrote before this has reached the server.
    bool flush();
    // Ana's own message, as the server echoed it.
    QString postOwn(const QString &text);

    SecureSessionStorage session() const;
    QList<QJsonObject> sent(const QString &type = QStringLiteral("chat_message")) const
    {
        return server.receivedOfType(type);
    }
    QJsonObject lastPayload(const QString &type = QStringLiteral("chat_message")) const;
    const ChatState &state() const { return cubit.state(); }
    QList<MessageEntity> messages(const QString &channelId = geral) const;
    std::optional<MessageEntity> message(const QString &id, const QString &channelId = geral) const;

    std::unique_ptr<ChatServices> ownServices;
    ChatServices &services;
    fakes::FakeChatServer &server = services.chat;
    QUrl serverUrl = services.chatUrl;
    QTemporaryDir dir;
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http {QList<QUrl> {services.accountUrl, serverUrl}};
    AuthRepositoryImpl auth {http, session(), services.accountUrl, serverUrl};
    CallBridge bridge {fakeEngineOptions()};
    CallRepositoryImpl callRepository {bridge};
    std::unique_ptr<PreferencesStore> preferences;
    CallCubit call {callRepository, *preferences};
    AudioTranscriptionService transcription {http, session(), *preferences, serverUrl};
    std::optional<QString> token;
    bool settleAfterFlush = false;
    ZorpServerClient client {[this] { return token; }, serverUrl, quickTiming()};
    qint64 now = 1000;
    ChatCubit cubit;
    int emissions = 0;
    int probes = 0;
};

} // namespace vesk::testing
