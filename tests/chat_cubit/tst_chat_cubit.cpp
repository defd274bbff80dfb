// Guards the chat controller's workspaces, channels, presence: a change lost, doubled or made by bad input.
#include "core/preferences_store.h"
#include "core/process_setup.h"
#include "fakes/log_capture.h"
#include "fakes/task_wait.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_channels.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/cubit/chat_presence.h"
#include "features/chat/presentation/cubit/chat_workspaces.h"
#include "features/chat/presentation/cubit/conversation_bound.h"
#include "features/chat/presentation/cubit/direct_messages.h"
#include "support/chat_part_stack.h"
#include "support/chat_stack.h"
#include "support/chat_state_holder.h"
#include "support/sentinel_barrier.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using vesk::fakes::FakeChatUser;

using vesk::testing::ana;
using vesk::testing::anaAtAcme;
using vesk::testing::bia;
using vesk::testing::ChatStack;
using vesk::testing::ChatStackOptions;
using vesk::testing::findChannel;
using vesk::testing::frame;
using vesk::testing::idsOf;

namespace {

// Builds a session for the data tables. The token is always "tok-ana" whatever the id, and the
// corporation and company name stay unset unless passed. Passing QString() still engages the
// optional, with an empty id, and the "no corporation" row expects that empty id to yield the
// personal space alone.
UserSessionEntity account(const QString &id, const QString &email, const QString &name,
                          std::optional<QString> corporationId = std::nullopt,
                          std::optional<QString> companyName = std::nullopt)
{
    UserSessionEntity session;
    session.id = id;
    session.email = email;
    session.name = name;
    // The same token withTestClock() hands the stacks by default, so sessions from here sign in
    // without an auth error.
    session.token = QStringLiteral("tok-ana");
    session.corporationId = std::move(corporationId);
    session.companyName = std::move(companyName);
    return session;
}

// The suite's stacks run on a clock the test moves.
ChatStackOptions withTestClock(std::optional<QString> token = QStringLiteral("tok-ana"),
                               std::unique_ptr<PreferencesStore> store = nullptr)
{
    // Every stack in the suite starts from these options. With testClock set, the tests assign
    // `stack.now` and ids built from the clock follow it: `now = 5000` gives "personal-5000". A
    // different token, such as "tok-stale", is passed here to have the sign-in refused.
    return ChatStackOptions {.token = std::move(token), .preferences = std::move(store), .testClock = true};
}

// Shapes a channel the way the server sends it in "create_channel", "channel_list" and
// "channel_updated" frames. The scope defaults to empty, and an empty scope files the channel in
// the personal space, as "grp-1" shows in channelListSplitsByKind. Rooms pass "voice_huddle" as
// the type.
QJsonObject channelJson(const QString &id, const QString &name, const QString &scope = {},
                        const QString &type = QStringLiteral("text"))
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("type"), type},
            {QStringLiteral("scope"), scope}};
}

// One user's change. Leaving onlineUsers empty keeps the event from being a full list, which the
// alias table relies on to tell the two kinds apart.
PresenceEvent presence(const QString &userId, bool isOnline)
{
    return PresenceEvent {.onlineUsers = std::nullopt, .userId = userId, .isOnline = isOnline};
}

// A full list of who is online. The "a list replaces the set" row uses it to drop a user that an
// earlier single update had marked online. userId and isOnline are left empty and false.
PresenceEvent presenceList(const QStringList &users)
{
    return PresenceEvent {.onlineUsers = users, .userId = {}, .isOnline = false};
}

// Reads "channel_id" from the top level of each sent envelope rather than from its payload. The
// send order is kept, so tests can compare the exact sequence of rooms joined and left.
QStringList idsOfEnvelopes(const QList<QJsonObject> &envelopes)
{
    QStringList ids;
    for (const QJsonObject &envelope : envelopes)
        ids << envelope.value(QLatin1String("channel_id")).toString();
    return ids;
}

// A voice huddle room named after its id. ChannelsPart seeds the personal space with two of these,
// "hud-a" first and "hud-b" second, and channelsPartDrivesTheRoomCall relies on that order when it
// reads index 1.
ChannelEntity room(const QString &id)
{
    ChannelEntity channel;
    channel.id = id;
    channel.name = id;
    channel.type = ChannelType::voiceHuddle;
    return channel;
}

// What happens to the message the user later finds again, in the leave-and-return table.
enum class MarkChange { ownReaction, reaction, edit, deletion };

// Bia's message `index` as the server stores it: id "m<index>", sent `index` seconds into the epoch.
QJsonObject biaRecord(int index)
{
    // The timestamp is in milliseconds, index × 1000, so the ids m1, m2, … also sort by time.
    // Tests use this to name the newest messages kept: with 250 stored and 200 kept, m51 comes
    // first.
    return {{QStringLiteral("sender_id"), bia.email},
            {QStringLiteral("timestamp"), qint64(index) * 1000},
            {QStringLiteral("payload"),
             QJsonObject {{QStringLiteral("id"), QStringLiteral("m%1").arg(index)},
                          {QStringLiteral("content"), QStringLiteral("mensagem %1").arg(index)},
                          {QStringLiteral("workspace_scope"), QStringLiteral("corp-acme")}}}};
}

// No username or avatar is set, so the direct conversation is derived from the e-mail.
// openConversation and the bounding tests use this member to open Bia's conversation.
WorkspaceMemberEntity biaMember()
{
    WorkspaceMemberEntity member;
    member.id = QStringLiteral("u-bia");
    member.email = bia.email;
    member.name = QStringLiteral("Bia");
    return member;
}

// Opens Bia's direct conversation or the channel `conversation`, and waits until its history has come.
bool openConversation(ChatStack &stack, bool direct, const QString &conversation)
{
    // With `direct`, the `conversation` argument plays no part in the choice: the id is whatever
    // openDirectMessage derives for the selected workspace. The return short-circuits, so a failed
    // flush skips settle and reports false.
    if (direct)
        stack.cubit.openDirectMessage(biaMember());
    else
        stack.cubit.selectChannel(conversation);
    // The join is answered with the history before the sentinel.
    return stack.flush() && stack.settle();
}

// Ana's personal space and the company Acme, the personal space open.
ChatState twoWorkspaces()
{
    // The state the part stacks start from, without a sign-in. The personal space comes first and
    // is open. Acme comes second with a corporationId equal to its id, so lookups by the scope
    // "corp-acme" find it.
    ChatState state;
    state.workspaces
        = {WorkspaceEntity {ChatState::kPersonalWorkspaceId, QStringLiteral("Pessoal"), QStringLiteral("🏠"),
                            true, true, std::nullopt, std::nullopt},
           WorkspaceEntity {QStringLiteral("corp-acme"), QStringLiteral("Acme"), QStringLiteral("🏢"), false,
                            false, QStringLiteral("corp-acme"), std::nullopt}};
    // Matches the personal entry's active flag. Nothing else selects a workspace before a part
    // test starts.
    state.selectedWorkspaceId = ChatState::kPersonalWorkspaceId;
    return state;
}

// Workspace selection on its own, with the preference user and the member reloads in the test's hands.
struct WorkspacesPart : vesk::testing::ChatPartStack
{
    // Members are initialised before the body runs. `workspaces` is therefore built on the holder
    // while it still has its initial state, and the two workspaces are set only afterwards.
    WorkspacesPart() { state.set(twoWorkspaces()); }

    // Read through the preferenceUserId hook at each call. Assigning a new value mid-test changes
    // which user's keys later writes go to.
    QString user = QStringLiteral("u-ana");
    // Counts the member reloads the part asks for. Selecting the company once brings it to 1.
    int memberFetches = 0;
    // Declared after `user` and `memberFetches`, so both exist before the hooks that capture
    // `this` can first run.
    ChatWorkspaces workspaces {state, client, *preferences, ids,
                               ChatWorkspaces::Hooks {.preferenceUserId = [this] { return user; },
                                                      .fetchWorkspaceMembers = [this] { ++memberFetches; }}};
};

// Channels and huddle rooms on their own, with the call side's steps recorded.
struct ChannelsPart : vesk::testing::ChatPartStack
{
    // The personal space holds "hud-a" and then "hud-b". The user starts outside both rooms, so
    // the test's toggles alone decide which one is active.
    ChannelsPart()
    {
        ChatState initial = twoWorkspaces();
        initial.channelsByWorkspace.insert(ChatState::kPersonalWorkspaceId,
                                           {room(QStringLiteral("hud-a")), room(QStringLiteral("hud-b"))});
        state.set(initial);
    }

    // One entry per reconcileHuddleCall, formatted "room|user ids|sfu" or "…|mesh". An update for
    // "hud-a" in SFU mode naming Bia gives "hud-a", her e-mail and "sfu".
    QStringList reconciled;
    // Counts endActiveHuddleCall. The test expects one per room left, whether the user moves to
    // another room or toggles the same one off.
    int callsEnded = 0;
    // Applying presence is a no-op here. ownIds returns only Ana's chat user id, so only that id
    // counts as the user's own.
    ChatChannels channels {
        state, client, ids,
        ChatChannels::Hooks {.applyOnlinePresence = [] {},
                             .reconcileHuddleCall =
                                 [this](const QString &huddleId, const QStringList &userIds, bool useSfu) {
                                     reconciled << huddleId + QLatin1Char('|')
                                             + userIds.join(QLatin1Char(','))
                                             + (useSfu ? QStringLiteral("|sfu") : QStringLiteral("|mesh"));
                                 },
                             .endActiveHuddleCall = [this] { ++callsEnded; },
                             .ownIds = [] { return QSet<QString> {testing::ana.userId}; }}};
};

} // namespace

// QTest data columns and QFETCH need the type registered with the meta-type system.
// presenceMarksByAlias carries a QList of these events in a column.
Q_DECLARE_METATYPE(vesk::PresenceEvent)

namespace {

// How a channel goes away under the user, in the let-go table.
enum class Taking { deleted, updatedWithout, updatedEmpty, listedWithout, leftOutOfList };

// The company channel that channelTakenAwayIsLetGo deletes or takes the user out of.
const QString project = QStringLiteral("chan-projeto");

// An accepted, ordinary member as the server lists one. channelTakenAwayIsLetGo builds its member
// arrays from these, with or without Ana.
QJsonObject memberJson(const fakes::FakeChatUser &user)
{
    return {{QStringLiteral("user_id"), user.userId},
            {QStringLiteral("email"), user.email},
            {QStringLiteral("user_name"), user.name},
            {QStringLiteral("role"), QStringLiteral("member")},
            {QStringLiteral("status"), QStringLiteral("accepted")}};
}

// The project channel in the company's scope with the given members. An empty array gives the
// "updatedEmpty" row, which must not count as removing the user.
QJsonObject projectJson(const QJsonArray &members)
{
    QJsonObject channel = channelJson(project, QStringLiteral("projeto"), QStringLiteral("corp-acme"));
    channel.insert(QStringLiteral("members"), members);
    return channel;
}

} // namespace

// Registered so that Taking can serve as a column type in channelTakenAwayIsLetGo_data.
Q_DECLARE_METATYPE(Taking)

class TestChatCubit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void equalStateIsNotEmitted();

    void serverErrorReachesOnAuthError();
    // QtTest runs each *_data slot before its test and calls the test once per row. QFETCH reads
    // that row's columns by name and type.
    void signInBuildsWorkspacesAndConnects_data();
    void signInBuildsWorkspacesAndConnects();
    void signInTwice();
    void restoreLastSession_data();
    void restoreLastSession();
    void resetClearsStateAndDisconnects();
    void nothingPersistedWithoutUser();
    void preferenceFailuresAreLogged();

    void selectWorkspace_data();
    void selectWorkspace();
    void selectChannelJoinsAndMarksWelcome();
    void leavingKeepsTheNewestMessages_data();
    void leavingKeepsTheNewestMessages();
    void leavingLosesNothingSeen_data();
    void leavingLosesNothingSeen();
    void neverOpenedConversationStaysBounded_data();
    void neverOpenedConversationStaysBounded();
    void everythingReceivedIsShownOnce_data();
    void everythingReceivedIsShownOnce();
    void addWorkspaces();
    void createChannel();
    void millisecondIdsNeverCollide();
    void deleteChannels();
    void groupAdministrationAndInvites();
    void searchBar();

    void directMessageIds_data();
    void directMessageIds();
    void workspaceIdFromDmChannelId_data();
    void workspaceIdFromDmChannelId();
    void openDirectMessage();

    void presenceOfDirectMessagePeer();
    void presenceEvents_data();
    void presenceEvents();
    void presenceMarksByAlias_data();
    void presenceMarksByAlias();

    void channelListSplitsByKind();
    void channelCreatedAndUpdated();
    void channelTakenAwayIsLetGo_data();
    void channelTakenAwayIsLetGo();
    void replyStaysWithItsConversation_data();
    void replyStaysWithItsConversation();
    void channelOfAddedWorkspaceMovesOnce_data();
    void channelOfAddedWorkspaceMovesOnce();
    void groupInviteEvents();
    void huddleRooms();
    void malformedEventsAreDropped_data();
    void malformedEventsAreDropped();

    void closeStopsEverything();

    void workspacesPartKeepsEachUsersPlace();
    void channelsPartDrivesTheRoomCall();
    void directMessagesPartOpensTheVaultForOneself();
};

void TestChatCubit::equalStateIsNotEmitted()
{
    ChatStack stack(withTestClock());
    // Only this first call changes the state. Opening again, setting an empty query when the query
    // is already empty, and dismissing with no notification shown all leave it equal.
    stack.cubit.openSearch();
    stack.cubit.openSearch();
    stack.cubit.setSearchQuery(QString());
    stack.cubit.dismissNotification();
    QCOMPARE(stack.emissions, 1);
    // Copies of unchanged collections compare equal too.
    stack.cubit.removeChannelLocally(QStringLiteral("chan-unknown"));
    stack.cubit.markChannelWelcomeSeen(QString());
    // Still one emission: neither call changed anything, even though the ids passed are unknown or
    // empty.
    QCOMPARE(stack.emissions, 1);
}

void TestChatCubit::serverErrorReachesOnAuthError()
{
    // The stale token makes the fake server answer the sign-in with an error. The test checks that
    // the text "invalid token" arrives unchanged through onAuthError.
    ChatStack stack(withTestClock(QStringLiteral("tok-stale")));
    QSignalSpy errors(&stack.cubit, &ChatCubit::onAuthError);
    stack.cubit.syncUserSession(anaAtAcme());
    // Waits up to 5 s, because the reply comes back asynchronously over the socket.
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.first().first().toString(), QStringLiteral("invalid token"));
}

