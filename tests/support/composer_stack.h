#pragma once

#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "engine/call_bridge.h"
#include "fakes/fake_chat_server.h"
#include "fakes/tcp_gate.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/composer/chat_input_bar.h"
#include "support/chat_test_support.h"
#include "support/scripted_voice_clip_recorder.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace vesk::testsupport {

// Ana signed in to Acme against the chat fake (which also takes the uploads), with "chan-geral" open,
// and a composer at the foot of a 900 x 260 window, its voice clips on a scripted recorder and a clock
// the test moves.
struct ComposerStack
{
    enum class Uploads { direct, throughGate };

    // With `throughGate`, uploads reach the fake through `gate`, which can hold or cut them.
    explicit ComposerStack(Uploads uploads = Uploads::direct);
    ~ComposerStack();

    // Signs in, opens `channelId` and shows the window with its composer.
    bool signInAndOpen(const QString &channelId = QStringLiteral("chan-geral"));
    // A round trip through the chat fake: everything sent before has been handled.
    bool settle();
    bool deliver(const QStringList &frames);

    SecureSessionStorage session() const;
    const ChatState &state() const { return cubit.state(); }
    QList<MessageEntity> messages(const QString &channelId = QStringLiteral("chan-geral")) const;
    QList<QJsonObject> sent(const QString &type = QStringLiteral("chat_message"));
    // Every notice shown in the window so far, then those still waiting, oldest first.
    QStringList notices() const;
    // The "chat_message" envelopes' payloads seen by the fake so far.
    QList<QJsonObject> sentPayloads();

    // The fake clock: now() and every wait asked for (the wait moves the clock).
    qint64 clockMs = 0;
    QList<qint64> waits;

    fakes::FakeChatServer server;
    QUrl serverUrl;
    fakes::TcpGate gate;
    QUrl uploadUrl;
    QTemporaryDir dir;
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<AuthRepositoryImpl> auth;
    CallBridge bridge;
    std::unique_ptr<CallRepositoryImpl> callRepository;
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::unique_ptr<CallCubit> call;
    std::unique_ptr<ZorpServerClient> client;
    std::unique_ptr<ChatCubit> cubit_;
    ChatCubit &cubit;

    QWidget window;
    QStringList shownNotices;
    // Owned by the composer; valid while it lives.
    ScriptedVoiceClipRecorder *recorder = nullptr;
    ChatInputBar *bar = nullptr;

    // Makes (again) the composer; the recorder script starts fresh.
    void makeComposer();
    VoiceClipController::Timing timing();
};

} // namespace vesk::testsupport
