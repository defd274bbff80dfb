#include "call_ui_stack.h"

#include "fakes/fake_engine_environment.h"
#include "fakes/task_wait.h"
#include "support/chat_test_support.h"
#include "support/sentinel_barrier.h"
#include "tulvane/tulvane_colors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace vesk::testing {

namespace {

QJsonArray contactsJson(const QList<WorkspaceMemberEntity> &members)
{
    QJsonArray list;
    for (const WorkspaceMemberEntity &member : members)
        list.append(QJsonDocument::fromJson(member.toJson().toJson()).object());
    return list;
}

CallBridge::Options engineOptions(bool connects)
{
    CallBridge::Options options = fakeEngineOptions();
    if (connects)
        options.environment = fakes::fakeEngineEnvironment({}, 0, true);
    return options;
}

} // namespace

WorkspaceMemberEntity biaContact(bool online)
{
    WorkspaceMemberEntity member;
    member.id = bia.email;
    member.email = bia.email;
    member.username = QStringLiteral("bia");
    member.name = bia.name;
    member.avatar = QStringLiteral("🦊");
    member.isOnline = online;
    return member;
}

CallUiStack::CallUiStack(std::chrono::milliseconds inviteTimeout, bool engineConnects)
    : serverUrl(listening(server))
    , http(QList<QUrl> {serverUrl})
    , auth(http, SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector),
           serverUrl, serverUrl)
    , bridge(engineOptions(engineConnects))
    , client([] { return std::optional<QString>(QStringLiteral("tok-ana")); }, serverUrl,
             ZorpServerClient::Timing {std::chrono::milliseconds(400), std::chrono::milliseconds(40)})
    , cubit(auth, call, client, *preferences, chatOptions(inviteTimeout))
{
    preferences->setValue(QStringLiteral("corvanek_custom_contacts_u-ana"), contactsJson({biaContact()}));
    server.addAlwaysOnline(bia.userId);
}

ChatCubit::Options CallUiStack::chatOptions(std::chrono::milliseconds inviteTimeout)
{
    ChatCubit::Options options;
    options.http = &http;
    options.chatServer = serverUrl;
    options.session = SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
    options.inviteTimeout = inviteTimeout;
    return options;
}

bool CallUiStack::signIn()
{
    SecureSessionStorage session(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
    if (!fakes::waitTask(session.write(SecureSessionStorage::kAuthToken, QStringLiteral("tok-ana"))))
        return false;
    cubit.syncUserSession(anaAtAcme());
    return QTest::qWaitFor([&] { return client.isConnected(); }, 5000) && settle();
}

bool CallUiStack::settle()
{
    return testsupport::settleThroughSentinel(client, server);
}

bool CallUiStack::deliver(const QStringList &frames)
{
    for (const QString &text : frames)
        server.sendToAll(text);
    return settle();
}

bool CallUiStack::receive(const QString &type, const QString &from, const QJsonObject &data)
{
    return deliver({frame(type, data, {}, from)});
}

bool CallUiStack::ringFromBia()
{
    return receive(QStringLiteral("call_invite"), bia.userId,
                   {{QStringLiteral("caller_name"), bia.name},
                    {QStringLiteral("caller_avatar"), QStringLiteral("🦊")}});
}

bool CallUiStack::openDmWithBia()
{
    for (const WorkspaceMemberEntity &member : state().members) {
        if (member.email == bia.email) {
            cubit.openDirectMessage(member);
            return cubit.currentDmPeer().has_value() && settle();
        }
    }
    return false;
}

bool CallUiStack::waitSent(const QString &type, qsizetype count)
{
    return QTest::qWaitFor([&] { return sent(type).size() >= count; }, 8000);
}

QStringList CallUiStack::engineMethods()
{
    QStringList methods;
    const auto result = fakes::waitTask(bridge.sendCommand(QStringLiteral("fake.received")));
    if (!result || !result->ok())
        return {QStringLiteral("<no engine>")};
    for (const QJsonValue &request : result->value().value(QLatin1String("requests")).toArray())
        methods << request.toObject().value(QLatin1String("method")).toString();
    return methods;
}

HostWindow::HostWindow()
{
    setObjectName(QStringLiteral("callUiHost"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, tulvane::colors::page);
    setPalette(palette);
    resize(900, 600);
}

bool HostWindow::showActive()
{
    show();
    activateWindow();
    return QTest::qWaitForWindowActive(this);
}

} // namespace vesk::testing
