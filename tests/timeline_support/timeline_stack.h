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
#include "support/chat_stack.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

namespace vesk {
class QuickReactionPicker;
} // namespace vesk

namespace vesk::testing {

// The quick reaction strip shown on screen, if any.
QuickReactionPicker *visiblePicker();

// Ana's main window against the chat fake (which also stores uploads and transcribes them). A second
// stack may share the first one's server (Ana on another device).
class TimelineStack
{
public:
    explicit TimelineStack(TimelineStack *sharedServer = nullptr);

    // Signs in to Acme and opens `channel`; with `waitHistory`, returns once its history arrived.
    bool signInAndOpen(const QString &channel = geral, bool waitHistory = true);
    // Everything Ana's client wrote before this has reached the server.
    bool flush();
    // A message the server delivers to the channel from Bia; `extra` adds payload fields.
    void incoming(const QString &id, const QString &content, const QJsonObject &extra = {},
                  const QString &channel = geral);
    // Ana's own message, as the server echoed it; its id.
    QString postOwn(const QString &text);
    // A history of `count` messages from Bia ("h0"...), one a minute up to now.
    void deliverHistory(int count, const QString &prefix = QStringLiteral("h"));
    // Waits until the open channel holds `count` messages.
    bool waitCount(qsizetype count, const QString &channel = geral);

    QList<QJsonObject> sent(const QString &type) { return server().receivedOfType(type); }
    QJsonObject lastPayload(const QString &type);
    const ChatState &state() const { return cubit.state(); }

    fakes::FakeChatServer &server() { return _shared ? _shared->server() : *_server; }
    QUrl serverUrl() const { return _url; }
    SecureSessionStorage session() const;

private:
    TimelineStack *_shared;
    std::unique_ptr<fakes::FakeChatServer> _server;
    QUrl _url;
    int _probes = 0;

public:
    QTemporaryDir dir;
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http {QList<QUrl> {_url}};
    AuthRepositoryImpl auth {http, session(), _url, _url};
    CallBridge bridge;
    CallRepositoryImpl callRepository {bridge};
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    CallCubit call {callRepository, *preferences};
    AudioTranscriptionService transcription {http, session(), *preferences, _url};
    ZorpServerClient client;
    ChatCubit cubit;
};

} // namespace vesk::testing
