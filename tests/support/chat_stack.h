#pragma once

#include "core/preferences_store.h"
#include "core/services/audio_transcription_service.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "engine/call_bridge.h"
#include "fakes/fake_chat_server.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "support/chat_test_support.h"

#include <QTemporaryDir>
#include <memory>

namespace vesk::testing {

// The channels of Acme the chat suites open.
inline const QString geral = QStringLiteral("chan-geral");
inline const QString engenharia = QStringLiteral("chan-engenharia");

// Short reconnect and ping periods, so a suite never waits on them.
ZorpServerClient::Timing quickTiming();

// Ana's main window against the chat fake (which also stores uploads and transcribes them), signed in to
// Acme with "chan-geral" open.
struct ChatStack
{
    bool signInAndOpen();
    // Everything Ana's client wrote before this has reached the server.
    bool flush();
    // Ana's own message, as the server echoed it.
    QString postOwn(const QString &text);

    SecureSessionStorage session() const;
    QList<QJsonObject> sent(const QString &type) { return server.receivedOfType(type); }
    QJsonObject lastPayload(const QString &type);
    const ChatState &state() const { return cubit.state(); }
    QList<MessageEntity> messages(const QString &channelId = geral) const;
    std::optional<MessageEntity> message(const QString &id, const QString &channelId = geral) const;

    int probes = 0;
    fakes::FakeChatServer server;
    QUrl serverUrl = listening(server);
    QTemporaryDir dir;
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http {QList<QUrl> {serverUrl}};
    AuthRepositoryImpl auth {http, session(), serverUrl, serverUrl};
    CallBridge bridge;
    CallRepositoryImpl callRepository {bridge};
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    CallCubit call {callRepository, *preferences};
    AudioTranscriptionService transcription {http, session(), *preferences, serverUrl};
    ZorpServerClient client {[] { return std::optional<QString>(QStringLiteral("tok-ana")); }, serverUrl,
                             quickTiming()};
    ChatCubit cubit {auth, call, client, *preferences,
                     ChatCubit::Options {.clock = {},
                                         .http = &http,
                                         .chatServer = serverUrl,
                                         .session = session(),
                                         .transcription = &transcription}};
};

} // namespace vesk::testing