void TestChatCubit::signInBuildsWorkspacesAndConnects_data()
{
    QTest::addColumn<UserSessionEntity>("session");
    QTest::addColumn<QStringList>("workspaceIds");
    QTest::addColumn<QString>("companyName");
    QTest::addColumn<QString>("userName");

    // A session with a company: the personal space comes first, then the company under its
    // corporation id with its own name.
    QTest::newRow("company") << anaAtAcme()
                             << QStringList {QStringLiteral("ws-personal"), QStringLiteral("corp-acme")}
                             << QStringLiteral("Acme") << QStringLiteral("Ana");
    // The corporation id is an empty string rather than nullopt. It still counts as none, and only
    // the personal space is built.
    QTest::newRow("no corporation") << account(QStringLiteral("u-ana"), ana.email, ana.name, QString())
                                    << QStringList {QStringLiteral("ws-personal")} << QString()
                                    << QStringLiteral("Ana");
    // A company name that reads "null" is treated as missing and replaced by "Empresa".
    QTest::newRow("company named null")
        << account(QStringLiteral("u-ana"), ana.email, ana.name, QStringLiteral("corp-acme"),
                   QStringLiteral("null"))
        << QStringList {QStringLiteral("ws-personal"), QStringLiteral("corp-acme")}
        << QStringLiteral("Empresa") << QStringLiteral("Ana");
    // A company that would carry the personal space's name, "Espaço Pessoal", is renamed "Empresa"
    // as well.
    QTest::newRow("company named like the personal space")
        << account(QStringLiteral("u-ana"), ana.email, ana.name, QStringLiteral("corp-acme"),
                   QStringLiteral("Espaço Pessoal"))
        << QStringList {QStringLiteral("ws-personal"), QStringLiteral("corp-acme")}
        << QStringLiteral("Empresa") << QStringLiteral("Ana");
    // With no name, the auth frame carries "ana", which matches the part of Ana's e-mail before
    // the "@". The company falls back to "Empresa".
    QTest::newRow("no company name, no name")
        << account(QStringLiteral("u-ana"), ana.email, QString(), QStringLiteral("corp-acme"))
        << QStringList {QStringLiteral("ws-personal"), QStringLiteral("corp-acme")}
        << QStringLiteral("Empresa") << QStringLiteral("ana");
}

void TestChatCubit::signInBuildsWorkspacesAndConnects()
{
    QFETCH(UserSessionEntity, session);
    QFETCH(QStringList, workspaceIds);
    QFETCH(QString, companyName);
    QFETCH(QString, userName);

    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(session));
    const ChatState &state = stack.state();
    QCOMPARE(idsOf(state.workspaces), workspaceIds);
    // A fresh sign-in opens the personal space with no channel selected, whichever workspaces were
    // built.
    QCOMPARE(state.selectedWorkspaceId, QStringLiteral("ws-personal"));
    QCOMPARE(state.selectedChannelId, QString());
    const WorkspaceEntity &personal = state.workspaces.first();
    QCOMPARE(personal.name, QStringLiteral("Espaço Pessoal"));
    QVERIFY(personal.isActive && personal.isPersonal);
    // The personal space carries the same corporation optional the session had: nullopt, empty or
    // the company's id, depending on the row.
    QCOMPARE(personal.corporationId, session.corporationId);
    if (workspaceIds.size() > 1) {
        const WorkspaceEntity &company = state.workspaces.last();
        QCOMPARE(company.name, companyName);
        QCOMPARE(company.emoji, QStringLiteral("🏢"));
        QVERIFY(!company.isActive && !company.isPersonal);
        // The server has sent no channel list yet, so the company holds the default corporate
        // channels.
        QCOMPARE(state.channelsByWorkspace.value(QStringLiteral("corp-acme")),
                 ChatState::defaultCorporateChannels());
    }
    // Exactly one auth frame per sign-in. Its user_id is the e-mail, not "u-ana", and the name
    // shows the fallback from the table.
    const QList<QJsonObject> auths = stack.sent(QStringLiteral("auth"));
    QCOMPARE(auths.size(), 1);
    const QJsonObject payload = auths.first().value(QLatin1String("payload")).toObject();
    QCOMPARE(payload.value(QLatin1String("user_id")).toString(), ana.email);
    QCOMPARE(payload.value(QLatin1String("user_name")).toString(), userName);
    QVERIFY(stack.client.isConnected());
}

void TestChatCubit::signInTwice()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    const int emissions = stack.emissions;
    // Syncing an identical session changes nothing and emits nothing.
    stack.cubit.syncUserSession(anaAtAcme());
    QCOMPARE(stack.emissions, emissions);
    // Only the photo is new: one state that carries it, and no new connection.
    UserSessionEntity again = anaAtAcme();
    again.avatarUrl = QStringLiteral("/files/ana.png");
    stack.cubit.syncUserSession(again);
    QCOMPARE(stack.emissions, emissions + 1);
    QCOMPARE(stack.cubit.state().ownAvatarUrl, *again.avatarUrl);
    // The new avatar is also handed to the client, without a reconnect.
    QCOMPARE(stack.client.avatarUrl(), again.avatarUrl);
    QCOMPARE(stack.server.handshakeUrls().size(), 1);

    // With the company selected, the same account rebuilds, reconnects and restores again.
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    stack.cubit.syncUserSession(again);
    QCOMPARE(stack.state().selectedWorkspaceId, QStringLiteral("corp-acme"));
    QCOMPARE(stack.state().selectedChannelId, QStringLiteral("chan-geral"));
    // The reconnect is asynchronous. The selection checks above run at once, while the second
    // handshake is waited for up to 5 s.
    QVERIFY(QTest::qWaitFor([&] { return stack.server.handshakeUrls().size() == 2; }, 5000));
}

void TestChatCubit::restoreLastSession_data()
{
    // Each row gives what is stored under the user's last-workspace and last-channel keys, and
    // what the sign-in must select and join. An empty joinScope means no join_channel may be sent.
    QTest::addColumn<QJsonValue>("savedWorkspace");
    QTest::addColumn<QJsonValue>("savedChannel");
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("joinScope");

    QTest::newRow("vault of the personal space")
        << QJsonValue(QStringLiteral("ws-personal")) << QJsonValue(QStringLiteral("self-vault"))
        << QStringLiteral("ws-personal") << QStringLiteral("self-vault") << QString();
    QTest::newRow("company channel") << QJsonValue(QStringLiteral("corp-acme"))
                                     << QJsonValue(QStringLiteral("chan-engenharia"))
                                     << QStringLiteral("corp-acme") << QStringLiteral("chan-engenharia")
                                     << QStringLiteral("corp-acme");
    // An empty stored channel in the company restores its "self-vault", and no join is sent.
    QTest::newRow("company vault") << QJsonValue(QStringLiteral("corp-acme")) << QJsonValue(QString())
                                   << QStringLiteral("corp-acme") << QStringLiteral("self-vault")
                                   << QString();
    // A stored workspace that the account no longer has falls back to the personal space, with
    // nothing selected.
    QTest::newRow("workspace the account lost")
        << QJsonValue(QStringLiteral("corp-gone")) << QJsonValue(QStringLiteral("chan-geral"))
        << QStringLiteral("ws-personal") << QString() << QString();
    // QJsonValue() is null, which this test reads as "leave the key unwritten". Without a channel
    // key, the stored company is not restored either.
    QTest::newRow("channel key missing") << QJsonValue(QStringLiteral("corp-acme")) << QJsonValue()
                                         << QStringLiteral("ws-personal") << QString() << QString();
}

void TestChatCubit::restoreLastSession()
{
    QFETCH(QJsonValue, savedWorkspace);
    QFETCH(QJsonValue, savedChannel);
    QFETCH(QString, workspace);
    QFETCH(QString, channel);
    QFETCH(QString, joinScope);

    ChatStack stack(withTestClock());
    // Keys are per user: "corvanek_last_workspace_" followed by the session id "u-ana".
    stack.preferences->setValue(QStringLiteral("corvanek_last_workspace_u-ana"), savedWorkspace);
    // An empty string is not null, so the "company vault" row does write its channel key.
    if (!savedChannel.isNull())
        stack.preferences->setValue(QStringLiteral("corvanek_last_channel_u-ana"), savedChannel);
    QVERIFY(stack.signIn(anaAtAcme()));
    QCOMPARE(stack.state().selectedWorkspaceId, workspace);
    QCOMPARE(stack.state().selectedChannelId, channel);
    // Flushed before `sent` is read, so any join already on its way is counted.
    QVERIFY(stack.flush());
    const QList<QJsonObject> joins = stack.sent(QStringLiteral("join_channel"));
    if (joinScope.isEmpty()) {
        QVERIFY(joins.isEmpty());
    } else {
        QCOMPARE(joins.size(), 1);
        QCOMPARE(joins.first().value(QLatin1String("channel_id")).toString(), channel);
        // A company channel's join carries the company id as its workspace_scope.
        QCOMPARE(joins.first().value(QLatin1String("payload"))[QLatin1String("workspace_scope")].toString(),
                 joinScope);
    }
}

void TestChatCubit::resetClearsStateAndDisconnects()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    stack.cubit.selectChannel(QStringLiteral("chan-engenharia"));
    stack.cubit.openSearch();
    // Selecting the channel stored it, and the reset below must remove it again.
    QCOMPARE(stack.preferences->stringValue(QStringLiteral("corvanek_last_channel_u-ana")),
             QStringLiteral("chan-engenharia"));

    fakes::LogCapture log;
    stack.cubit.resetSession();
    // The reset returns the whole state to its default, not just the selection.
    QCOMPARE(stack.state(), ChatState {});
    QVERIFY(!stack.preferences->contains(QStringLiteral("corvanek_last_workspace_u-ana")));
    QVERIFY(!stack.preferences->contains(QStringLiteral("corvanek_last_channel_u-ana")));
    QVERIFY(!stack.client.isConnected());
    // Waits up to 5 s for the fake server to see the socket close.
    QVERIFY(QTest::qWaitFor([&] { return stack.server.openConnectionCount() == 0; }, 5000));
    // A manual disconnect: no reconnection once a reconnect timer would have fired.
    QVERIFY(fakes::passTimersOf(testing::quickTiming().reconnectDelay));
    QCOMPARE(log.count(QStringLiteral("Attempting auto-reconnect...")), 0);
    QCOMPARE(stack.server.handshakeUrls().size(), 1);

    // Signing in again starts afresh, with the personal space open.
    QVERIFY(stack.signIn(anaAtAcme()));
    QCOMPARE(stack.state().selectedWorkspaceId, QStringLiteral("ws-personal"));
    // Signing in after the reset connects again, which makes the second handshake.
    QCOMPARE(stack.server.handshakeUrls().size(), 2);
}

void TestChatCubit::nothingPersistedWithoutUser()
{
    // Nobody is signed in, so there is no user id to build preference keys from.
    ChatStack stack(withTestClock());
    stack.cubit.selectWorkspace(QStringLiteral("ws-personal"));
    stack.cubit.selectChannel(QStringLiteral("chan-geral"));
    stack.cubit.selectChannel(QStringLiteral("chan-engenharia"));
    stack.cubit.markChannelWelcomeSeen(QStringLiteral("chan-geral"));
    // Neither the selections nor the welcome mark wrote anything to the store.
    QVERIFY(stack.preferences->keys().isEmpty());
    // A key with an empty user part. A reset without a user must leave it alone.
    stack.preferences->setValue(QStringLiteral("corvanek_last_workspace_"), QStringLiteral("ws-personal"));
    stack.cubit.resetSession();
    // The key is still there, so the reset did not build "corvanek_last_workspace_" from an empty
    // id and remove it.
    QCOMPARE(stack.preferences->keys(), QStringList {QStringLiteral("corvanek_last_workspace_")});
}

void TestChatCubit::preferenceFailuresAreLogged()
{
    // The store's folder cannot be made: every write fails.
    QTemporaryDir dir;
    // A plain file sits where the store's folder must go. "prefs.json" is placed under it, so the
    // folder cannot be created and every write fails.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ChatStack stack(withTestClock(QStringLiteral("tok-ana"),
                                  PreferencesStore::open(blocker + QStringLiteral("/prefs.json"))));
    // The sign-in's own writes happen before the log capture starts, so the counts below cover
    // only the three calls that follow it.
    QVERIFY(stack.signIn(anaAtAcme()));
    vesk::fakes::LogCapture log;
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    stack.cubit.selectChannel(QStringLiteral("chan-engenharia"));
    QCOMPARE(stack.state().selectedChannelId, QStringLiteral("chan-engenharia"));
    // Failed writes do not hold back the state: the selection and the welcome mark still take
    // effect in memory.
    QCOMPARE(stack.state().seenWelcomeChannelIds, QSet<QString> {QStringLiteral("chan-geral")});
    stack.cubit.resetSession();
    QCOMPARE(stack.state(), ChatState {});
    // Counts the log lines that start with the given prefix, so the varying error text after it
    // does not matter.
    const auto logged = [&log](const QString &prefix) {
        const QStringList lines = log.lines();
        return int(std::count_if(lines.cbegin(), lines.cend(),
                                 [&prefix](const QString &line) { return line.startsWith(prefix); }));
    };
    // Two last-session writes, one for the workspace and one for the channel. Leaving "chan-geral"
    // makes the one welcome write, and the reset makes the one clear.
    QCOMPARE(logged(QStringLiteral(">>> [ChatCubit] Failed to persist last active session: ")), 2);
    QCOMPARE(logged(QStringLiteral(">>> [ChatCubit] Failed to persist seen welcome: ")), 1);
    QCOMPARE(logged(QStringLiteral(">>> [ChatCubit] Failed to clear last active session: ")), 1);
}

void TestChatCubit::selectWorkspace_data()
{
    // For each row: the id selected, the channel it opens, and the workspace currentWorkspace()
    // resolves to.
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("current");
    // Selecting the personal space opens no channel.
    QTest::newRow("personal opens the vault")
        << QStringLiteral("ws-personal") << QString() << QStringLiteral("ws-personal");
    QTest::newRow("company without a list opens geral")
        << QStringLiteral("corp-acme") << QStringLiteral("chan-geral") << QStringLiteral("corp-acme");
    // An unknown id is stored as selected, but no workspace becomes active and currentWorkspace()
    // falls back to the personal space.
    QTest::newRow("unknown id is still selected")
        << QStringLiteral("corp-x") << QString() << QStringLiteral("ws-personal");
}

void TestChatCubit::selectWorkspace()
{
    QFETCH(QString, workspace);
    QFETCH(QString, channel);
    QFETCH(QString, current);

    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    stack.cubit.selectWorkspace(workspace);
    QCOMPARE(stack.state().selectedWorkspaceId, workspace);
    QCOMPARE(stack.state().selectedChannelId, channel);
    QCOMPARE(stack.state().currentWorkspace()->id, current);
    // Exactly the selected workspace is active. For "corp-x", none is.
    for (const WorkspaceEntity &w : stack.state().workspaces)
        QCOMPARE(w.isActive, w.id == workspace);
    QCOMPARE(stack.preferences->stringValue(QStringLiteral("corvanek_last_workspace_u-ana")), workspace);
    // The channel key is read with "-" as its default. An empty expected value therefore proves
    // the empty channel was written, not left absent.
    QCOMPARE(
        stack.preferences->stringValue(QStringLiteral("corvanek_last_channel_u-ana"), QStringLiteral("-")),
        channel);
    QVERIFY(stack.flush());
    // Selecting a workspace sends no join, even when it opens "chan-geral".
    QVERIFY(stack.sent(QStringLiteral("join_channel")).isEmpty());
}

