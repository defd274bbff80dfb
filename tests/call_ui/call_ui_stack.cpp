/*
 * Builds the test fixture that wires Ana's auth, call controller, server client and chat
 * controller to one fake chat server and one fake engine, then drives every screen state through
 * frames that server sends. The constructor stores Bia as a saved contact and keeps her online on
 * the server before anyone signs in. signIn must come first: it writes the session token, syncs
 * the user, waits for the client to connect and settles. After that, each helper pushes frames
 * with deliver and confirms them with settle. Helpers return false instead of failing, so the
 * caller's QVERIFY reports which step broke.
 */
#include "call_ui_stack.h"

#include "fakes/fake_engine_environment.h"
#include "fakes/task_wait.h"
#include "support/chat_stack.h"
#include "support/chat_test_support.h"
#include "support/sentinel_barrier.h"
#include "tulvane/tulvane_colors.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace vesk::testing {

namespace {

// Serializes each member to JSON bytes and parses them back into an object, so the array holds
// plain objects in the shape stored under the custom-contacts preference below.
QJsonArray contactsJson(const QList<WorkspaceMemberEntity> &members)
{
    QJsonArray list;
    for (const WorkspaceMemberEntity &member : members)
        list.append(QJsonDocument::fromJson(member.toJson().toJson()).object());
    return list;
}

// Starts from the shared fake engine options. Only when `connects` is set does it replace the
// environment with one built with its last flag true; otherwise fakeEngineOptions' own environment
// stays.
CallBridge::Options engineOptions(bool connects)
{
    CallBridge::Options options = fakeEngineOptions();
    if (connects)
        options.environment = fakes::fakeEngineEnvironment({}, 0, true);
    return options;
}

} // namespace

// Uses Bia's e-mail as both id and email, which openDmWithBia matches on and which outgoing call
// invites carry as target_id.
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

// Members initialise in their declaration order in the header, not in this list's order. So server
// exists before listening() reads it, and dir and protector exist before auth builds its session
// storage from them. cubit comes last because chatOptions reads http, serverUrl, dir and
// protector.
CallUiStack::CallUiStack(CallUiSetup setup)
    : serverUrl(listening(server))
    , http(QList<QUrl> {serverUrl})
    , auth(http, SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector),
           serverUrl, serverUrl)
    , bridge(engineOptions(setup.engineConnects))
    , client([] { return std::optional<QString>(QStringLiteral("tok-ana")); }, serverUrl, quickTiming())
    , cubit(auth, call, client, *preferences, chatOptions(setup))
{
    // Stores Bia as a saved contact of u-ana before any sign-in; openDmWithBia later looks her up
    // among the state's members.
    preferences->setValue(QStringLiteral("corvanek_custom_contacts_u-ana"), contactsJson({biaContact()}));
    // Keeps Bia online on the fake server for the whole stack, so presence for her starts online
    // until a presence frame says otherwise.
    server.addAlwaysOnline(bia.userId);
}

ChatCubit::Options CallUiStack::chatOptions(const CallUiSetup &setup)
{
    ChatCubit::Options options;
    if (setup.mainWindowId) {
        options.mainWindowId = setup.mainWindowId;
        options.mainWindowSize = [] { return std::optional<QSizeF>(QSizeF(1280, 720)); };
    }
    // Converts seconds to milliseconds. For example, clockBehind 65 s gives 65000, so the clock
    // returns now minus 65 s, and a call stamped on accept already reads 01:05.
    const qint64 behindMs = qint64(setup.clockBehind.count()) * 1000;
    options.clock = [behindMs] { return QDateTime::currentMSecsSinceEpoch() - behindMs; };
    options.http = &http;
    options.chatServer = serverUrl;
    // Points at the same .zorp_session.json and protector that auth and signIn use, so all three
    // share one stored session.
    options.session = SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
    options.inviteTimeout = setup.inviteTimeout;
    return options;
}

