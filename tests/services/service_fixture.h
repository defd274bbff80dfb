#pragma once

#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "core/services/secure_session_storage.h"
#include "fakes/fake_chat_server.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk::testing {

// The chat fake (WebSocket and HTTP on one port), a second server of another origin, a session store
// in a temporary folder and a client that trusts only the chat server.
struct ServiceFixture
{
    ServiceFixture()
    {
        QVERIFY(listening);
        QVERIFY(dir.isValid());
    }

    SecureSessionStorage session() const { return SecureSessionStorage(sessionPath, protector); }
    // Stores `token` as the session token, or removes it when there is none; the chat fake knows its
    // person.
    void setToken(const std::optional<QString> &token)
    {
        if (token && !token->isEmpty())
            chat.addToken(*token, {QStringLiteral("u-") + *token, QStringLiteral("u-") + *token, *token});
        const bool written = token
            ? QCoro::waitFor(session().write(SecureSessionStorage::kAuthToken, *token)).ok()
            : QCoro::waitFor(session().remove(SecureSessionStorage::kAuthToken)).ok();
        QVERIFY(written);
    }
    QUrl chatUrl(const QString &path) const { return chat.baseUrl().resolved(QUrl(path)); }

    fakes::FakeChatServer chat;
    fakes::HttpFakeServer foreign;
    bool listening = chat.listen() && foreign.listenOnLoopback();
    QTemporaryDir dir;
    QString sessionPath = dir.filePath(QStringLiteral(".zorp_session.json"));
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http {QList<QUrl> {chat.baseUrl()}};
};

} // namespace vesk::testing
