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

#include <QTemporaryDir>
#include <memory>

// The chat holder with everything it needs and no server: a benchmark feeds it events through the
// client's signals, so only the client's own work is timed.
struct BenchChatStack
{
    QTemporaryDir dir;
    vesk::HttpClient http {QList<QUrl> {}};
    vesk::AuthRepositoryImpl auth {
        http,
        vesk::SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")),
                                   std::make_shared<vesk::InMemoryDataProtector>()),
        QUrl(QStringLiteral("http://127.0.0.1:1")), QUrl(QStringLiteral("http://127.0.0.1:1"))};
    vesk::CallBridge bridge;
    vesk::CallRepositoryImpl callRepository {bridge};
    std::unique_ptr<vesk::PreferencesStore> preferences = vesk::PreferencesStore::inMemory();
    vesk::CallCubit call {callRepository, *preferences};
    vesk::ZorpServerClient client {[] { return std::optional<QString>(); }};
    vesk::ChatCubit cubit {auth, call, client, *preferences};
};