void TestChatCubit::selectChannelJoinsAndMarksWelcome()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    // Opening the company's first channel does not mark its welcome seen. Only leaving it does, as
    // the next steps show.
    QVERIFY(stack.state().seenWelcomeChannelIds.isEmpty());
    stack.cubit.selectChannel(QStringLiteral("chan-engenharia"));
    // Leaving geral counts its welcome card as seen, and the mark is stored.
    QCOMPARE(stack.state().seenWelcomeChannelIds, QSet<QString> {QStringLiteral("chan-geral")});
    // The seen mark is stored per user and channel: "corvanek_seen_welcome_", then the user id,
    // "_" and the channel id.
    QVERIFY(stack.preferences->boolValue(QStringLiteral("corvanek_seen_welcome_u-ana_chan-geral")));
    // The channel being opened gets no mark.
    QVERIFY(!stack.preferences->contains(QStringLiteral("corvanek_seen_welcome_u-ana_chan-engenharia")));
    // Exactly one join, for "chan-engenharia". The workspace selection before it sent none.
    QVERIFY(QTest::qWaitFor([&] { return stack.sent(QStringLiteral("join_channel")).size() == 1; }, 5000));
    QCOMPARE(stack.sent(QStringLiteral("join_channel"))
                 .first()
                 .value(QLatin1String("payload"))[QLatin1String("workspace_scope")]
                 .toString(),
             QStringLiteral("corp-acme"));
    // A stored mark is loaded when the channel opens again later.
    stack.cubit.resetSession();
    QVERIFY(stack.signIn(anaAtAcme()));
    stack.cubit.selectChannel(QStringLiteral("chan-geral"));
    // The mark comes from the store, because "chan-geral" has not been left in this new session.
    QCOMPARE(stack.state().seenWelcomeChannelIds, QSet<QString> {QStringLiteral("chan-geral")});

    QVERIFY(QTest::qWaitFor([&] { return stack.sent(QStringLiteral("join_channel")).size() == 2; }, 5000));
    const QJsonObject join = stack.sent(QStringLiteral("join_channel")).last();
    QCOMPARE(join.value(QLatin1String("channel_id")).toString(), QStringLiteral("chan-geral"));
    // The personal space is selected again after the new sign-in.
    QCOMPARE(join.value(QLatin1String("payload"))[QLatin1String("workspace_scope")].toString(),
             QStringLiteral("personal"));
}

void TestChatCubit::leavingKeepsTheNewestMessages_data()
{
    // Columns: how many messages the server holds, how the open conversation is left, and how many
    // stay in full form afterwards.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("leaveBy");
    QTest::addColumn<int>("keptAfterLeaving");
    // Cast to int for the column. The test reads 0 as another channel and 1 as a direct message;
    // any other value selects the open channel again.
    enum Leave { channel, directMessage, sameChannel };
    QTest::newRow("a short conversation keeps all") << 150 << int(channel) << 150;
    QTest::newRow("exactly the bound") << 200 << int(channel) << 200;
    // With 250 stored and 200 kept, m1 to m50 are dropped and m51 to m250 stay.
    QTest::newRow("a long one left for a channel") << 250 << int(channel) << 200;
    QTest::newRow("a long one left for a direct message") << 250 << int(directMessage) << 200;
    QTest::newRow("choosing the open one again is no leaving") << 250 << int(sameChannel) << 250;
}

void TestChatCubit::leavingKeepsTheNewestMessages()
{
    QFETCH(int, stored);
    QFETCH(int, leaveBy);
    QFETCH(int, keptAfterLeaving);
    ChatStack stack(withTestClock());
    // All messages go to "chan-geral", the channel that signInAndOpen opens.
    for (int i = 1; i <= stored; ++i)
        stack.server.addHistory(testing::geral, biaRecord(i));
    QVERIFY(stack.signInAndOpen());
    // While the conversation is open, its whole history is held.
    QCOMPARE(stack.messages().size(), stored);

    // What compacting or expanding a conversation freed is handed back to the system.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessSetup::returningFreedMemorySoon(), 10000);
    if (leaveBy == 1) {
        stack.cubit.openDirectMessage(biaMember());
    } else {
        stack.cubit.selectChannel(leaveBy == 0 ? QStringLiteral("chan-engenharia") : testing::geral);
    }
    const QList<MessageEntity> kept = stack.messages();
    QCOMPARE(kept.size(), keptAfterLeaving);
    // Memory is handed back only when messages were dropped. That is not the case for 150 or 200
    // stored, or when the open channel is chosen again.
    QCOMPARE(ProcessSetup::returningFreedMemorySoon(), keptAfterLeaving < stored);
    // The newest stay, in order.
    QCOMPARE(kept.first().id, QStringLiteral("m%1").arg(stored - keptAfterLeaving + 1));
    QCOMPARE(kept.last().id, QStringLiteral("m%1").arg(stored));

    // Opening it again joins it, and the history brings back the rest.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessSetup::returningFreedMemorySoon(), 10000);
    stack.cubit.selectChannel(testing::geral);
    // Filling the conversation back out raises the flag only in the rows where leaving had dropped
    // messages.
    QCOMPARE(ProcessSetup::returningFreedMemorySoon(), keptAfterLeaving < stored);
    // The history answering the join is waited for, up to 5 s, until every message is back and m1
    // comes first.
    QTRY_COMPARE_WITH_TIMEOUT(stack.messages().size(), stored, 5000);
    QCOMPARE(stack.messages().first().id, QStringLiteral("m1"));
}

void TestChatCubit::leavingLosesNothingSeen_data()
{
    // Columns: Bia's direct conversation or "chan-geral", the kind of change, whether the change
    // arrives after the user left, and the server's history cap.
    QTest::addColumn<bool>("direct");
    QTest::addColumn<MarkChange>("change");
    QTest::addColumn<bool>("whileAway");
    // 0: the server serves its whole history.
    QTest::addColumn<int>("historyLimit");
    // The message changed. The cutting rows use m70, because with 264 stored and a cap of 250 the
    // history starts at m15 and m10 lies outside it.
    QTest::addColumn<QString>("target");
    using enum MarkChange;
    const QString m10 = QStringLiteral("m10");
    const QString m20 = QStringLiteral("m20");
    const QString m30 = QStringLiteral("m30");
    const QString m40 = QStringLiteral("m40");
    const QString m70 = QStringLiteral("m70");
    QTest::newRow("own reaction") << false << ownReaction << false << 0 << m10;
    QTest::newRow("reaction arriving while away") << false << reaction << true << 0 << m20;
    QTest::newRow("edit") << false << edit << false << 0 << m30;
    QTest::newRow("edit arriving while away") << false << edit << true << 0 << m30;
    QTest::newRow("deleted for everyone") << false << deletion << false << 0 << m40;
    QTest::newRow("deleted for everyone while away") << false << deletion << true << 0 << m40;
    // The server serves m15 to m264, and 50 live messages follow: 300 in view. Leaving keeps the
    // newest 200, so m15 to m114, m70 among them, are compacted.
    QTest::newRow("server cutting its history, reaction while away")
        << false << reaction << true << 250 << m70;
    QTest::newRow("server cutting its history, edit") << false << edit << false << 250 << m70;
    QTest::newRow("direct, own reaction") << true << ownReaction << false << 0 << m10;
    QTest::newRow("direct, reaction arriving while away") << true << reaction << true << 0 << m20;
    QTest::newRow("direct, edit arriving while away") << true << edit << true << 0 << m30;
    QTest::newRow("direct, deleted for everyone") << true << deletion << false << 0 << m40;
    QTest::newRow("direct, deleted for everyone while away") << true << deletion << true << 0 << m40;
}

void TestChatCubit::leavingLosesNothingSeen()
{
    QFETCH(bool, direct);
    QFETCH(MarkChange, change);
    QFETCH(bool, whileAway);
    QFETCH(int, historyLimit);
    QFETCH(QString, target);
    // More than the 200 kept on leaving, so the early targets m10 to m40 lose their full form.
    constexpr int stored = 264;
    // Posted while the conversation is open, beyond what a cutting server's history held.
    const int live = historyLimit > 0 ? 50 : 0;
    const QString scope = QStringLiteral("corp-acme");

    ChatStack stack(withTestClock());
    stack.server.setHistoryLimit(historyLimit);
    // The direct case signs in and selects the company first, because the direct id depends on the
    // selected workspace's scope.
    QString conversation = testing::geral;
    if (direct) {
        QVERIFY(stack.signIn(anaAtAcme()));
        stack.cubit.selectWorkspace(scope);
        conversation = stack.cubit.getDirectMessageChannelId(bia.email);
    }
    // The history is added before the conversation opens, so the join is answered with it.
    for (int i = 1; i <= stored; ++i)
        stack.server.addHistory(conversation, biaRecord(i));
    const auto open = [&] { return openConversation(stack, direct, conversation); };
    if (direct)
        QVERIFY(open());
    else
        QVERIFY(stack.signInAndOpen());

    // Bia gets a client of her own, with her token, on the same fake server. Her changes reach Ana
    // only through that server.
    ZorpServerClient biaClient([] { return std::optional<QString>(QStringLiteral("tok-bia")); },
                               stack.serverUrl, testing::quickTiming());
    // waitTask yields an optional result, and value_or(false) makes a timeout count as a failed
    // connect.
    QVERIFY(fakes::waitTask(biaClient.connect(std::nullopt, bia.userId, bia.name)).value_or(false));
    for (int i = 1; i <= live; ++i)
        biaClient.sendChatMessage(conversation, QStringLiteral("nova %1").arg(i),
                                  QStringLiteral("n%1").arg(i), scope);
    // The first message the server serves: with a cap of 250 on 264 stored, 264 − 250 + 1 = 15;
    // without a cap, 1.
    const int first = historyLimit > 0 ? stored - historyLimit + 1 : 1;
    // With a cutting server, 264 − 15 + 1 + 50 = 300; otherwise 264.
    const int total = stored - first + 1 + live;
    QTRY_COMPARE_WITH_TIMEOUT(stack.messages(conversation).size(), total, 5000);

    // Ana's own reaction goes through the controller. Every other change is sent from Bia's client
    // with the company scope.
    const auto makeChange = [&] {
        if (change == MarkChange::ownReaction)
            stack.cubit.addReaction(target, QStringLiteral("👍"));
        else if (change == MarkChange::reaction)
            biaClient.sendReaction(conversation, target, QStringLiteral("🎉"), 2, scope);
        else if (change == MarkChange::edit)
            biaClient.sendEditMessage(conversation, QStringLiteral("editada"), target, scope);
        else
            biaClient.sendDeleteMessageForEveryone(conversation, target, scope);
        // The probe shows that Bia's frames reached the server before Ana's side is flushed and
        // settled.
        return testsupport::flushThrough(biaClient, stack.server, QStringLiteral("probe-bia"))
            && stack.flush() && stack.settle();
    };
    // In the rows without whileAway, the change is made while the conversation is still open.
    if (!whileAway)
        QVERIFY(makeChange());
    stack.cubit.selectChannel(testing::engenharia);
    QVERIFY(stack.flush() && stack.settle());
    // The message went into compact form with the conversation left, a deleted one too.
    QVERIFY(!stack.message(target, conversation));
    if (whileAway)
        QVERIFY(makeChange());

    // Opening it again joins it. The history answer must merge with the compacted messages without
    // undoing the change.
    QVERIFY(open());
    // Everything comes back where it was, a deleted message's placeholder too.
    QStringList expected;
    for (int i = first; i <= stored; ++i)
        expected << QStringLiteral("m%1").arg(i);
    for (int i = 1; i <= live; ++i)
        expected << QStringLiteral("n%1").arg(i);
    const QList<MessageEntity> back = stack.messages(conversation);
    QCOMPARE(idsOf(back), expected);
    const std::optional<MessageEntity> seen = stack.message(target, conversation);
    QVERIFY(seen);
    switch (change) {
    case MarkChange::ownReaction:
        // One 👍, Ana's own.
        QCOMPARE(seen->reactions, (ReactionCounts {{QStringLiteral("👍"), 1}}));
        break;
    case MarkChange::reaction:
        // The count is the 2 that Bia's reaction frame carried.
        QCOMPARE(seen->reactions, (ReactionCounts {{QStringLiteral("🎉"), 2}}));
        break;
    case MarkChange::edit:
        QCOMPARE(seen->content, QStringLiteral("editada"));
        // An edit also sets editedAt.
        QVERIFY(seen->editedAt);
        break;
    case MarkChange::deletion:
        QVERIFY(seen->isDeletedForEveryone);
    }
}

void TestChatCubit::neverOpenedConversationStaysBounded_data()
{
    // 0: no reconnection.
    QTest::addColumn<int>("droppedEvery");
    QTest::newRow("no reconnection") << 0;
    // However often the socket drops, the bound holds.
    QTest::newRow("a drop every 100 messages") << 100;
    QTest::newRow("a drop every 50 messages") << 50;
    QTest::newRow("a drop every 10 messages") << 10;
}

void TestChatCubit::neverOpenedConversationStaysBounded()
{
    QFETCH(int, droppedEvery);
    // Three times the 200 kept, so several cuts must happen along the way.
    constexpr int received = 600;
    ChatStack stack(withTestClock());
    QVERIFY(stack.signInAndOpen());

    // Bia writes 600 messages in "engenharia", which Ana never opens.
    QStringList lines;
    // Each message goes into the server's history and is also queued as a live frame, so the same
    // message exists in both places.
    for (int i = 1; i <= received; ++i) {
        const QJsonObject record = biaRecord(i);
        stack.server.addHistory(testing::engenharia, record);
        lines << frame(QStringLiteral("chat_message"), record.value(QLatin1String("payload")),
                       testing::engenharia, bia.email, record.value(QLatin1String("timestamp")).toInteger());
        // Without drops, all 600 are delivered at the end in one batch. With a drop every 100, six
        // batches are delivered, each followed by a drop.
        if (droppedEvery == 0 || i % droppedEvery != 0)
            continue;
        QVERIFY(stack.deliver({lines.join(QLatin1Char('\n'))}));
        lines.clear();
        // The auth count before the drop. A larger count afterwards shows that a fresh sign-in
        // happened on the new socket.
        const qsizetype auths = stack.sent(QStringLiteral("auth")).size();
        stack.server.dropUser(ana.userId);
        QTRY_VERIFY_WITH_TIMEOUT(
            stack.sent(QStringLiteral("auth")).size() > auths && stack.client.isConnected(), 5000);
        QVERIFY(stack.settle());
        // The bound must hold after every reconnect, not only at the end. On failure, the message
        // shows the size held.
        QVERIFY2(stack.messages(testing::engenharia).size() < kNewestMessagesKept + kMessagesBetweenCuts,
                 QByteArray::number(stack.messages(testing::engenharia).size()).constData());
    }
    QVERIFY(stack.deliver({lines.join(QLatin1Char('\n'))}));
    const QList<MessageEntity> held = stack.messages(testing::engenharia);
    // At least the newest kept and fewer than one more cut's worth: held messages are compacted in
    // steps, not one at a time.
    QVERIFY2(held.size() >= kNewestMessagesKept && held.size() < kNewestMessagesKept + kMessagesBetweenCuts,
             QByteArray::number(held.size()).constData());
    QCOMPARE(held.last().id, QStringLiteral("m600"));
    // Every one of them counts as unread, in full form or not.
    const std::optional<ChannelEntity> channel
        = findChannel(stack.state(), QStringLiteral("corp-acme"), testing::engenharia);
    QVERIFY(channel);
    // All 600 count as unread, although fewer are held in full form.
    QCOMPARE(channel->unreadCount, received);

    // Opening the channel joins it. With no history cap set, the server's history brings all 600
    // back, m1 first.
    stack.cubit.selectChannel(testing::engenharia);
    QVERIFY(stack.flush() && stack.settle());
    QStringList expected;
    for (int i = 1; i <= received; ++i)
        expected << QStringLiteral("m%1").arg(i);
    QCOMPARE(idsOf(stack.messages(testing::engenharia)), expected);
}