// The order matters: the token is written before the session is synced, and settle runs only after
// the client reports a connection or the 5 s wait runs out.
bool CallUiStack::signIn()
{
    SecureSessionStorage session(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
    // A failed or unfinished write stops sign-in before the cubit sees any user.
    if (!fakes::waitTask(session.write(SecureSessionStorage::kAuthToken, QStringLiteral("tok-ana"))))
        return false;
    cubit.syncUserSession(anaAtAcme());
    return QTest::qWaitFor([&] { return client.isConnected(); }, 5000) && settle();
}

bool CallUiStack::settle()
{
    // Every helper below ends with this call, so its checks run after the exchange it waits on.
    return testsupport::settleThroughSentinel(client, server);
}

bool CallUiStack::deliver(const QStringList &frames)
{
    // Frames go to every connected client in list order; settle runs once, after the last one.
    for (const QString &text : frames)
        server.sendToAll(text);
    return settle();
}

bool CallUiStack::receive(const QString &type, const QString &from, const QJsonObject &data)
{
    // The empty third argument sends the frame without a channel id, unlike huddleRoom, which
    // passes the channel there.
    return deliver({frame(type, data, {}, from)});
}

bool CallUiStack::ringFromBia(const std::optional<QString> &callerName)
{
    // The avatar is always sent and caller_name only when given. So std::nullopt sends an invite
    // with no name, while an empty QString sends an empty name.
    QJsonObject invite {{QStringLiteral("caller_avatar"), QStringLiteral("🦊")}};
    if (callerName)
        invite.insert(QStringLiteral("caller_name"), *callerName);
    return receive(QStringLiteral("call_invite"), bia.userId, invite);
}

bool CallUiStack::inCallWithBia(const std::optional<QString> &callerName)
{
    // Stops early if the ring did not leave Bia as the incoming peer, for example when another
    // call is already ringing or dialling.
    if (!ringFromBia(callerName) || state().incomingCallPeerId != bia.userId)
        return false;
    cubit.acceptDirectCall();
    // Succeeds only once call_accept has reached the server and the state names Bia as the active
    // direct peer.
    return waitSent(QStringLiteral("call_accept")) && state().activeDirectCallPeerId == bia.userId;
}

bool CallUiStack::listChannels(const QJsonArray &channels)
{
    return deliver({frame(QStringLiteral("channel_list"), channels)});
}

bool CallUiStack::joinHuddle(const QString &channelId, const QStringList &participants)
{
    // Counts earlier joins, so a second huddle in the same stack waits for a new huddle_join
    // instead of passing on an old one.
    const qsizetype joins = sent(QStringLiteral("huddle_join")).size();
    cubit.toggleHuddle(channelId);
    if (!waitSent(QStringLiteral("huddle_join"), joins + 1) || !settle())
        return false;
    // With no participants no room update is sent, and the only check is that Ana is in the huddle
    // of `channelId`.
    if (participants.isEmpty())
        return state().activeHuddleChannelId == channelId;
    return huddleRoom(channelId, participants);
}

bool CallUiStack::huddleRoom(const QString &channelId, const QStringList &participants)
{
    const QJsonObject update {{QStringLiteral("huddle_id"), channelId},
                              {QStringLiteral("user_ids"), QJsonArray::fromStringList(participants)},
                              {QStringLiteral("use_sfu"), false}};
    // The comparison uses the whole list, so the state must hold the participants in the same
    // order they were sent.
    return deliver({frame(QStringLiteral("huddle_update"), update, channelId)})
        && state().activeHuddleParticipantIds == participants;
}

bool CallUiStack::presence(const QString &userId, bool online)
{
    return deliver(
        {frame(QStringLiteral("presence_update"),
               QJsonObject {{QStringLiteral("user_id"), userId}, {QStringLiteral("is_online"), online}})});
}

bool CallUiStack::openDmWithBia()
{
    // Matches by e-mail, the field biaContact fills with Bia's address.
    for (const WorkspaceMemberEntity &member : state().members) {
        if (member.email == bia.email) {
            cubit.openDirectMessage(member);
            // Fails if opening left no current DM peer.
            return cubit.currentDmPeer().has_value() && settle();
        }
    }
    // False when Bia is not among the members yet.
    return false;
}

bool CallUiStack::waitSent(const QString &type, qsizetype count)
{
    // Counts every message of `type` sent since the stack began, not only new ones; waits up to 8
    // s.
    return QTest::qWaitFor([&] { return sent(type).size() >= count; }, 8000);
}

QStringList CallUiStack::engineMethods()
{
    QStringList methods;
    // Asks the fake engine, through the bridge, for the requests it has recorded, so each call
    // costs one round trip.
    const auto result = fakes::waitTask(bridge.sendCommand(QStringLiteral("fake.received")));
    // A missing or failed reply becomes the single entry "<no engine>", so contains() checks fail
    // without dereferencing an empty result.
    if (!result || !result->ok())
        return {QStringLiteral("<no engine>")};
    for (const QJsonValue &request : result->value().value(QLatin1String("requests")).toArray())
        methods << request.toObject().value(QLatin1String("method")).toString();
    return methods;
}

HostWindow::HostWindow()
{
    setObjectName(QStringLiteral("callUiHost"));
    // Auto-fill together with the palette's Window colour paints the page colour behind every
    // child widget.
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
    // Returns whether the window became active, which focus and key tests rely on.
    return QTest::qWaitForWindowActive(this);
}

} // namespace vesk::testing
