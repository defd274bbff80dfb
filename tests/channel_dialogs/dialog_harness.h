#pragma once

#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "engine/call_bridge.h"
#include "fakes/demo_service.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace vesk::testing {

// The people of the dialog suites: Ana signs in; Bruno, Diego, Elisa and Fábio share her company.
inline const QString anaEmail = QStringLiteral("ana@vesk.local");
inline const QString brunoEmail = QStringLiteral("bruno@vesk.local");
inline const QString diegoEmail = QStringLiteral("diego@vesk.local");
inline const QString elisaEmail = QStringLiteral("elisa@vesk.local");
inline const QString fabioEmail = QStringLiteral("fabio@vesk.local");
inline const QString companyId = QStringLiteral("corp-vesk-demo");

// A signed-in main-window chat stack against the local service (account and chat fakes on loopback),
// and a 1280 x 720 top-level window the dialogs open in.
class DialogHarness
{
public:
    explicit DialogHarness(std::chrono::milliseconds lookupDeadline = std::chrono::milliseconds(5000));
    ~DialogHarness();

    // Signs Ana in and selects `workspaceId`; true once its member list is in.
    bool signIn(const QString &workspaceId = companyId);
    // Delivers frames from the server and waits until the client has handled them.
    bool deliver(const QStringList &frames);
    // Waits until the server has received everything the client has sent so far.
    bool flush();
    QList<QJsonObject> sent(const QString &type);
    // Ana's personal contacts, stored before she signs in.
    void storeContacts(const QJsonArray &contacts);

    const ChatState &state() const { return cubit->state(); }
    std::optional<ChannelEntity> channel(const QString &id) const;

    fakes::DemoService service;
    bool listening = false;
    QTemporaryDir dir;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<AuthRepositoryImpl> auth;
    std::unique_ptr<CallBridge> bridge;
    std::unique_ptr<CallRepositoryImpl> callRepository;
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::unique_ptr<CallCubit> call;
    std::optional<QString> token;
    std::unique_ptr<ZorpServerClient> client;
    std::unique_ptr<ChatCubit> cubit;
    QWidget window;
};

// Wire forms of the records the dialogs show.
QJsonObject memberJson(const QString &userId, const QString &email, const QString &name, const QString &role,
                       const QString &status = QStringLiteral("accepted"), const QString &avatar = {});
QJsonObject channelJson(const QString &id, const QString &name, const QString &creatorId,
                        const QJsonArray &members, bool onlyAdminsCanInvite = true,
                        bool onlyAdminsCanMessage = false, const QString &type = QStringLiteral("text"),
                        const QString &scope = companyId);
QJsonObject contactJson(const QString &email, const QString &name, const QString &avatar = {});

} // namespace vesk::testing