void TestChatCubit::everythingReceivedIsShownOnce_data()
{
    // The server answers a join with its newest `historyLimit` messages.
    QTest::addColumn<int>("historyLimit");
    QTest::addColumn<bool>("direct");
    // Socket drops, each missing 20 messages and followed by 30 more.
    QTest::addColumn<int>("gaps");
    // The conversation is open from the start and left after the gaps.
    QTest::addColumn<bool>("openDuringGaps");
    // Messages arriving after the first 300 and the gaps, the conversation left.
    QTest::addColumn<int>("arrivalsAfter");
    QTest::newRow("newest 250, 0 after") << 250 << false << 0 << false << 0;
    QTest::newRow("newest 250, 6 after") << 250 << false << 0 << false << 6;
    QTest::newRow("newest 250, 64 after") << 250 << false << 0 << false << 64;
    QTest::newRow("newest 250, 300 after") << 250 << false << 0 << false << 300;
    QTest::newRow("newest 100, 6 after") << 100 << false << 0 << false << 6;
    QTest::newRow("newest 50, 64 after") << 50 << false << 0 << false << 64;
    QTest::newRow("newest 250, one gap, 0 after") << 250 << false << 1 << false << 0;
    QTest::newRow("newest 250, one gap, 64 after") << 250 << false << 1 << false << 64;
    QTest::newRow("newest 100, two gaps, 6 after") << 100 << false << 2 << false << 6;
    // Posted: 300 + 3 × 50 + 300 = 750. The gaps miss n301–n320, n351–n370 and n401–n420, and the
    // history at reopening only reaches n701–n750, so those 60 stay missing.
    QTest::newRow("newest 50, three gaps, 300 after") << 50 << false << 3 << false << 300;
    QTest::newRow("direct, newest 250, 6 after") << 250 << true << 0 << false << 6;
    QTest::newRow("direct, newest 250, one gap, 64 after") << 250 << true << 1 << false << 64;
    QTest::newRow("direct, newest 50, two gaps, 0 after") << 50 << true << 2 << false << 0;
    // Open during the gap: the rejoin after reconnecting is answered with up to 250 messages,
    // which covers the 20 missed.
    QTest::newRow("open during one gap, newest 250, 64 after") << 250 << false << 1 << true << 64;
    QTest::newRow("open during two gaps, newest 50, 6 after") << 50 << false << 2 << true << 6;
    QTest::newRow("open during three gaps, newest 100, 300 after") << 100 << false << 3 << true << 300;
    QTest::newRow("direct, open during two gaps, newest 250, 0 after") << 250 << true << 2 << true << 0;
}

void TestChatCubit::everythingReceivedIsShownOnce()
{
    QFETCH(int, historyLimit);
    QFETCH(bool, direct);
    QFETCH(int, gaps);
    QFETCH(bool, openDuringGaps);
    QFETCH(int, arrivalsAfter);
    const QString scope = QStringLiteral("corp-acme");
    ChatStack stack(withTestClock());
    // Every join is answered with at most historyLimit messages.
    stack.server.setHistoryLimit(historyLimit);
    // The open channel's history is as long as the server serves.
    for (int i = 1; i <= 300; ++i)
        stack.server.addHistory(testing::geral, biaRecord(i));
    // The server holds "chan-engenharia" with both users as members; it is the conversation in the
    // non-direct rows.
    QJsonObject engenharia = channelJson(testing::engenharia, QStringLiteral("engenharia"), scope);
    engenharia.insert(QStringLiteral("members"),
                      QJsonArray {QJsonObject {{QStringLiteral("user_id"), ana.userId}},
                                  QJsonObject {{QStringLiteral("user_id"), bia.userId}}});
    stack.server.addChannel(engenharia);
    QVERIFY(stack.signInAndOpen());
    // This is opened later. signInAndOpen leaves Ana in "chan-geral".
    const QString conversation
        = direct ? stack.cubit.getDirectMessageChannelId(bia.email) : testing::engenharia;
    const auto open = [&] { return openConversation(stack, direct, conversation); };

    ZorpServerClient biaClient([] { return std::optional<QString>(QStringLiteral("tok-bia")); },
                               stack.serverUrl, testing::quickTiming());
    QVERIFY(fakes::waitTask(biaClient.connect(std::nullopt, bia.userId, bia.name)).value_or(false));
    // What Bia posted, in the server's order, and what Ana must be shown: what she received and what a
    // history she was answered with brought.
    QStringList posted;
    QSet<QString> reached;
    const auto answered = [&] {
        // Marks what a join's history brings: the newest historyLimit messages posted. With 350
        // posted and a cap of 250, indices 100 to 349, that is n101 to n350.
        for (qsizetype i = std::max<qsizetype>(0, posted.size() - historyLimit); i < posted.size(); ++i)
            reached.insert(posted.at(i));
    };
    const auto post = [&](int count, bool received) {
        for (int i = 0; i < count; ++i) {
            // Ids run n1, n2, … in posting order, the same order the server keeps.
            const QString id = QStringLiteral("n%1").arg(posted.size() + 1);
            biaClient.sendChatMessage(conversation, QStringLiteral("nova %1").arg(posted.size() + 1), id,
                                      scope);
            posted << id;
            // Only messages sent while Ana is connected count as received live.
            if (received)
                reached.insert(id);
        }
        // Posting during a gap flushes only Bia's side, since Ana's connection is down.
        return testsupport::flushThrough(biaClient, stack.server, QStringLiteral("probe-bia"))
            && (!received || (stack.flush() && stack.settle()));
    };
    if (openDuringGaps)
        QVERIFY(open());
    QVERIFY(post(300, true));

    for (int gap = 0; gap < gaps; ++gap) {
        // Stalled before the drop, so Ana cannot reconnect until the 20 missed messages have been
        // posted.
        stack.server.setStalled(true);
        stack.server.dropUser(ana.userId);
        QTRY_VERIFY(!stack.client.isConnected());
        QVERIFY(post(20, false));
        // The auth count before resuming. A larger count afterwards shows that Ana signed in
        // again.
        const qsizetype auths = stack.sent(QStringLiteral("auth")).size();
        stack.server.setStalled(false);
        QTRY_VERIFY_WITH_TIMEOUT(
            stack.sent(QStringLiteral("auth")).size() > auths && stack.client.isConnected(), 5000);
        QVERIFY(stack.flush() && stack.settle());
        // The open conversation is joined again: its history fills the gap.
        if (openDuringGaps)
            answered();
        QVERIFY(post(30, true));
    }
    // In the open-during-gaps rows, the conversation is left here, after the last gap.
    if (openDuringGaps)
        stack.cubit.selectChannel(testing::geral);
    QVERIFY(post(arrivalsAfter, true));
    QVERIFY(stack.flush() && stack.settle());
    // Not open, it holds only its newest messages in full form.
    QVERIFY2(stack.messages(conversation).size() < kNewestMessagesKept + kMessagesBetweenCuts,
             QByteArray::number(stack.messages(conversation).size()).constData());

    // The final open is a join as well, so its history also counts as reached.
    QVERIFY(open());
    answered();
    // The expected list keeps the server's order and leaves out what Ana never had.
    QStringList expected;
    for (const QString &id : std::as_const(posted)) {
        if (reached.contains(id))
            expected << id;
    }
    QCOMPARE(idsOf(stack.messages(conversation)), expected);
}

void TestChatCubit::addWorkspaces()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    // The test clock supplies the id's suffix: "personal-5000".
    stack.now = 5000;
    // A blank name and a blank emoji fall back to "Novo Espaço" and "💬".
    stack.cubit.addPersonalWorkspace(QStringLiteral("   "), QStringLiteral(" "));
    WorkspaceEntity added = stack.state().workspaces.last();
    QCOMPARE(added.id, QStringLiteral("personal-5000"));
    QCOMPARE(added.name, QStringLiteral("Novo Espaço"));
    QCOMPARE(added.emoji, QStringLiteral("💬"));
    QVERIFY(added.isPersonal && added.isActive);
    QCOMPARE(stack.state().selectedWorkspaceId, added.id);
    QCOMPARE(stack.state().selectedChannelId, QString());
    QVERIFY(!stack.state().workspaces.first().isActive);
    // Adding a personal space selects it but writes no last-workspace key.
    QVERIFY(!stack.preferences->contains(QStringLiteral("corvanek_last_workspace_u-ana")));

    // The name is trimmed to "Beta". The given id is used both as the id and as corporationId.
    stack.cubit.addCorporateWorkspace(QStringLiteral(" Beta "), QStringLiteral("corp-beta"));
    added = stack.state().workspaces.last();
    QCOMPARE(added.id, QStringLiteral("corp-beta"));
    QCOMPARE(added.corporationId, std::optional<QString>(QStringLiteral("corp-beta")));
    QCOMPARE(added.name, QStringLiteral("Beta"));
    QVERIFY(!added.isPersonal);
    // The added company becomes the current workspace, and its channels are the defaults.
    QCOMPARE(idsOf(stack.state().currentWorkspaceChannels()), idsOf(ChatState::defaultCorporateChannels()));

    // With no id, one is made from the clock. The clock still reads 5000, which has been taken, so
    // the id is "corp-5001".
    stack.cubit.addCorporateWorkspace(QString());
    added = stack.state().workspaces.last();
    QCOMPARE(added.id, QStringLiteral("corp-5001"));
    QCOMPARE(added.name, QStringLiteral("Workspace Corporativo"));
    int active = 0;
    for (const WorkspaceEntity &w : stack.state().workspaces)
        active += w.isActive ? 1 : 0;
    // Across all these additions, exactly one workspace stays active.
    QCOMPARE(active, 1);
}

void TestChatCubit::createChannel()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    // Ids below count up from 7000.
    stack.now = 7000;

    // A blank name creates nothing and selects nothing.
    stack.cubit.createChannel(QStringLiteral("  "), ChannelType::text, {}, false);
    QCOMPARE(stack.state().selectedChannelId, QString());

    // Personal space: a private group whatever was asked, without "#", sent in lower case.
    stack.cubit.createChannel(QStringLiteral(" #Viagem#Praia "), ChannelType::text, {bia.email}, false,
                              QStringLiteral("férias"));
    // The clock's 7000 gives "grp-7000". The blanks are trimmed and every "#" is removed, inside
    // the name as well.
    const std::optional<ChannelEntity> group
        = findChannel(stack.state(), QStringLiteral("ws-personal"), QStringLiteral("grp-7000"));
    QVERIFY(group);
    QCOMPARE(group->name, QStringLiteral("ViagemPraia"));
    QVERIFY(group->privacySettings.isPrivate);
    // The creator is recorded as Ana's e-mail.
    QCOMPARE(group->creatorId, std::optional<QString>(ana.email));
    QCOMPARE(group->members.size(), 2);
    // Ana comes first, as admin. Invited members follow her, pending until they accept.
    QCOMPARE(group->members[0].role, GroupRole::admin);
    QCOMPARE(group->members[0].userName, QStringLiteral("Ana"));
    QCOMPARE(group->members[1].email, bia.email);
    QCOMPARE(group->members[1].status, GroupMemberStatus::pending);
    QCOMPARE(stack.state().selectedChannelId, QStringLiteral("grp-7000"));

    // A company without a list of its own keeps the starter channels beside the new one.
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    stack.cubit.createChannel(QStringLiteral("Vendas"), ChannelType::text, {}, false);
    stack.cubit.createChannel(QStringLiteral("Sala"), ChannelType::voiceHuddle, {}, true);
    // New channels are appended after the three starter channels, taking 7001 and 7002 from the
    // clock.
    QCOMPARE(idsOf(stack.state().channelsByWorkspace.value(QStringLiteral("corp-acme"))),
             (QStringList {QStringLiteral("chan-geral"), QStringLiteral("chan-engenharia"),
                           QStringLiteral("hud-sala-geral"), QStringLiteral("chan-7001"),
                           QStringLiteral("hud-7002")}));
    // In a company, a private flag passed as false stays false.
    QVERIFY(!findChannel(stack.state(), QStringLiteral("corp-acme"), QStringLiteral("chan-7001"))
                 ->privacySettings.isPrivate);

    // Three creates: the group, "Vendas" and "Sala".
    QVERIFY(QTest::qWaitFor([&] { return stack.sent(QStringLiteral("create_channel")).size() == 3; }, 5000));
    const QList<QJsonObject> creates = stack.sent(QStringLiteral("create_channel"));
    const QJsonObject first = creates[0].value(QLatin1String("payload")).toObject();
    QCOMPARE(first.value(QLatin1String("id")).toString(), QStringLiteral("grp-7000"));
    // The server gets the name in lower case, while the local channel keeps "ViagemPraia".
    QCOMPARE(first.value(QLatin1String("name")).toString(), QStringLiteral("viagempraia"));
    QCOMPARE(first.value(QLatin1String("is_private")).toBool(), true);
    // The personal space is sent with the scope "personal".
    QCOMPARE(first.value(QLatin1String("workspace_scope")).toString(), QStringLiteral("personal"));
    // The third create is the room, sent as "voice_huddle" in the company's scope.
    const QJsonObject huddle = creates[2].value(QLatin1String("payload")).toObject();
    QCOMPARE(huddle.value(QLatin1String("type")).toString(), QStringLiteral("voice_huddle"));
    QCOMPARE(huddle.value(QLatin1String("workspace_scope")).toString(), QStringLiteral("corp-acme"));
    QVERIFY(stack.flush());
    // Creating a channel selects it but sends no join.
    QVERIFY(stack.sent(QStringLiteral("join_channel")).isEmpty());
}

