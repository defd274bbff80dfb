#pragma once

#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "features/chat/data/chat_uploader.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/millisecond_ids.h"
#include "support/chat_stack.h"
#include "support/chat_state_holder.h"

#include <QTemporaryDir>
#include <memory>

namespace vesk::testing {

// One part of the chat controller against the fakes, without the controller: the chat server and a
// client of it, the state the part is handed, preferences in a file, ids on a clock the test moves, and
// the uploader with a session file holding the token.
struct ChatPartStack
{
    explicit ChatPartStack(std::optional<QString> token = QStringLiteral("tok-ana"));

    // Connects as `user` and waits until the greeting (channel list, presence, contacts) is handled.
    bool connect(const fakes::FakeChatUser &user = ana);
    // Runs the event loop until every frame the server sent so far has been handled.
    bool settle();
    // Delivers frames from the server and waits until they have been handled.
    bool deliver(const QStringList &frames);
    // Everything the client wrote before this has reached the server.
    bool flush();
    QList<QJsonObject> sent(const QString &type = QStringLiteral("chat_message")) const
    {
        return server.receivedOfType(type);
    }
    SecureSessionStorage session() const;

    ChatServices services;
    fakes::FakeChatServer &server = services.chat;
    QUrl serverUrl = services.chatUrl;
    QTemporaryDir dir;
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http {QList<QUrl> {services.accountUrl, serverUrl}};
    std::optional<QString> token;
    ZorpServerClient client {[this] { return token; }, serverUrl, quickTiming()};
    std::unique_ptr<PreferencesStore> preferences
        = PreferencesStore::open(dir.filePath(QStringLiteral("preferences.json")));
    qint64 now = 1000;
    MillisecondIds ids {[this] { return now; }};
    ChatUploader uploader;
    ChatStateHolder state;
    int probes = 0;
};

} // namespace vesk::testing