void TestChatCubit::millisecondIdsNeverCollide()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    // The clock stands still, and once even goes back.
    stack.cubit.createChannel(QStringLiteral("a"), ChannelType::text, {}, false);
    stack.cubit.createChannel(QStringLiteral("b"), ChannelType::text, {}, false);
    stack.now = 900;
    stack.cubit.addCorporateWorkspace(QStringLiteral("c"));
    stack.now = 2000;
    stack.cubit.addPersonalWorkspace(QStringLiteral("d"), QString());
    // The first two channels get 1000 and 1001 although the clock did not move. The workspace made
    // at 900 gets 1002, one past the last id. At 2000 the clock is ahead again and used as it is.
    // mid(3) skips the three starter channels, and mid(2) skips the personal space and Acme.
    QCOMPARE(idsOf(stack.state().channelsByWorkspace.value(QStringLiteral("corp-acme"))).mid(3),
             (QStringList {QStringLiteral("chan-1000"), QStringLiteral("chan-1001")}));
    QCOMPARE(idsOf(stack.state().workspaces).mid(2),
             (QStringList {QStringLiteral("corp-1002"), QStringLiteral("personal-2000")}));
}

void TestChatCubit::deleteChannels()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));

    // No list of its own for the company yet: nothing happens.
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    stack.cubit.resetSession();
    // Signed in again without a corporation, so Beta is the only company.
    QVERIFY(stack.signIn(account(QStringLiteral("u-ana"), ana.email, ana.name)));
    // Beta gets the default channels but no list of its own. Deleting "chan-geral" from it must
    // emit nothing.
    stack.cubit.addCorporateWorkspace(QStringLiteral("Beta"), QStringLiteral("corp-beta"));
    const int before = stack.emissions;
    stack.cubit.deleteChannel(QStringLiteral("chan-geral"));
    QCOMPARE(stack.emissions, before);

    // The only channel of a personal list, selected and in a recorded huddle.
    stack.cubit.selectWorkspace(QStringLiteral("ws-personal"));
    // The room is created and selected.
    stack.cubit.createChannel(QStringLiteral("sala"), ChannelType::voiceHuddle, {}, true);
    const QString room = stack.state().selectedChannelId;
    // Joining the room means the deletion must end the huddle as well.
    stack.cubit.toggleHuddle(room);
    QCOMPARE(stack.state().activeHuddleChannelId, std::optional<QString>(room));
    stack.cubit.deleteChannel(room);
    QCOMPARE(stack.state().selectedChannelId, QString());
    QCOMPARE(stack.state().activeHuddleChannelId, std::nullopt);
    QVERIFY(stack.state().channelsByWorkspace.value(QStringLiteral("ws-personal")).isEmpty());
    // The server is told of this deletion, with the channel's id at the envelope's top level.
    QVERIFY(QTest::qWaitFor([&] { return stack.sent(QStringLiteral("delete_channel")).size() == 1; }, 5000));
    QCOMPARE(
        stack.sent(QStringLiteral("delete_channel")).first().value(QLatin1String("channel_id")).toString(),
        room);

    // Another channel than the selected one: the selection stays.
    stack.cubit.createChannel(QStringLiteral("a"), ChannelType::text, {}, false);
    const QString a = stack.state().selectedChannelId;
    stack.cubit.createChannel(QStringLiteral("b"), ChannelType::text, {}, false);
    const QString b = stack.state().selectedChannelId;
    // Removing an unselected channel locally leaves b selected.
    stack.cubit.deleteChannelLocally(a);
    QCOMPARE(stack.state().selectedChannelId, b);
    stack.cubit.createChannel(QStringLiteral("c"), ChannelType::text, {}, false);
    stack.cubit.selectChannel(b);
    // Removed locally while selected: the next remaining channel opens.
    stack.cubit.deleteChannelLocally(b);
    QCOMPARE(idsOf(stack.state().channelsByWorkspace.value(QStringLiteral("ws-personal"))).size(), 1);
    QCOMPARE(stack.state().selectedChannelId,
             idsOf(stack.state().channelsByWorkspace.value(QStringLiteral("ws-personal"))).first());
    // Local removals send nothing to the server; the count is still the one from deleting the
    // room.
    QCOMPARE(stack.sent(QStringLiteral("delete_channel")).size(), 1);

    // The server deletes the selected channel: "chan-geral" opens even in the personal space.
    const QString c = stack.state().selectedChannelId;
    // The server deletes the channel that is selected.
    QVERIFY(stack.deliver(
        {frame(QStringLiteral("channel_deleted"), QJsonObject {{QStringLiteral("channel_id"), c}})}));
    QCOMPARE(stack.state().selectedChannelId, QStringLiteral("chan-geral"));
    // c was the personal space's last channel.
    QVERIFY(stack.state().channelsByWorkspace.value(QStringLiteral("ws-personal")).isEmpty());

    // Leaving a group removes the user on the server and the channel here.
    stack.cubit.createChannel(QStringLiteral("grupo"), ChannelType::text, {}, false);
    const QString g = stack.state().selectedChannelId;
    // Leaving drops the channel here right away and sends a removal naming Ana.
    stack.cubit.leaveGroup(g);
    QVERIFY(stack.state().channelsByWorkspace.value(QStringLiteral("ws-personal")).isEmpty());
    QVERIFY(
        QTest::qWaitFor([&] { return stack.sent(QStringLiteral("remove_group_member")).size() == 1; }, 5000));
    // Ana's e-mail is sent as the member to remove.
    QCOMPARE(stack.sent(QStringLiteral("remove_group_member"))
                 .first()
                 .value(QLatin1String("payload"))[QLatin1String("target_user_id")]
                 .toString(),
             ana.email);
}

void TestChatCubit::groupAdministrationAndInvites()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    const QString grp = QStringLiteral("grp-1");
    // Blank e-mails are dropped. Only the trimmed e-mail below sends an add, and no removal goes
    // out.
    stack.cubit.addGroupMember(grp, QStringLiteral("   "));
    stack.cubit.removeGroupMember(grp, QStringLiteral(" "));
    stack.cubit.addGroupMember(grp, QStringLiteral(" bia@vesk.test "));
    stack.cubit.updateGroupRole(grp, bia.email, GroupRole::admin);
    stack.cubit.updateGroupInfo(grp, QStringLiteral("Novo"), QStringLiteral("tópico"));
    GroupPrivacySettings privacy;
    privacy.onlyAdminsCanMessage = true;
    stack.cubit.updateGroupPrivacy(grp, privacy);
    // Taken after all the calls and compared once the last send has landed: nothing was emitted
    // while the frames went out.
    const int emissions = stack.emissions;
    QVERIFY(QTest::qWaitFor([&] { return stack.sent(QStringLiteral("update_group_privacy")).size() == 1; },
                            5000));
    QCOMPARE(stack.emissions, emissions);
    QCOMPARE(stack.sent(QStringLiteral("add_group_member")).size(), 1);
    QCOMPARE(stack.sent(QStringLiteral("remove_group_member")).size(), 0);
    const QJsonObject add
        = stack.sent(QStringLiteral("add_group_member")).first().value(QLatin1String("payload")).toObject();
    // The e-mail arrives trimmed, and a new member's role is "member".
    QCOMPARE(add.value(QLatin1String("target_email")).toString(), bia.email);
    QCOMPARE(add.value(QLatin1String("role")).toString(), QStringLiteral("member"));
    QCOMPARE(stack.sent(QStringLiteral("update_group_role"))
                 .first()
                 .value(QLatin1String("payload"))[QLatin1String("role")]
                 .toString(),
             QStringLiteral("admin"));

    // The second invite has neither a name nor an inviter, and it is still queued.
    QVERIFY(stack.deliver({frame(QStringLiteral("group_invite"),
                                 QJsonObject {{QStringLiteral("channel_id"), QStringLiteral("grp-2")},
                                              {QStringLiteral("channel_name"), QStringLiteral("Time")},
                                              {QStringLiteral("inviter_name"), QStringLiteral("Bia")}}),
                           frame(QStringLiteral("group_invite"),
                                 QJsonObject {{QStringLiteral("channel_id"), QStringLiteral("grp-3")}})}));
    QCOMPARE(stack.state().pendingGroupInvites.size(), 2);
    // Accepting removes that invite only; "grp-3" remains pending.
    stack.cubit.respondToGroupInvite(QStringLiteral("grp-2"), true);
    QCOMPARE(stack.state().pendingGroupInvites.size(), 1);
    QCOMPARE(stack.state().pendingGroupInvites.first().value(QLatin1String("channel_id")).toString(),
             QStringLiteral("grp-3"));
    QVERIFY(QTest::qWaitFor([&] { return stack.sent(QStringLiteral("group_invite_response")).size() == 1; },
                            5000));
    // Accepting adds no channel here; the server's channel does.
    QVERIFY(!findChannel(stack.state(), QStringLiteral("ws-personal"), QStringLiteral("grp-2")));
}

void TestChatCubit::searchBar()
{
    ChatStack stack(withTestClock());
    stack.cubit.openSearch();
    // The query is kept as typed, blanks included.
    stack.cubit.setSearchQuery(QStringLiteral(" olá "));
    QCOMPARE(stack.state().searchQuery, QStringLiteral(" olá "));
    // Closing the search clears the query.
    stack.cubit.toggleSearch();
    QVERIFY(!stack.state().isSearchOpen);
    QCOMPARE(stack.state().searchQuery, QString());
    // A query set while the search is closed is cleared by the next open and close.
    stack.cubit.setSearchQuery(QStringLiteral("x"));
    stack.cubit.toggleSearch();
    stack.cubit.toggleSearch();
    QVERIFY(!stack.state().isSearchOpen);
    QCOMPARE(stack.state().searchQuery, QString());
}

void TestChatCubit::directMessageIds_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("expected");

    // Both ids are lower-cased and sorted, then joined with "::" after "dm_" and the scope. Every
    // personal space shares the scope "personal".
    const QString personal = QStringLiteral("dm_personal::ana@vesk.test::bia@vesk.test");
    QTest::newRow("personal space") << true << QStringLiteral("ws-personal") << bia.email << personal;
    // Case and surrounding blanks in the other id make no difference.
    QTest::newRow("case and blanks") << true << QStringLiteral("ws-personal")
                                     << QStringLiteral("  BIA@Vesk.Test ") << personal;
    // The other id sorts before Ana's, so it comes first.
    QTest::newRow("other sorts first")
        << true << QStringLiteral("ws-personal") << QStringLiteral("aaron@vesk.test")
        << QStringLiteral("dm_personal::aaron@vesk.test::ana@vesk.test");
    QTest::newRow("company scope") << true << QStringLiteral("corp-acme") << bia.email
                                   << QStringLiteral("dm_corp-acme::ana@vesk.test::bia@vesk.test");
    QTest::newRow("added personal workspace shares the scope")
        << true << QStringLiteral("personal-new") << bia.email << personal;
    // Without a sign-in there is no own id, so that slot is empty and the raw workspace id serves
    // as the scope.
    QTest::newRow("no chat user id") << false << QStringLiteral("ws-personal") << bia.email
                                     << QStringLiteral("dm_ws-personal::::bia@vesk.test");
}

void TestChatCubit::directMessageIds()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, workspace);
    QFETCH(QString, other);
    QFETCH(QString, expected);

    ChatStack stack(withTestClock());
    if (signedIn)
        QVERIFY(stack.signIn(anaAtAcme()));
    // "personal-new" is not a real id. The row means adding a personal workspace, which also
    // selects it.
    if (workspace == QLatin1String("personal-new"))
        stack.cubit.addPersonalWorkspace(QStringLiteral("Casa"), QString());
    else
        stack.cubit.selectWorkspace(workspace);
    QCOMPARE(stack.cubit.getDirectMessageChannelId(other), expected);
}

void TestChatCubit::workspaceIdFromDmChannelId_data()
{
    QTest::addColumn<QString>("channelId");
    // A disengaged optional means the id is not a direct-message id at all.
    QTest::addColumn<std::optional<QString>>("scope");
    QTest::newRow("personal") << QStringLiteral("dm_personal::a::b")
                              << std::optional<QString>(QStringLiteral("personal"));
    QTest::newRow("company") << QStringLiteral("dm_corp-acme::a::b")
                             << std::optional<QString>(QStringLiteral("corp-acme"));
    // An empty scope yields an engaged empty string, not nullopt.
    QTest::newRow("empty scope") << QStringLiteral("dm_::a::b") << std::optional<QString>(QString());
    QTest::newRow("channel") << QStringLiteral("chan-geral") << std::optional<QString>();
    // With no "::" after the prefix, no scope is found.
    QTest::newRow("no separator") << QStringLiteral("dm_personal") << std::optional<QString>();
}

void TestChatCubit::workspaceIdFromDmChannelId()
{
    QFETCH(QString, channelId);
    QFETCH(std::optional<QString>, scope);
    QCOMPARE(ChatCubit::workspaceIdFromDmChannelId(channelId), scope);
}

void TestChatCubit::openDirectMessage()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    WorkspaceMemberEntity member;
    member.id = QStringLiteral("u-bia");
    member.email = bia.email;
    member.name = QStringLiteral("Bia");
    // The member's avatar becomes the conversation's avatar.
    member.avatar = QStringLiteral("🦊");
    stack.cubit.openDirectMessage(member);
    const QString dm = QStringLiteral("dm_personal::ana@vesk.test::bia@vesk.test");
    // Opening selects the conversation at once.
    QCOMPARE(stack.state().selectedChannelId, dm);
    const std::optional<ChannelEntity> channel
        = findChannel(stack.state(), QStringLiteral("ws-personal"), dm);
    QVERIFY(channel);
    QCOMPARE(channel->type, ChannelType::directMessage);
    QCOMPARE(channel->name, QStringLiteral("Bia"));
    QCOMPARE(channel->avatar, std::optional<QString>(QStringLiteral("🦊")));
    // A new conversation starts with nothing unread.
    QCOMPARE(channel->unreadCount, 0);

    stack.cubit.selectChannel(QStringLiteral("chan-geral"));
    stack.cubit.openDirectMessage(member);
    // Opening it again reuses the conversation, so the personal space still holds one channel.
    QCOMPARE(stack.state().channelsByWorkspace.value(QStringLiteral("ws-personal")).size(), 1);
    // Each open sends a join, even for the known conversation: two joins for the same id.
    QVERIFY(QTest::qWaitFor(
        [&] {
            int joins = 0;
            for (const QJsonObject &join : stack.sent(QStringLiteral("join_channel")))
                joins += join.value(QLatin1String("channel_id")).toString() == dm ? 1 : 0;
            return joins == 2;
        },
        5000));

    // Oneself, by e-mail, id or user name in any case, opens the vault instead.
    for (const auto &[field, value] :
         {std::pair {0, QStringLiteral("ANA@vesk.test")}, std::pair {1, QStringLiteral("Ana@Vesk.Test")},
          std::pair {2, QStringLiteral("ana@VESK.test")}}) {
        WorkspaceMemberEntity me;
        (field == 0 ? me.email : field == 1 ? me.id : me.username) = value;
        stack.cubit.selectChannel(QStringLiteral("chan-geral"));
        stack.cubit.openDirectMessage(me);
        // Naming oneself opens the vault, and the vault is stored as the last channel.
        QCOMPARE(stack.state().selectedChannelId, QStringLiteral("self-vault"));
        QCOMPARE(stack.preferences->stringValue(QStringLiteral("corvanek_last_channel_u-ana")),
                 QStringLiteral("self-vault"));
    }
    // None of the three passes added a conversation.
    QCOMPARE(stack.state().channelsByWorkspace.value(QStringLiteral("ws-personal")).size(), 1);
}

void TestChatCubit::presenceOfDirectMessagePeer()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    WorkspaceMemberEntity bruna;
    // An e-mail that starts with Bia's but is longer. Her coming online must not match it.
    bruna.email = QStringLiteral("bia@vesk.test.br");
    bruna.name = QStringLiteral("Bruna");
    WorkspaceMemberEntity biaMember;
    biaMember.email = bia.email;
    biaMember.name = QStringLiteral("Bia");
    stack.cubit.openDirectMessage(bruna);
    stack.cubit.openDirectMessage(biaMember);
    const QString biaDm = stack.state().selectedChannelId;
    const QString brunaDm = stack.cubit.getDirectMessageChannelId(bruna.email);
    // Reads the isOnline flag of a conversation in the personal space.
    const auto online = [&stack](const QString &id) {
        return findChannel(stack.state(), QStringLiteral("ws-personal"), id)->isOnline;
    };
    // Ana herself is online, which must not mark her conversations online.
    QVERIFY(stack.cubit.onlineUsers().contains(ana.email));
    QVERIFY(!online(biaDm));
    QVERIFY(!online(brunaDm));

    // Bia signs in with her own client: the server tells Ana.
    ZorpServerClient biaClient([] { return std::optional<QString>(QStringLiteral("tok-bia")); },
                               stack.serverUrl, vesk::testing::quickTiming());
    // QCoro::waitFor blocks until the connect task has finished.
    QVERIFY(QCoro::waitFor(biaClient.connect(std::nullopt, bia.userId, bia.name)));
    QVERIFY(QTest::qWaitFor([&] { return online(biaDm); }, 5000));
    // A peer whose id merely contains Bia's stays offline.
    QVERIFY(!online(brunaDm));

    // Disconnecting Bia must remove her presence and clear the conversation's flag.
    biaClient.disconnect();
    QVERIFY(QTest::qWaitFor([&] { return !online(biaDm); }, 5000));
    QVERIFY(!stack.cubit.onlineUsers().contains(bia.email));
}

void TestChatCubit::presenceEvents_data()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("online");
    QTest::addColumn<QStringList>("offline");

    // A full presence list frame.
    const auto list = [](const QJsonArray &users) { return frame(QStringLiteral("presence_list"), users); };
    // One user's update frame. The values are QJsonValue so that rows can send the wrong type.
    const auto update = [](const QJsonValue &userId, const QJsonValue &isOnline) {
        return frame(
            QStringLiteral("presence_update"),
            QJsonObject {{QStringLiteral("user_id"), userId}, {QStringLiteral("is_online"), isOnline}});
    };
    // A list entry is known by its id, its e-mail, the e-mail's local part and its user name, each
    // lower-cased: "U-7" is online as "u-7". Ana is not on the list, so she goes offline.
    QTest::newRow("list of objects") << QStringList {list(
        QJsonArray {QJsonObject {{QStringLiteral("user_id"), QStringLiteral("U-7")},
                                 {QStringLiteral("email"), QStringLiteral("Carla@Mail.com")},
                                 {QStringLiteral("user_name"), QStringLiteral("Carla Dias")}}})}
                                     << QStringList {QStringLiteral("u-7"), QStringLiteral("carla@mail.com"),
                                                     QStringLiteral("carla"), QStringLiteral("carla dias")}
                                     << QStringList {ana.email};
    // Blanks are trimmed, and the name is known both with and without its "@".
    QTest::newRow("update with @") << QStringList {update(QStringLiteral(" @Dani "), true)}
                                   << QStringList {QStringLiteral("@dani"), QStringLiteral("dani")}
                                   << QStringList();
    // "true" as a string is not a boolean true, so the second update takes Dani offline again.
    QTest::newRow("online as text removes")
        << QStringList {update(QStringLiteral("dani"), true),
                        update(QStringLiteral("dani"), QStringLiteral("true"))}
        << QStringList {ana.email} << QStringList {QStringLiteral("dani")};
    // The e-mail's case does not matter, and going offline drops its local part as well.
    QTest::newRow("e-mail goes offline with its local part")
        << QStringList {update(QStringLiteral("eva@x.com"), true), update(QStringLiteral("EVA@x.com"), false)}
        << QStringList {ana.email} << QStringList {QStringLiteral("eva@x.com"), QStringLiteral("eva")};
    // A blank id adds no empty entry.
    QTest::newRow("blank update") << QStringList {update(QStringLiteral("  "), true)}
                                  << QStringList {ana.email} << QStringList {QString()};
    // An empty list empties the set, Ana included.
    QTest::newRow("empty list") << QStringList {list(QJsonArray())} << QStringList()
                                << QStringList {ana.email};
}

void TestChatCubit::presenceEvents()
{
    QFETCH(QStringList, frames);
    QFETCH(QStringList, online);
    QFETCH(QStringList, offline);

    ChatStack stack(withTestClock());
    // A session without a company, so presence is checked on the plain personal setup.
    QVERIFY(stack.signIn(account(QStringLiteral("u-ana"), ana.email, ana.name)));
    QVERIFY(stack.deliver(frames));
    for (const QString &id : online)
        QVERIFY2(stack.cubit.onlineUsers().contains(id), qPrintable(id));
    for (const QString &id : offline)
        QVERIFY2(!stack.cubit.onlineUsers().contains(id), qPrintable(id));
}

void TestChatCubit::presenceMarksByAlias_data()
{
    QTest::addColumn<QList<PresenceEvent>>("events");
    QTest::addColumn<bool>("carlaOnline");
    QTest::addColumn<bool>("doraOnline");

    QTest::newRow("by user name") << QList {presence(QStringLiteral("carla"), true)} << true << false;
    QTest::newRow("by e-mail in another case")
        << QList {presence(QStringLiteral(" CARLA@mail.com "), true)} << true << false;
    QTest::newRow("by handle") << QList {presence(QStringLiteral("@Carla"), true)} << true << false;
    // Going offline as "c-1" takes Carla offline, although she came online under her e-mail.
    QTest::newRow("offline under another alias")
        << QList {presence(QStringLiteral("carla@mail.com"), true), presence(QStringLiteral("c-1"), false)}
        << false << false;
    QTest::newRow("a list replaces the set")
        << QList {presence(QStringLiteral("carla"), true), presenceList({QStringLiteral("Dora@x.com")})}
        << false << true;
    // Ana's own presence marks no entry.
    QTest::newRow("the user's own presence") << QList {presence(ana.email, true)} << false << false;
    // "carlao" is not Carla: a name only matches as a whole identifier.
    QTest::newRow("a name that only contains the member's")
        << QList {presence(QStringLiteral("carlao"), true)} << false << false;
}

// On the presence part alone: a member named by any of its identifiers is online under all of them,
// in the member list, in a group's members and in the conversation with them.
void TestChatCubit::presenceMarksByAlias()
{
    QFETCH(QList<PresenceEvent>, events);
    QFETCH(bool, carlaOnline);
    QFETCH(bool, doraOnline);

    WorkspaceMemberEntity carla;
    // Carla's three identifiers are her id, her username and a mixed-case e-mail.
    carla.id = QStringLiteral("c-1");
    carla.username = QStringLiteral("carla");
    carla.email = QStringLiteral("Carla@Mail.com");
    ChannelEntity dm;
    // The conversation's id holds Carla's lower-cased e-mail as the other side.
    dm.id = QStringLiteral("dm_personal::ana@vesk.test::carla@mail.com");
    dm.name = QStringLiteral("Carla");
    dm.type = ChannelType::directMessage;
    ChannelEntity group;
    group.id = QStringLiteral("grp-1");
    GroupMemberEntity carlaInGroup;
    // The group knows Carla by a handle and Dora by e-mail only.
    carlaInGroup.userId = QStringLiteral("@carla");
    GroupMemberEntity doraInGroup;
    doraInGroup.email = QStringLiteral("dora@x.com");
    group.members = {carlaInGroup, doraInGroup};
    ChannelsByWorkspace channels;
    channels.insert(QStringLiteral("ws-personal"), {dm, group});
    // The holder starts from a default state with only these channels and members.
    vesk::testing::ChatStateHolder state(
        ChatState {}.copyWith({.channelsByWorkspace = channels, .members = QList {carla}}));
    // The part is told only who the user is. Its events come straight from the test, with no
    // connection involved.
    ChatPresence part(state, {.chatUserId = [] { return ana.email; }});

    for (const PresenceEvent &event : events)
        part.handle(event);

    const ChatState &now = state.current();
    QCOMPARE(now.members[0].isOnline, carlaOnline);
    QCOMPARE(findChannel(now, QStringLiteral("ws-personal"), dm.id)->isOnline, carlaOnline);
    const ChannelEntity grp = *findChannel(now, QStringLiteral("ws-personal"), group.id);
    QCOMPARE(grp.members[0].isOnline, carlaOnline);
    QCOMPARE(grp.members[1].isOnline, doraOnline);
    // Carla's presence is kept under each of her identifiers.
    for (const QString &alias :
         {QStringLiteral("carla@mail.com"), QStringLiteral("c-1"), QStringLiteral("carla")})
        QCOMPARE(part.onlineUsers().contains(alias), carlaOnline);
}

void TestChatCubit::channelListSplitsByKind()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    WorkspaceMemberEntity member;
    member.email = bia.email;
    // Opened by e-mail only; this is the conversation the list must not drop.
    stack.cubit.openDirectMessage(member);
    const QString localDm = stack.state().selectedChannelId;
    // A conversation the service lists that this client has not opened yet.
    const QString doraDm = QStringLiteral("dm_personal::ana@vesk.test::dora@vesk.test");

    QJsonObject group = channelJson(QStringLiteral("grp-1"), QStringLiteral("Amigos"));
    group.insert(QStringLiteral("members"),
                 QJsonArray {QJsonObject {{QStringLiteral("user_id"), QStringLiteral("@carla")},
                                          {QStringLiteral("email"), QStringLiteral("carla@mail.com")}},
                             QJsonObject {{QStringLiteral("user_id"), QStringLiteral("dora")}}});
    const QJsonArray channels {
        channelJson(QStringLiteral("chan-a"), QStringLiteral("a"), QStringLiteral("corp-acme")),
        group,
        channelJson(QStringLiteral("chan-x"), QStringLiteral("x"), QStringLiteral("corp-unknown")),
        channelJson(QStringLiteral("chan-p"), QStringLiteral("p"), QStringLiteral("personal:ana@vesk.test")),
        channelJson(QStringLiteral("chan-b"), QStringLiteral("b"), QStringLiteral("corp-acme")),
        channelJson(doraDm, QStringLiteral("Dora"), QStringLiteral("personal:ana@vesk.test")),
    };
    // Presence comes before the list, so it must be applied to the members the list brings.
    QVERIFY(stack.deliver({frame(QStringLiteral("presence_update"),
                                 QJsonObject {{QStringLiteral("user_id"), QStringLiteral("carla")},
                                              {QStringLiteral("is_online"), true}}),
                           frame(QStringLiteral("channel_list"), channels)}));
    const ChatState &state = stack.state();
    // The personal list is replaced, but for its direct messages: the one opened here stays, the listed
    // one is added as a direct message. "chan-x" comes from a workspace Ana does not have: it is in her
    // personal space, marked with where it comes from.
    QCOMPARE(idsOf(state.channelsByWorkspace.value(QStringLiteral("ws-personal"))),
             (QStringList {QStringLiteral("grp-1"), QStringLiteral("chan-x"), QStringLiteral("chan-p"),
                           localDm, doraDm}));
    const ChannelEntity dora = *findChannel(state, QStringLiteral("ws-personal"), doraDm);
    QCOMPARE(dora.type, ChannelType::directMessage);
    QCOMPARE(dora.name, QStringLiteral("Dora"));
    QCOMPARE(idsOf(state.channelsByWorkspace.value(QStringLiteral("corp-acme"))),
             (QStringList {QStringLiteral("chan-a"), QStringLiteral("chan-b")}));
    // Only workspaces that received channels appear, the personal space first. "corp-unknown" gets
    // no entry of its own.
    QCOMPARE(state.channelsByWorkspace.keys(),
             (QStringList {QStringLiteral("ws-personal"), QStringLiteral("corp-acme")}));
    QStringList origins;
    for (const QString &workspace : state.channelsByWorkspace.keys()) {
        for (const ChannelEntity &channel : state.channelsByWorkspace.value(workspace))
            origins << channel.id + QLatin1Char('=') + state.otherWorkspaceOf(channel);
    }
    // otherWorkspaceOf is empty for channels of known workspaces and for personal scopes. It names
    // "corp-unknown" only for "chan-x".
    QCOMPARE(origins,
             (QStringList {QStringLiteral("grp-1="), QStringLiteral("chan-x=corp-unknown"),
                           QStringLiteral("chan-p="), localDm + QLatin1Char('='), doraDm + QLatin1Char('='),
                           QStringLiteral("chan-a="), QStringLiteral("chan-b=")}));
    // Presence applied: the group member known as "@carla" is online, "dora" is not.
    const ChannelEntity amigos = *findChannel(state, QStringLiteral("ws-personal"), QStringLiteral("grp-1"));
    QVERIFY(amigos.members[0].isOnline);
    QVERIFY(!amigos.members[1].isOnline);

    // An empty list changes nothing.
    // (after the history the direct message's join asked for, which is state of its own)
    QVERIFY(QTest::qWaitFor([&] { return !stack.state().loadedChannelHistories.isEmpty(); }, 5000));
    // Taken once the direct message's history has landed, so only the list below could change it.
    const int emissions = stack.emissions;
    QVERIFY(stack.deliver({frame(QStringLiteral("channel_list"), QJsonArray())}));
    QCOMPARE(stack.emissions, emissions);
}

void TestChatCubit::channelOfAddedWorkspaceMovesOnce_data()
{
    QTest::addColumn<bool>("announcedAgain");
    QTest::newRow("workspace added") << false;
    QTest::newRow("workspace added, channel announced again") << true;
}

void TestChatCubit::channelOfAddedWorkspaceMovesOnce()
{
    QFETCH(bool, announcedAgain);
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    // "chan-z" is announced for "corp-z" before Ana has that workspace.
    const QString chanZ
        = frame(QStringLiteral("create_channel"),
                channelJson(QStringLiteral("chan-z"), QStringLiteral("z"), QStringLiteral("corp-z")));
    QVERIFY(stack.deliver({chanZ}));
    // Filed in the personal space while "corp-z" is unknown.
    QVERIFY(findChannel(stack.state(), QStringLiteral("ws-personal"), QStringLiteral("chan-z")));

    // Adding "corp-z" must move the channel out of the personal space.
    stack.cubit.addCorporateWorkspace(QStringLiteral("Zeta"), QStringLiteral("corp-z"));
    // Announcing it again must neither file it back into the personal space nor add a second copy.
    if (announcedAgain)
        QVERIFY(stack.deliver({chanZ}));
    QVERIFY(!findChannel(stack.state(), QStringLiteral("ws-personal"), QStringLiteral("chan-z")));
    QCOMPARE(idsOf(stack.state().channelsByWorkspace.value(QStringLiteral("corp-z")))
                 .count(QStringLiteral("chan-z")),
             1);
}

void TestChatCubit::channelCreatedAndUpdated()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    QVERIFY(stack.deliver(
        {frame(QStringLiteral("create_channel"),
               channelJson(QStringLiteral("hud-9"), QStringLiteral("Sala"), QStringLiteral("corp-acme"),
                           QStringLiteral("voice_huddle"))),
         frame(QStringLiteral("create_channel"), channelJson(QStringLiteral("grp-9"), QStringLiteral("G"))),
         frame(QStringLiteral("create_channel"),
               channelJson(QStringLiteral("chan-z"), QStringLiteral("z"), QStringLiteral("corp-z")))}));
    // The company keeps its starter channels, and the new room goes last.
    QCOMPARE(idsOf(stack.state().channelsByWorkspace.value(QStringLiteral("corp-acme"))).last(),
             QStringLiteral("hud-9"));
    // "corp-z" is no workspace of Ana's: its channel is filed where she can open it.
    QCOMPARE(idsOf(stack.state().channelsByWorkspace.value(QStringLiteral("ws-personal"))),
             (QStringList {QStringLiteral("grp-9"), QStringLiteral("chan-z")}));
    // "corp-z" is unknown, so no list is made for it.
    QVERIFY(!stack.state().channelsByWorkspace.contains(QStringLiteral("corp-z")));

    // A known channel is ignored, and presence is not applied again.
    int emissions = stack.emissions;
    QVERIFY(stack.deliver({frame(QStringLiteral("create_channel"),
                                 channelJson(QStringLiteral("grp-9"), QStringLiteral("Outro")))}));
    QCOMPARE(stack.emissions, emissions);
    QCOMPARE(findChannel(stack.state(), QStringLiteral("ws-personal"), QStringLiteral("grp-9"))->name,
             QStringLiteral("G"));

    // The huddle room's voice users and place are kept; the name, topic and members are the server's.
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    // Gives the room a voice user, which the update below must keep.
    QVERIFY(
        stack.deliver({frame(QStringLiteral("huddle_update"),
                             QJsonObject {{QStringLiteral("huddle_id"), QStringLiteral("hud-9")},
                                          {QStringLiteral("users"), QJsonArray {QStringLiteral("Bia")}}})}));
    // The same room known under another workspace too.
    QVERIFY(stack.deliver({frame(QStringLiteral("create_channel"),
                                 channelJson(QStringLiteral("hud-9"), QStringLiteral("Sala"),
                                             QStringLiteral("corp-z"), QStringLiteral("voice_huddle")))}));
    // The update claims another scope and the type "text". The room takes neither.
    QJsonObject updated = channelJson(QStringLiteral("hud-9"), QStringLiteral("Sala Nova"),
                                      QStringLiteral("other"), QStringLiteral("text"));
    updated.insert(QStringLiteral("topic"), QStringLiteral("planejamento"));
    updated.insert(QStringLiteral("members"),
                   QJsonArray {QJsonObject {{QStringLiteral("user_id"), QStringLiteral("bia")}}});
    QVERIFY(stack.deliver({frame(QStringLiteral("channel_updated"), updated)}));
    // Both copies, in the company and in the personal space, take the server's name, topic and
    // members.
    for (const QString &workspace : {QStringLiteral("corp-acme"), QStringLiteral("ws-personal")}) {
        const ChannelEntity room = *findChannel(stack.state(), workspace, QStringLiteral("hud-9"));
        QCOMPARE(room.name, QStringLiteral("Sala Nova"));
        QCOMPARE(room.topic, std::optional<QString>(QStringLiteral("planejamento")));
        QCOMPARE(room.type, ChannelType::voiceHuddle);
        QCOMPARE(room.members.size(), 1);
    }
    QCOMPARE(
        findChannel(stack.state(), QStringLiteral("corp-acme"), QStringLiteral("hud-9"))->activeVoiceUsers,
        QStringList {QStringLiteral("Bia")});
    QCOMPARE(findChannel(stack.state(), QStringLiteral("corp-acme"), QStringLiteral("hud-9"))->scope,
             QStringLiteral("corp-acme"));
    // An update without a topic keeps the old one; the same update again emits nothing.
    updated.remove(QStringLiteral("topic"));
    QVERIFY(stack.deliver({frame(QStringLiteral("channel_updated"), updated)}));
    QCOMPARE(findChannel(stack.state(), QStringLiteral("ws-personal"), QStringLiteral("hud-9"))->topic,
             std::optional<QString>(QStringLiteral("planejamento")));
    emissions = stack.emissions;
    QVERIFY(stack.deliver({frame(QStringLiteral("channel_updated"), updated)}));
    QCOMPARE(stack.emissions, emissions);
}

void TestChatCubit::groupInviteEvents()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    // Invite notices take their id from the clock.
    stack.now = 4242;
    const QJsonObject invite {{QStringLiteral("channel_id"), QStringLiteral("grp-5")},
                              {QStringLiteral("inviter_name"), QStringLiteral("Bia")},
                              {QStringLiteral("extra"), 7}};
    // The same invite twice, then one without a channel id.
    QVERIFY(stack.deliver({frame(QStringLiteral("group_invite"), invite),
                           frame(QStringLiteral("group_invite"), invite),
                           frame(QStringLiteral("group_invite"),
                                 QJsonObject {{QStringLiteral("inviter_name"), QStringLiteral("X")}})}));
    const ChatState &state = stack.state();
    // Stored once, exactly as received, extra field included. The invite without a channel id is
    // dropped.
    QCOMPARE(state.pendingGroupInvites, QList<QJsonObject> {invite});
    // The three frames raise only one notification.
    QCOMPARE(state.notificationTriggerCount, 1);
    QVERIFY(state.incomingNotificationMessage);
    const MessageEntity &notice = *state.incomingNotificationMessage;
    // The inviter's name is wrapped in the Unicode isolate marks U+2068 and U+2069. With no
    // channel name, the group is called "Grupo".
    QCOMPARE(notice.content, QStringLiteral("\u2068Bia\u2069 convidou você para o grupo Grupo"));
    QCOMPARE(notice.senderName, QStringLiteral("Bia"));
    QCOMPARE(notice.senderAvatar, QStringLiteral("📩"));
    QCOMPARE(notice.type, MessageType::system);
    QCOMPARE(notice.id, QStringLiteral("4242"));
    QVERIFY(notice.isRead && !notice.isMine);
    // The notice is not tied to a channel.
    QCOMPARE(state.incomingNotificationChannelId, std::nullopt);

    stack.cubit.dismissNotification();
    QCOMPARE(stack.state().incomingNotificationMessage, std::nullopt);
    QVERIFY(stack.deliver({frame(QStringLiteral("group_invite"),
                                 QJsonObject {{QStringLiteral("channel_id"), QStringLiteral("grp-6")}})}));
    QCOMPARE(stack.state().notificationTriggerCount, 2);
    // With no inviter named, the notice reads "Alguém".
    QCOMPARE(stack.state().incomingNotificationMessage->content,
             QStringLiteral("Alguém convidou você para o grupo Grupo"));
    // Two invites in the same millisecond still get different ids.
    QCOMPARE(stack.state().incomingNotificationMessage->id, QStringLiteral("4243"));
}

void TestChatCubit::huddleRooms()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    // Personal space, a room without a scope: joined as "personal:" and the chat user id.
    stack.cubit.createChannel(QStringLiteral("papo"), ChannelType::voiceHuddle, {}, true);
    const QString room = stack.state().selectedChannelId;
    stack.cubit.toggleHuddle(room);
    stack.cubit.toggleHuddle(room);
    // Toggled twice: joined, then left.
    QCOMPARE(stack.state().activeHuddleChannelId, std::nullopt);
    // The fake server answers each with the room's participants.
    QVERIFY(QTest::qWaitFor([&] { return stack.sent(QStringLiteral("huddle_leave")).size() == 1; }, 5000));
    QCOMPARE(stack.sent(QStringLiteral("huddle_join")).size(), 1);
    for (const QString &type : {QStringLiteral("huddle_join"), QStringLiteral("huddle_leave")}) {
        const QJsonObject envelope = stack.sent(type).first();
        QCOMPARE(envelope.value(QLatin1String("channel_id")).toString(), room);
        // The scope is "personal:" followed by Ana's chat user id, her e-mail.
        QCOMPARE(envelope.value(QLatin1String("payload"))[QLatin1String("workspace_scope")].toString(),
                 QStringLiteral("personal:ana@vesk.test"));
    }

    // In the company: the room's own scope, or the workspace.
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    stack.cubit.toggleHuddle(QStringLiteral("hud-sala-geral"));
    // Joined with the company's scope.
    QCOMPARE(stack.state().activeHuddleChannelId, std::optional<QString>(QStringLiteral("hud-sala-geral")));
    // Joining another room first leaves the first: the old room must stop hearing the user.
    stack.cubit.toggleHuddle(room);
    // Toggling the personal room sends the second leave, for "hud-sala-geral", and then the third
    // join.
    QCOMPARE(stack.state().activeHuddleChannelId, std::optional<QString>(room));
    stack.cubit.leaveHuddle();
    QCOMPARE(stack.state().activeHuddleChannelId, std::nullopt);
    // Leaving without a room sends nothing: the next join follows the third leave directly.
    stack.cubit.leaveHuddle();
    stack.cubit.toggleHuddle(room);
    // Joins so far: room, "hud-sala-geral", room, room. Leaves so far: room, "hud-sala-geral",
    // room.
    QVERIFY(QTest::qWaitFor([&] { return stack.sent(QStringLiteral("huddle_join")).size() == 4; }, 5000));
    const QList<QJsonObject> leaves = stack.sent(QStringLiteral("huddle_leave"));
    QCOMPARE(leaves.size(), 3);
    QCOMPARE(leaves[1].value(QLatin1String("channel_id")).toString(), QStringLiteral("hud-sala-geral"));
    // The fourth leave, again for the room, which is why the last leave checked below names it.
    stack.cubit.leaveHuddle();
    QCOMPARE(stack.sent(QStringLiteral("huddle_join"))
                 .first()
                 .value(QLatin1String("payload"))[QLatin1String("workspace_scope")]
                 .toString(),
             QStringLiteral("personal:ana@vesk.test"));
    // The company room was joined with the workspace's id.
    QCOMPARE(stack.sent(QStringLiteral("huddle_join"))[1]
                 .value(QLatin1String("payload"))[QLatin1String("workspace_scope")]
                 .toString(),
             QStringLiteral("corp-acme"));
    QCOMPARE(stack.sent(QStringLiteral("huddle_leave")).last().value(QLatin1String("channel_id")).toString(),
             room);

    // Room updates change the selected workspace's rooms only.
    const auto update = [](const QString &id, const QJsonArray &users) {
        return frame(QStringLiteral("huddle_update"),
                     QJsonObject {{QStringLiteral("huddle_id"), id},
                                  {QStringLiteral("users"), users},
                                  {QStringLiteral("user_ids"), QJsonArray {QStringLiteral("bia@vesk.test")}},
                                  {QStringLiteral("use_sfu"), false}});
    };
    // The server's own updates for the joins and leaves above, which name the people in each room, are
    // handled first.
    QVERIFY(stack.settle());
    const int emissions = stack.emissions;
    QVERIFY(stack.deliver({update(room, QJsonArray {QStringLiteral("Bia")})}));
    // The room lives in the personal space while "corp-acme" is selected, so its update emits
    // nothing and changes nothing.
    QCOMPARE(stack.emissions, emissions);
    QVERIFY(findChannel(stack.state(), QStringLiteral("ws-personal"), room)->activeVoiceUsers.isEmpty());
    // The non-string user 5 is kept as "5".
    QVERIFY(stack.deliver({update(QStringLiteral("hud-sala-geral"), QJsonArray {QStringLiteral("Bia"), 5})}));
    QCOMPARE(findChannel(stack.state(), QStringLiteral("corp-acme"), QStringLiteral("hud-sala-geral"))
                 ->activeVoiceUsers,
             (QStringList {QStringLiteral("Bia"), QStringLiteral("5")}));
    // The company had no list of its own: the update stored its starter channels with the change.
    QCOMPARE(stack.state().channelsByWorkspace.value(QStringLiteral("corp-acme")).size(), 3);
}

void TestChatCubit::malformedEventsAreDropped_data()
{
    QTest::addColumn<QString>("badFrame");
    QTest::addColumn<QString>("logged");
    // Each row's log line names the field that failed to parse.
    QTest::newRow("huddle id not a text")
        << frame(QStringLiteral("huddle_update"), QJsonObject {{QStringLiteral("huddle_id"), 5}})
        << QStringLiteral(R"(>>> [ZorpServerClient] Failed to parse message: "huddle_id")");
    QTest::newRow("huddle users not a list")
        << frame(QStringLiteral("huddle_update"),
                 QJsonObject {{QStringLiteral("huddle_id"), QStringLiteral("hud-sala-geral")},
                              {QStringLiteral("users"), QStringLiteral("Bia")}})
        << QStringLiteral(R"(>>> [ZorpServerClient] Failed to parse message: huddle_update: "users")");
    QTest::newRow("invite channel not a text")
        << frame(QStringLiteral("group_invite"), QJsonObject {{QStringLiteral("channel_id"), true}})
        << QStringLiteral(R"(>>> [ZorpServerClient] Failed to parse message: group_invite: "channel_id")");
    QTest::newRow("presence users not a list")
        << frame(QStringLiteral("presence_update"),
                 QJsonObject {{QStringLiteral("users"), QStringLiteral("ana")}})
        << QStringLiteral(R"(>>> [ZorpServerClient] Failed to parse message: presence: "users")");
}

void TestChatCubit::malformedEventsAreDropped()
{
    QFETCH(QString, badFrame);
    QFETCH(QString, logged);
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    // The company is selected, so the room frames name a room the state holds.
    const ChatState before = stack.state();
    const QSet<QString> online = stack.cubit.onlineUsers();
    vesk::fakes::LogCapture log;
    QVERIFY(stack.deliver({badFrame}));
    // The bad frame leaves both the state and the presence set unchanged.
    QCOMPARE(stack.state(), before);
    QCOMPARE(stack.cubit.onlineUsers(), online);
    // Only the prefix is matched, so whatever the log adds after it may vary.
    QVERIFY(std::any_of(log.lines().cbegin(), log.lines().cend(),
                        [&logged](const QString &line) { return line.startsWith(logged); }));
    // Later events are handled as usual.
    QVERIFY(stack.deliver({frame(QStringLiteral("group_invite"),
                                 QJsonObject {{QStringLiteral("channel_id"), QStringLiteral("grp-1")}})}));
    QCOMPARE(stack.state().pendingGroupInvites.size(), 1);
}

void TestChatCubit::closeStopsEverything()
{
    ChatStack stack(withTestClock());
    QVERIFY(stack.signIn(anaAtAcme()));
    QSignalSpy errors(&stack.cubit, &ChatCubit::onAuthError);
    stack.cubit.close();
    // Taken after close: nothing delivered from now on may change it.
    const ChatState before = stack.state();
    const int emissions = stack.emissions;
    // One frame of each handled kind, including a server error that must not reach onAuthError.
    QVERIFY(stack.deliver(
        {frame(QStringLiteral("channel_list"),
               QJsonArray {channelJson(QStringLiteral("grp-1"), QStringLiteral("G"))}),
         frame(QStringLiteral("group_invite"),
               QJsonObject {{QStringLiteral("channel_id"), QStringLiteral("grp-1")}}),
         frame(QStringLiteral("presence_update"),
               QJsonObject {{QStringLiteral("user_id"), QStringLiteral("bia")},
                            {QStringLiteral("is_online"), true}}),
         frame(QStringLiteral("error"), QJsonObject {{QStringLiteral("error"), QStringLiteral("bad")}})}));
    QCOMPARE(stack.state(), before);
    QCOMPARE(stack.emissions, emissions);
    QVERIFY(errors.isEmpty());
    QVERIFY(!stack.cubit.onlineUsers().contains(QStringLiteral("bia")));
    // Operations after close emit nothing; the controller owns no timer that could still fire.
    stack.cubit.openSearch();
    QCOMPARE(stack.emissions, emissions);
    // Every QTimer owned by the controller must be stopped.
    for (const QTimer *timer : stack.cubit.findChildren<QTimer *>())
        QVERIFY(!timer->isActive());
    // Closing leaves the shared connection to its owner.
    QVERIFY(stack.client.isConnected());
}

// QTEST_MAIN defines main() for the class. The slots defined after it are already declared in the
// class, so where their bodies sit in the file does not matter.
QTEST_MAIN(TestChatCubit)
void TestChatCubit::workspacesPartKeepsEachUsersPlace()
{
    WorkspacesPart part;
    // Reads a stored value from the part's own preference store as a string.
    const auto stored = [&part](const QString &key) { return part.preferences->value(key).toString(); };

    part.workspaces.selectWorkspace(QStringLiteral("corp-acme"));
    QCOMPARE(part.state.current().selectedChannelId, QStringLiteral("chan-geral"));
    // Selecting the company asks for its members once.
    QCOMPARE(part.memberFetches, 1);
    QCOMPARE(stored(QStringLiteral("corvanek_last_workspace_u-ana")), QStringLiteral("corp-acme"));
    QCOMPARE(stored(QStringLiteral("corvanek_last_channel_u-ana")), QStringLiteral("chan-geral"));

    // The preference user is asked each time: a part that kept the first would write under Ana's keys.
    part.user = QStringLiteral("u-bia");
    // Written under "u-bia", because the hook now returns that id.
    part.workspaces.selectChannel(QStringLiteral("chan-engenharia"));
    QCOMPARE(stored(QStringLiteral("corvanek_last_channel_u-bia")), QStringLiteral("chan-engenharia"));
    QCOMPARE(stored(QStringLiteral("corvanek_last_channel_u-ana")), QStringLiteral("chan-geral"));
    // Leaving "geral" marked its welcome seen, for the user now signed in.
    QVERIFY(part.preferences->boolValue(QStringLiteral("corvanek_seen_welcome_u-bia_chan-geral")));
    QVERIFY(part.state.current().seenWelcomeChannelIds.contains(QStringLiteral("chan-geral")));

    // Ana's place comes back only while its workspace exists.
    part.workspaces.selectWorkspace(ChatState::kPersonalWorkspaceId);
    // Offered only the personal space, Ana's stored "corp-acme" is unknown and the selection stays
    // where it is.
    part.workspaces.restoreLastActiveSession(QStringLiteral("u-ana"),
                                             {part.state.current().workspaces.first()});
    QCOMPARE(part.state.current().selectedWorkspaceId, ChatState::kPersonalWorkspaceId);
    // Offered both workspaces, Ana's stored company and channel come back.
    part.workspaces.restoreLastActiveSession(QStringLiteral("u-ana"), part.state.current().workspaces);
    QCOMPARE(part.state.current().selectedWorkspaceId, QStringLiteral("corp-acme"));
    QCOMPARE(part.state.current().selectedChannelId, QStringLiteral("chan-geral"));

    // Clearing removes Ana's stored keys; the channel key is the one checked.
    part.workspaces.clearLastActiveSession(QStringLiteral("u-ana"));
    QVERIFY(!part.preferences->contains(QStringLiteral("corvanek_last_channel_u-ana")));
}

void TestChatCubit::channelsPartDrivesTheRoomCall()
{
    ChannelsPart part;
    // Connected as Ana, so the part's frames reach the server.
    QVERIFY(part.connect(ana));
    const auto update = [](const QString &id, bool useSfu) {
        // Fields in order: room id, user names, user ids, SFU flag.
        return HuddleUpdateEvent {id, {QStringLiteral("Bia")}, {bia.email}, useSfu};
    };

    // Someone else's room: its people change, the call side hears nothing.
    part.channels.handleHuddleUpdate(update(QStringLiteral("hud-b"), false));
    // Index 1 is "hud-b", the room the user is not in.
    QCOMPARE(part.state.current().currentWorkspaceChannels().at(1).activeVoiceUsers,
             QStringList {QStringLiteral("Bia")});
    QVERIFY(part.reconciled.isEmpty());

    part.channels.toggleHuddle(QStringLiteral("hud-a"));
    // Now that the user is in "hud-a", its update is passed to the call side with the user ids and
    // the SFU mode.
    part.channels.handleHuddleUpdate(update(QStringLiteral("hud-a"), true));
    QCOMPARE(part.reconciled, QStringList {QStringLiteral("hud-a|bia@vesk.test|sfu")});

    // Moving to another room ends the first room's call before joining; toggling it again leaves.
    part.channels.toggleHuddle(QStringLiteral("hud-b"));
    QCOMPARE(part.callsEnded, 1);
    QCOMPARE(part.state.current().activeHuddleChannelId, std::optional<QString>(QStringLiteral("hud-b")));
    part.channels.toggleHuddle(QStringLiteral("hud-b"));
    QCOMPARE(part.callsEnded, 2);
    QCOMPARE(part.state.current().activeHuddleChannelId, std::nullopt);

    QVERIFY(part.flush());
    // Joins are sent in the order of the toggles.
    QCOMPARE(idsOfEnvelopes(part.sent(QStringLiteral("huddle_join"))),
             (QStringList {QStringLiteral("hud-a"), QStringLiteral("hud-b")}));
    QCOMPARE(idsOfEnvelopes(part.sent(QStringLiteral("huddle_leave"))),
             (QStringList {QStringLiteral("hud-a"), QStringLiteral("hud-b")}));
}

void TestChatCubit::directMessagesPartOpensTheVaultForOneself()
{
    // A part stack without a controller: only DirectMessages over the shared holder and client.
    vesk::testing::ChatPartStack stack;
    QVERIFY(stack.connect(ana));
    stack.state.set(twoWorkspaces());
    int vaultOpened = 0;
    // The only hook opens the vault; the test counts its calls.
    DirectMessages directMessages {stack.state, stack.client,
                                   DirectMessages::Hooks {[&vaultOpened] { ++vaultOpened; }}};

    WorkspaceMemberEntity self;
    self.username = QStringLiteral("ANA@vesk.test");
    // The username matches Ana in another case, so this opens the vault.
    directMessages.open(self);
    QCOMPARE(vaultOpened, 1);
    // Opening the vault is left to the hook; the part applies no state of its own.
    QVERIFY(stack.state.applied().isEmpty());

    // A peer known by user name only: the open channel's other id finds them.
    WorkspaceMemberEntity peer;
    peer.email = QStringLiteral("bia@vesk.test");
    peer.name = QStringLiteral("Bia");
    directMessages.open(peer);
    const QString channelId = QStringLiteral("dm_personal::ana@vesk.test::bia@vesk.test");
    QCOMPARE(stack.state.current().selectedChannelId, channelId);
    // With the new e-mail, the member matches only by username, written in another case than in
    // the channel id.
    peer.email = QStringLiteral("bia.nova@vesk.test");
    peer.username = QStringLiteral("Bia@vesk.test");
    ChatState withPeer = stack.state.current();
    withPeer.members = {peer};
    stack.state.set(withPeer);
    // currentPeer finds the member through the open channel's other id.
    QCOMPARE(directMessages.currentPeer(), std::optional<WorkspaceMemberEntity>(peer));
    QVERIFY(stack.flush());
    // One join only: naming oneself sent none.
    QCOMPARE(idsOfEnvelopes(stack.sent(QStringLiteral("join_channel"))), QStringList {channelId});
}

void TestChatCubit::channelTakenAwayIsLetGo_data()
{
    QTest::addColumn<Taking>("taking");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("inHuddle");
    QTest::addColumn<QString>("notice");
    // The notices wrap the channel name in Unicode isolate marks.
    const QString deleted = QStringLiteral("O canal #\u2068projeto\u2069 foi apagado.");
    const QString removed = QStringLiteral("Você foi removido do canal #\u2068projeto\u2069.");
    QTest::newRow("deleted while open, in its huddle") << Taking::deleted << true << true << deleted;
    QTest::newRow("deleted while another is open") << Taking::deleted << false << false << deleted;
    QTest::newRow("updated without the user, open, in its huddle")
        << Taking::updatedWithout << true << true << removed;
    QTest::newRow("updated without the user, not open")
        << Taking::updatedWithout << false << false << removed;
    // An empty member list does not mean the user was removed: no notice, and the channel stays.
    QTest::newRow("an empty member list is no removal") << Taking::updatedEmpty << true << true << QString();
    QTest::newRow("a list naming it without the user") << Taking::listedWithout << true << true << removed;
    QTest::newRow("after reconnecting, the list leaves it out")
        << Taking::leftOutOfList << true << true << removed;
}

// The channel the user is in (open, in its huddle) is deleted or the user is removed from it: it goes,
// the open one falls back to the company channel, the huddle is left, and the user is told which.
void TestChatCubit::channelTakenAwayIsLetGo()
{
    QFETCH(Taking, taking);
    QFETCH(bool, open);
    QFETCH(bool, inHuddle);
    QFETCH(QString, notice);
    ChatStack stack(withTestClock());
    // Both users are in the company's "chan-geral" on the server, the channel to fall back to once
    // the project goes.
    QJsonObject company = channelJson(testing::geral, QStringLiteral("geral"), QStringLiteral("corp-acme"));
    company.insert(QStringLiteral("members"), QJsonArray {memberJson(ana), memberJson(bia)});
    stack.server.addChannel(company);
    stack.server.addChannel(projectJson({memberJson(ana), memberJson(bia)}));
    // Opens the project or, in the rows where it is not open, "chan-engenharia".
    QVERIFY(stack.signInAndOpen(open ? project : testing::engenharia));
    QVERIFY(findChannel(stack.state(), QStringLiteral("corp-acme"), project));
    if (inHuddle) {
        stack.cubit.toggleHuddle(project);
        QCOMPARE(stack.state().activeHuddleChannelId, std::optional<QString>(project));
    }
    // The notice count before the channel is taken away.
    const int notices = stack.state().messageActionErrorTriggerCount;

    switch (taking) {
    case Taking::deleted:
        // The frame's third argument names the channel at the envelope's top level.
        QVERIFY(stack.deliver({frame(QStringLiteral("channel_deleted"),
                                     QJsonObject {{QStringLiteral("channel_id"), project}}, project)}));
        break;
    case Taking::updatedWithout:
        QVERIFY(stack.deliver(
            {frame(QStringLiteral("channel_updated"), projectJson({memberJson(bia)}), project)}));
        break;
    case Taking::updatedEmpty:
        QVERIFY(stack.deliver({frame(QStringLiteral("channel_updated"), projectJson({}), project)}));
        break;
    case Taking::listedWithout:
        // The list still names the project, but without Ana.
        QVERIFY(stack.deliver({frame(
            QStringLiteral("channel_list"),
            QJsonArray {channelJson(testing::geral, QStringLiteral("geral"), QStringLiteral("corp-acme")),
                        projectJson({memberJson(bia)})})}));
        break;
    case Taking::leftOutOfList: {
        // Removed while away: the server lists the channel to its members only.
        stack.server.addChannel(projectJson({memberJson(bia)}));
        // The spy is set before dropAll, so the list sent after the reconnect cannot be missed.
        QSignalSpy lists(&stack.client, &ZorpServerClient::onChannelList);
        stack.server.dropAll();
        QVERIFY(lists.wait(10000));
        QVERIFY(stack.settle());
        break;
    }
    }

    // Rows that expect a notice take the channel away; the empty-list row keeps it.
    const bool kept = notice.isEmpty();
    QCOMPARE(findChannel(stack.state(), QStringLiteral("corp-acme"), project).has_value(), kept);
    QString selected = open ? project : testing::engenharia;
    // Only an open channel that goes away moves the selection to "chan-geral".
    if (open && !kept)
        selected = testing::geral;
    QCOMPARE(stack.state().selectedChannelId, selected);
    // The huddle stays active only if it was joined and the channel was kept.
    QCOMPARE(stack.state().activeHuddleChannelId.has_value(), inHuddle && kept);
    QVERIFY(stack.flush());
    // The server hears a leave of the project exactly when the user was in its huddle and lost the
    // channel.
    QCOMPARE(idsOfEnvelopes(stack.sent(QStringLiteral("huddle_leave"))).contains(project), inHuddle && !kept);
    // One notice per channel taken away, none when it is kept.
    QCOMPARE(stack.state().messageActionErrorTriggerCount, notices + (kept ? 0 : 1));
    if (!kept)
        QCOMPARE(stack.state().messageActionErrorMessage, std::optional<QString>(notice));
}

void TestChatCubit::replyStaysWithItsConversation_data()
{
    QTest::addColumn<bool>("otherWorkspace");
    QTest::newRow("another channel") << false;
    QTest::newRow("another workspace") << true;
}

// A reply being written in one conversation is not carried into the next one the user opens.
void TestChatCubit::replyStaysWithItsConversation()
{
    QFETCH(bool, otherWorkspace);
    ChatStack stack(withTestClock());
    QVERIFY(stack.signInAndOpen());
    // postOwn returns the new message's id, or an empty string if posting failed.
    const QString id = stack.postOwn(QStringLiteral("Quem leva o bolo?"));
    QVERIFY(!id.isEmpty());
    // stack.message returns an optional, which is passed straight through.
    stack.cubit.setReplyingTo(stack.message(id));
    QVERIFY(stack.state().replyingToMessage);
    if (otherWorkspace)
        stack.cubit.selectWorkspace(ChatState::kPersonalWorkspaceId);
    else
        stack.cubit.selectChannel(testing::engenharia);
    // Either way, the conversation that was open is no longer selected.
    QVERIFY(stack.state().selectedChannelId != testing::geral);
    QVERIFY(!stack.state().replyingToMessage);
}

#include "tst_chat_cubit.moc"
