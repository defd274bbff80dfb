// Guards the channels sidebar: which rows it lists in which order for each workspace kind, that rows
// change in place, and that a tap, a key or a menu entry sends what the chat server expects.
#include "fakes/demo_seed.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/channels_sidebar.h"
#include "features/chat/presentation/widgets/contact_dialogs.h"
#include "features/chat/presentation/widgets/sidebar_list_view.h"
#include "features/chat/presentation/widgets/sidebar_model.h"
#include "features/chat/presentation/widgets/sidebar_row_layout.h"
#include "features/chat/presentation/widgets/sidebar_rows.h"
#include "support/chat_test_support.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using fakes::DemoSeed;
using testsupport::ScreenArtifacts;
using testsupport::ScreenChecks;

namespace {

// Builds a member whose id is the email, so rows keyed by member and lookups by id both follow the
// email; an empty username makes the display name fall back to the email, as in the "no username,
// same local part" case below.
WorkspaceMemberEntity person(const QString &username, const QString &email, bool online = false,
                             std::optional<QString> role = std::nullopt)
{
    WorkspaceMemberEntity member;
    member.id = email;
    member.username = username;
    member.email = email;
    member.name = username.isEmpty() ? email : username;
    member.isOnline = online;
    member.role = std::move(role);
    return member;
}

// Gives the channel its id as its name, so the "C:" tags from describe and the "channel:" keys
// both read straight from the id passed here.
ChannelEntity conversation(const QString &id, ChannelType type, int unread = 0)
{
    ChannelEntity channel;
    channel.id = id;
    channel.name = id;
    channel.type = type;
    channel.unreadCount = unread;
    return channel;
}

QString dmId(const QString &email)
{
    return QStringLiteral("dm_") + email;
}

// The email fills the first and third places and "u-me" is the account id that isOwnMember also
// receives in ownRowAndRolePills; a member whose email or id matches these is the own row.
SidebarViewer viewer(const QString &email = QStringLiteral("me@vesk.test"))
{
    return {email, QStringLiteral("u-me"), email, dmId};
}

// A state with the personal space and one company; `corporate` selects the company.
ChatState stateWith(bool corporate, const QList<WorkspaceMemberEntity> &members,
                    const QList<ChannelEntity> &channels)
{
    // Only the selected workspace gets a channel list, so the other workspace has none; the
    // personal flag of each entry follows `corporate`.
    ChatState state;
    state.workspaces = {{ChatState::kPersonalWorkspaceId, "Espaço Pessoal", "🏠", !corporate, true, {}, {}},
                        {"corp-x", "Empresa X", "🏢", corporate, false, QString("corp-x"), QString("ADMIN")}};
    state.selectedWorkspaceId = corporate ? QStringLiteral("corp-x") : ChatState::kPersonalWorkspaceId;
    state.channelsByWorkspace.insert(state.selectedWorkspaceId, channels);
    state.members = members;
    return state;
}

// Flattens rows into short tags so a whole section order compares as one string list; every kind
// not named here, such as rooms, boards, channels and direct messages, prints as "C:" plus the
// channel id.
QStringList describe(const QList<SidebarRow> &rows)
{
    QStringList out;
    for (const SidebarRow &row : rows) {
        switch (row.kind) {
        case SidebarRowKind::Header:
            out.append(QStringLiteral("H:") + row.text);
            break;
        case SidebarRowKind::Hint:
            out.append(QStringLiteral("?:") + row.text);
            break;
        case SidebarRowKind::OfflineDivider:
            out.append(QStringLiteral("--OFFLINE--"));
            break;
        case SidebarRowKind::Member:
            out.append(QStringLiteral("M:") + row.member.email);
            break;
        default:
            out.append(QStringLiteral("C:") + row.channel.id);
            break;
        }
    }
    return out;
}

// Callers treat a negative result as "no row with that key", which tapRow and the demo checks rely
// on while the model is still filling.
int rowOf(const SidebarModel *model, const QString &key)
{
    return model->indexOfKey(key);
}

// Searches every workspace's list and returns the first match; -1 marks a channel found nowhere,
// so it never passes for zero unread.
int unreadOf(const ChatState &state, const QString &channelId)
{
    for (const QString &workspaceId : state.channelsByWorkspace.keys()) {
        for (const ChannelEntity &channel : state.channelsByWorkspace.value(workspaceId)) {
            if (channel.id == channelId)
                return channel.unreadCount;
        }
    }
    return -1;
}

// A press and release on the row `key` of the sidebar, as the user taps it.
bool tapRow(ChannelsSidebar *sidebar, const QString &key)
{
    // The model fills after a workspace switch, so the row is awaited; on timeout the caller's
    // QVERIFY fails instead of clicking a stale index.
    SidebarListView *list = sidebar->list();
    if (!QTest::qWaitFor([&] { return rowOf(sidebar->model(), key) >= 0; }))
        return false;
    const QModelIndex index = list->model()->index(rowOf(sidebar->model(), key), 0);
    // Scrolling first keeps visualRect from returning an empty rect for a row outside the
    // viewport.
    list->scrollTo(index);
    const QRect rect = list->visualRect(index);
    // A third of the width lands in the row body, away from the right end where the own row's
    // vault button sits, so the tap opens the conversation.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + rect.width() / 3, rect.center().y()));
    return true;
}

} // namespace

class SidebarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // a and c are online, b and d offline. In the first row d has 3 unread and so leads even
    // though offline; then the online a and c, the divider, then b. In the last row a is unread,
    // so no plain online group is left and no divider shows.
    void membersAreOrderedUnreadOnlineOffline_data()
    {
        QTest::addColumn<QList<WorkspaceMemberEntity>>("members");
        QTest::addColumn<QList<ChannelEntity>>("channels");
        QTest::addColumn<QStringList>("memberRows");
        const auto a = person("a", "a@x.com", true);
        const auto b = person("b", "b@x.com", false);
        const auto c = person("c", "c@x.com", true);
        const auto d = person("d", "d@x.com", false);
        QTest::newRow("offline with unread first, divider between online and offline")
            << QList {a, b, c, d} << QList {conversation(dmId("d@x.com"), ChannelType::directMessage, 3)}
            << QStringList {"M:d@x.com", "M:a@x.com", "M:c@x.com", "--OFFLINE--", "M:b@x.com"};
        QTest::newRow("only offline: no divider")
            << QList {b, d} << QList<ChannelEntity> {} << QStringList {"M:b@x.com", "M:d@x.com"};
        QTest::newRow("online without offline: no divider")
            << QList {a, c} << QList<ChannelEntity> {} << QStringList {"M:a@x.com", "M:c@x.com"};
        QTest::newRow("unread online and offline only: no divider")
            << QList {a, b} << QList {conversation(dmId("a@x.com"), ChannelType::directMessage, 1)}
            << QStringList {"M:a@x.com", "M:b@x.com"};
    }

    void membersAreOrderedUnreadOnlineOffline()
    {
        QFETCH(QList<WorkspaceMemberEntity>, members);
        QFETCH(QList<ChannelEntity>, channels);
        QFETCH(QStringList, memberRows);
        // The corporate workspace also yields headers, hints and channel rows; only member and
        // divider tags are kept so each row lists just the member order.
        const QStringList rows = describe(buildSidebarRows(stateWith(true, members, channels), viewer()));
        QStringList shown;
        for (const QString &row : rows) {
            if (row.startsWith(QLatin1String("M:")) || row == QLatin1String("--OFFLINE--"))
                shown.append(row);
        }
        QCOMPARE(shown, memberRows);
    }

    // Duplicates match on username ignoring case, or on the email's local part ignoring case when
    // there is no username; the first entry in list order survives.
    void duplicateMembersKeepTheFirst_data()
    {
        QTest::addColumn<QList<WorkspaceMemberEntity>>("members");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("usernames differing in case")
            << QList {person("Ana", "ana@one.com"), person("ana", "ana@two.com")}
            << QStringList {"ana@one.com"};
        QTest::newRow("no username, same local part")
            << QList {person("", "bia@one.com"), person("", "BIA@two.com")} << QStringList {"bia@one.com"};
        QTest::newRow("distinct people stay") << QList {person("", "bia@one.com"), person("", "caio@one.com")}
                                              << QStringList {"bia@one.com", "caio@one.com"};
    }

    void duplicateMembersKeepTheFirst()
    {
        QFETCH(QList<WorkspaceMemberEntity>, members);
        QFETCH(QStringList, kept);
        QStringList emails;
        for (const WorkspaceMemberEntity &member : uniqueMembers(members))
            emails.append(member.email);
        QCOMPARE(emails, kept);
        // The personal workspace's first row is the contacts header, whose count must equal the
        // deduplicated list: 2 members listed as one person give "(1)".
        const QList<SidebarRow> rows = buildSidebarRows(stateWith(false, members, {}), viewer());
        QCOMPARE(rows.first().text, QStringLiteral("👥 CONTATOS (%1)").arg(kept.size()));
    }

    void sectionsFollowTheWorkspaceKind_data()
    {
        QTest::addColumn<bool>("corporate");
        QTest::addColumn<QList<ChannelEntity>>("channels");
        QTest::addColumn<QStringList>("expected");
        // One channel of each type; geral's 250 unread must not change where it sorts or which
        // section it lands in.
        const QList<ChannelEntity> all {
            conversation("room", ChannelType::voiceHuddle), conversation("board", ChannelType::board),
            conversation("geral", ChannelType::text, 250), conversation("dm_x", ChannelType::directMessage)};
        // Corporate order is members, huddles, board, channels, then direct messages; with no
        // members the header counts 0 and a hint row follows.
        QTest::newRow("corporate, every section") << true << all
                                                  << QStringList {"H:👥 MEMBROS DA EQUIPE (0)",
                                                                  "?:Nenhum contato adicionado ainda",
                                                                  "H:🔊 HUDDLES",
                                                                  "C:room",
                                                                  "H:📋 BOARD",
                                                                  "C:board",
                                                                  "H:📢 CANAIS",
                                                                  "C:geral",
                                                                  "H:💬 MENSAGENS DIRETAS",
                                                                  "C:dm_x"};
        // A personal workspace lists only text channels, under the groups header, and drops rooms,
        // the board and direct messages.
        QTest::newRow("personal hides rooms, boards and direct messages")
            << false << all
            << QStringList {"H:👥 CONTATOS (0)", "?:Nenhum contato adicionado ainda", "H:👥 GRUPOS", "C:geral"};
        // With no channels the huddle and channel sections keep their headers with a hint each,
        // while the board and direct-message sections vanish entirely.
        QTest::newRow("corporate without rooms or channels")
            << true << QList<ChannelEntity> {}
            << QStringList {"H:👥 MEMBROS DA EQUIPE (0)",
                            "?:Nenhum contato adicionado ainda",
                            "H:🔊 HUDDLES",
                            "?:Nenhum(a) huddle ativo(a)",
                            "H:📢 CANAIS",
                            "?:Nenhum canal ativo"};
        QTest::newRow("personal without groups")
            << false << QList<ChannelEntity> {}
            << QStringList {"H:👥 CONTATOS (0)", "?:Nenhum contato adicionado ainda", "H:👥 GRUPOS",
                            "?:Nenhum grupo criado. Clique em + para criar"};
    }

    void sectionsFollowTheWorkspaceKind()
    {
        QFETCH(bool, corporate);
        QFETCH(QList<ChannelEntity>, channels);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(buildSidebarRows(stateWith(corporate, {}, channels), viewer())), expected);
    }

    void requestSectionsAppearWithRequests()
    {
        ChatState state = stateWith(true, {}, {});
        // The headers count the received and sent request lists separately: one received and two
        // sent give "(1)" and "(2)".
        state.pendingContactRequests = {QJsonObject {{"sender_email", "lu@x.com"}}};
        state.pendingSentContactRequests
            = {QJsonObject {{"email", "zé@x.com"}}, QJsonObject {{"email", "y@x.com"}}};
        const QStringList rows = describe(buildSidebarRows(state, viewer()));
        QVERIFY(rows.contains("H:🔔 SOLICITAÇÕES (1)"));
        QVERIFY(rows.contains("H:⏳ AGUARDANDO ACEITE (2)"));
    }

    void ownRowAndRolePills_data()
    {
        QTest::addColumn<QString>("memberEmail");
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<bool>("own");
        QTest::newRow("same e-mail in other case") << "Me@Vesk.Test"
                                                   << "x" << true;
        QTest::newRow("same account id in other case") << "other@vesk.test"
                                                       << "U-ME" << true;
        QTest::newRow("someone else") << "other@vesk.test"
                                      << "u-other" << false;
    }

    void ownRowAndRolePills()
    {
        QFETCH(QString, memberEmail);
        QFETCH(QString, memberId);
        QFETCH(bool, own);
        WorkspaceMemberEntity member = person("m", memberEmail);
        member.id = memberId;
        QCOMPARE(isOwnMember(member, "me@vesk.test", "u-me"), own);
        // An empty viewer email and id never mark a row as own, even against a member whose fields
        // might be empty too.
        QVERIFY(!isOwnMember(member, "", ""));
        // The own row leads to the vault and has the "📝" button, never an unread pill.
        const QList<SidebarRow> rows = buildSidebarRows(
            stateWith(true, {member}, {conversation(dmId(memberEmail), ChannelType::directMessage, 4)}),
            viewer());
        // rows[0] is the members header, so the single member is at index 1.
        const SidebarRow &row = rows[1];
        QCOMPARE(row.isOwn, own);
        const SidebarRowLayout layout = layoutSidebarRow(row, QRect(0, 0, 240, sidebarRowHeight(row)));
        QCOMPARE(layout.button.isNull(), !own);
        // The vault button and the unread badge exclude each other: the own row has the button,
        // and the 4 unread of its direct message show as a badge only on someone else's row.
        QCOMPARE(layout.badge.isNull(), own);
        // The button's place at the row's right end; another person's row is all body there.
        const QPoint rightEnd
            = own ? layout.button.center() : QPoint(layout.body.right() - 14, layout.body.center().y());
        QCOMPARE(hitSidebarRow(row, QRect(0, 0, 240, 52), rightEnd),
                 own ? SidebarHit::Vault : SidebarHit::Body);

        // Only the ADMIN and MEMBER roles get a pill; any other role text, or no role, gives an
        // empty string.
        QCOMPARE(memberRolePill(person("r", "r@x", false, QString("ADMIN"))), QStringLiteral("ADMIN"));
        QCOMPARE(memberRolePill(person("r", "r@x", false, QString("MEMBER"))), QStringLiteral("MEMBER"));
        QCOMPARE(memberRolePill(person("r", "r@x", false, QString("Contato"))), QString());
        QCOMPARE(memberRolePill(person("r", "r@x")), QString());
    }

    // A person's row is highlighted only while their conversation is the one shown: a selection whose
    // conversation is in no list of the workspace shows the workspace's home, not the conversation.
    void personRowIsHighlightedOnlyWhileItsConversationShows_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::newRow("conversation listed") << true;
        QTest::newRow("conversation in no list") << false;
    }

    void personRowIsHighlightedOnlyWhileItsConversationShows()
    {
        QFETCH(bool, listed);
        // The workspace always lists geral, so in the unlisted case the selected direct message is
        // the only thing missing from the workspace.
        const WorkspaceMemberEntity bia = person("Bia", "bia@vesk.test");
        QList<ChannelEntity> channels {conversation("geral", ChannelType::text)};
        if (listed)
            channels.append(conversation(dmId(bia.email), ChannelType::directMessage));
        ChatState state = stateWith(true, {bia}, channels);
        state.selectedChannelId = dmId(bia.email);
        const QList<SidebarRow> rows = buildSidebarRows(state, viewer());
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [](const SidebarRow &r) { return r.kind == SidebarRowKind::Member; });
        QVERIFY(row != rows.cend());
        // Both comparisons tie the highlight to whether the state can resolve the selection to a
        // listed channel, which happens only in the listed case.
        QCOMPARE(row->selected, state.currentChannel().has_value());
        QCOMPARE(row->selected, listed);
    }

    void unchangedStructureUpdatesRowsInPlace()
    {
        SidebarModel model;
        const auto members = QList {person("a", "a@x.com", true), person("b", "b@x.com", true)};
        // Builds from the same members and channel as `next`, so the only change below is the
        // selection of geral.
        model.setRows(
            buildSidebarRows(stateWith(true, members, {conversation("geral", ChannelType::text)}), viewer()));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        ChatState next = stateWith(true, members, {conversation("geral", ChannelType::text)});
        next.selectedChannelId = QStringLiteral("geral");
        model.setRows(buildSidebarRows(next, viewer()));
        QCOMPARE(reset.count(), 0);
        // Only geral's row changes, so one dataChanged whose first index is geral's row, and no
        // reset, since the keys and their order stay the same.
        QCOMPARE(changed.count(), 1);
        const int geral = rowOf(&model, "channel:geral");
        QCOMPARE(changed.first().at(0).toModelIndex().row(), geral);
        QVERIFY(model.rowAt(geral)->selected);
        // A new member is a new structure.
        model.setRows(
            buildSidebarRows(stateWith(true, members + QList {person("c", "c@x.com")}, {}), viewer()));
        QCOMPARE(reset.count(), 1);
    }

    // A new selection marks rows in place: the rows must be those a full build gives, for a channel,
    // a room, a direct message (its member row too), the own row's vault and no selection.
    void selectionMarksTheRowsAFullBuildWould_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::newRow("channel") << QStringLiteral("geral");
        QTest::newRow("room") << QStringLiteral("sala");
        QTest::newRow("direct message") << dmId(QStringLiteral("b@x.com"));
        QTest::newRow("vault") << ChatState::kSelfVaultChannelId;
        QTest::newRow("none") << QString();
    }

    void selectionMarksTheRowsAFullBuildWould()
    {
        QFETCH(QString, selected);
        const auto members = QList {person("me", "me@vesk.test", true), person("b", "b@x.com", true),
                                    person("c", "c@x.com")};
        const QList<ChannelEntity> channels {conversation("geral", ChannelType::text),
                                             conversation("sala", ChannelType::voiceHuddle),
                                             conversation(dmId("b@x.com"), ChannelType::directMessage)};
        ChatState state = stateWith(true, members, channels);
        // The model starts with geral selected, so each case moves the selection away from it, to
        // nothing, or leaves it on geral itself.
        state.selectedChannelId = QStringLiteral("geral");
        SidebarModel model;
        model.setRows(buildSidebarRows(state, viewer()));
        state.selectedChannelId = selected;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Only the selection changes here; the rows must come out equal to a fresh build of the
        // state with the new selection, and no reset may be emitted.
        model.setSelectedConversation(selected);
        QCOMPARE(reset.count(), 0);
        const QList<SidebarRow> expected = buildSidebarRows(state, viewer());
        QCOMPARE(model.rows().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(model.rows().at(i) == expected.at(i), qPrintable(expected.at(i).key));
    }

    // The demo's signed-in window from here on.

    void demoSidebarListsTheCompany()
    {
        MainWindowHarness harness;
        // Each demo check builds its own signed-in window, so state does not carry over between
        // checks.
        QVERIFY(harness.start());
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        // Waits for the company's five members so the member and divider rows exist before the
        // model is read.
        QVERIFY(harness.waitForMembers(5));
        auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
        QVERIFY(view);
        SidebarModel *model = view->sidebar()->model();
        QVERIFY(QTest::qWaitFor([&] { return rowOf(model, "channel:" + DemoSeed::engenhariaId()) >= 0; }));
        const SidebarRow *engenharia = model->rowAt(rowOf(model, "channel:" + DemoSeed::engenhariaId()));
        // Unless the switch opened it, which reads it.
        const bool opened = harness.state().selectedChannelId == DemoSeed::engenhariaId();
        // Switching workspace may open engenharia; opening a channel reads it, so its unread is
        // either zero or the seed's 2.
        QCOMPARE(engenharia->unread, opened ? 0 : 2);
        QVERIFY(rowOf(model, "header:requests") >= 0);
        QVERIFY(rowOf(model, "divider:offline") >= 0);
        const SidebarRow *ana = model->rowAt(rowOf(model, "member:ana"));
        // The demo signs in as Ana, so her member row is the own row.
        QVERIFY(ana->isOwn);
        // The saved screenshot must not be an empty result.
        QVERIFY(ScreenArtifacts::saveScreenshot(view->sidebar(), "sidebar_company").size() > 0);
    }

    void keyboardOpensADirectMessage()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
        SidebarListView *list = view->sidebar()->list();
        list->setFocus();
        // Key clicks reach only the focused widget, so focus is awaited first.
        QVERIFY(QTest::qWaitFor([&] { return list->hasFocus(); }));
        // Down from nothing lands on the first selectable row (a member), skipping the header.
        QTest::keyClick(list, Qt::Key_Down);
        const SidebarRow *row = view->sidebar()->model()->rowAt(list->currentIndex().row());
        QVERIFY(row && row->kind == SidebarRowKind::Member);
        // Move on to a member who is not Ana.
        while (row->isOwn) {
            QTest::keyClick(list, Qt::Key_Down);
            row = view->sidebar()->model()->rowAt(list->currentIndex().row());
        }
        // The id comes from the chat layer so it matches the channel Return selects, whatever
        // workspace scoping it applies.
        const QString expected = harness.chat().getDirectMessageChannelId(row->member.email);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(harness.waitForState([&](const ChatState &s) { return s.selectedChannelId == expected; }));
        // Opening the conversation must leave focus on the list so the keyboard keeps working.
        QVERIFY(list->hasFocus());
    }

    void openingAConversationReadsIt_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("a direct message from the member's tile") << "member";
        QTest::newRow("the direct message's own row") << "row";
        QTest::newRow("a workspace switch opening its first channel") << "workspace";
    }

    void openingAConversationReadsIt()
    {
        QFETCH(QString, way);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
        QString opened;
        if (way == QLatin1String("workspace")) {
            // Bruno writes in the company's first channel while Ana is in her personal space.
            QVERIFY(harness.state().isCurrentWorkspacePersonal());
            const QList<ChannelEntity> company
                = harness.state().channelsByWorkspace.value(QLatin1String(DemoSeed::kCompanyId));
            QVERIFY(!company.isEmpty());
            opened = company.first().id;
            // Which channel comes first varies between runs, and some hold unread messages already.
            const int before = unreadOf(harness.state(), opened);
            const QJsonObject payload {{"id", "u-1"},
                                       {"sender_name", "Bruno Costa"},
                                       {"content", "Bom dia!"},
                                       {"kind", "text"},
                                       {"workspace_scope", QLatin1String(DemoSeed::kCompanyId)}};
            // The frame is sent to all clients, scoped to the company workspace, as if from Bruno
            // in the company's first channel.
            harness.service.chat().sendToAll(
                testing::frame(QStringLiteral("chat_message"), payload, opened, "bruno@vesk.local"));
            // Waiting for the count to rise ensures the switch below happens after the message is
            // counted, so the opening actually has something to read.
            QVERIFY(
                harness.waitForState([&](const ChatState &s) { return unreadOf(s, opened) == before + 1; }));
            harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        } else {
            // Diego's message at sign-in left his direct message unread.
            harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
            QVERIFY(harness.waitForMembers(5));
            // The direct-message id is derived from the workspace and both emails, matching the
            // conversation Diego wrote to at sign-in.
            opened = DemoSeed::directMessageId(QLatin1String(DemoSeed::kCompanyId),
                                               QLatin1String(DemoSeed::kAnaEmail), "diego@vesk.local");
            QVERIFY(harness.waitForState([&](const ChatState &s) { return unreadOf(s, opened) == 1; }));
            QVERIFY(tapRow(view->sidebar(),
                           way == QLatin1String("member") ? QStringLiteral("member:diego")
                                                          : QStringLiteral("channel:") + opened));
        }
        QVERIFY(harness.waitForState([&](const ChatState &s) { return s.selectedChannelId == opened; }));
        // Opening clears the count in the state, whichever way was used.
        QCOMPARE(unreadOf(harness.state(), opened), 0);
        if (way == QLatin1String("member")) {
            SidebarModel *model = view->sidebar()->model();
            // The member tile carries its own unread copy, refreshed after the state changes, so
            // the comparison is retried until it reads zero.
            QTRY_COMPARE(model->rowAt(rowOf(model, "member:diego"))->unread, 0);
        }
    }

    void contactRequestCardSendsTheAnswer_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("Aceitar") << true;
        QTest::newRow("cross") << false;
    }

    void contactRequestCardSendsTheAnswer()
    {
        QFETCH(bool, accept);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
        SidebarListView *list = view->sidebar()->list();
        // The row right after the requests header is the first request card; its key is looked up
        // again to get that card's model index.
        const int row = list->sidebarModel()->indexOfKey(
            list->sidebarModel()->rows()[rowOf(list->sidebarModel(), "header:requests") + 1].key);
        list->scrollTo(list->sidebarModel()->index(row));
        const QRect rect = list->rowRect(row);
        // The card's layout gives the accept area and the button area; the button answers without
        // accepting.
        const SidebarRowLayout layout = layoutSidebarRow(*list->sidebarModel()->rowAt(row), rect);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          (accept ? layout.accept : layout.button).center());
        QVERIFY(QTest::qWaitFor(
            [&] { return !harness.service.chat().receivedOfType("contact_response").isEmpty(); }));
        const QJsonObject response = harness.service.chat().receivedOfType("contact_response").first();
        QCOMPARE(response.value("target_id").toString(), QStringLiteral("lucas@vesk.local"));
        QCOMPARE(response.value("payload").toObject().value("accepted").toBool(), accept);
        // Either answer removes the request from the pending list.
        QVERIFY(harness.waitForState([](const ChatState &s) { return s.pendingContactRequests.isEmpty(); }));
    }

    void roomMenuDeletesOnlyOwnRooms_data()
    {
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("created by Elisa") << DemoSeed::voiceRoomId() << false;
        // The delete action is enabled only for rooms Ana created.
        QTest::newRow("created by Ana") << DemoSeed::dailyRoomId() << true;
    }

    void roomMenuDeletesOnlyOwnRooms()
    {
        QFETCH(QString, roomId);
        QFETCH(bool, enabled);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
        SidebarListView *list = view->sidebar()->list();
        const int row = rowOf(list->sidebarModel(), "channel:" + roomId);
        QVERIFY(row >= 0);
        list->scrollTo(list->sidebarModel()->index(row));
        // A right-click on the room's row opens the sidebar's context menu, which is read back
        // through openMenu.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->rowRect(row).center());
        QMenu *menu = view->sidebar()->openMenu();
        QVERIFY(menu);
        QAction *remove = menu->findChild<QAction *>("deleteRoom");
        QVERIFY(remove);
        QCOMPARE(remove->isEnabled(), enabled);
        // The entry is present with the same text in both cases; only its enabled state differs.
        QCOMPARE(remove->text(), QStringLiteral("🗑  Excluir sala"));
        if (enabled) {
            // A disabled action is never triggered, so only Ana's room sends delete_channel.
            remove->trigger();
            QVERIFY(QTest::qWaitFor(
                [&] { return !harness.service.chat().receivedOfType("delete_channel").isEmpty(); }));
        }
        // The menu is closed so it does not outlive the window built for this check.
        menu->close();
    }

    void contactMenuRenamesAndRemoves_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::newRow("rename") << "rename"
                                << "Brunão";
        QTest::newRow("rename blank") << "rename"
                                      << "   ";
        QTest::newRow("rename cancelled") << "cancel"
                                          << "Outro";
        QTest::newRow("remove") << "remove"
                                << "";
    }

    void contactMenuRenamesAndRemoves()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
        SidebarListView *list = view->sidebar()->list();
        const int row = rowOf(list->sidebarModel(), "member:bruno");
        QVERIFY(row >= 0);
        list->scrollTo(list->sidebarModel()->index(row));
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->rowRect(row).center());
        QMenu *menu = view->sidebar()->openMenu();
        QVERIFY(menu);
        // The menu's placement and screenshot are checked once, in the plain rename case only.
        if (action == QLatin1String("rename") && typed == QStringLiteral("Brunão")) {
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            // The menu must fit inside the main window's on-screen rectangle.
            QVERIFY(QRect(harness.window().mapToGlobal(QPoint(0, 0)), harness.window().size())
                        .contains(menu->geometry()));
            ScreenChecks::verifyMenu(menu);
            QVERIFY(ScreenArtifacts::saveScreenshot(menu, "main_view_contact_menu").size() > 0);
        }
        // Rename and cancel both open the rename dialog; only remove picks the removal entry.
        menu->findChild<QAction *>(action == QLatin1String("remove") ? "removeContact" : "renameContact")
            ->trigger();
        menu->close();
        auto &overlay = tulvane::TulvaneOverlay::of(view);
        // The dialog opens as the overlay's top layer after the menu closes, so it is awaited
        // rather than read at once.
        QVERIFY(QTest::qWaitFor([&] { return overlay.topLayer() != nullptr; }));
        QWidget *layer = overlay.topLayer();
        // Clearing what the server has received so far means every count below comes from the
        // dialog alone.
        harness.service.chat().clearReceived();
        if (action == QLatin1String("remove")) {
            // The last button in the confirmation layer is the one that confirms the removal.
            layer->findChildren<QPushButton *>().last()->click();
            QVERIFY(QTest::qWaitFor(
                [&] { return !harness.service.chat().receivedOfType("delete_contact").isEmpty(); }));
            // The removal counts as done only when Bruno is gone from the members in the state,
            // not just when the request is sent.
            QVERIFY(harness.waitForState([](const ChatState &s) {
                return std::none_of(s.members.cbegin(), s.members.cend(), [](const WorkspaceMemberEntity &m) {
                    return m.email == "bruno@vesk.local";
                });
            }));
            return;
        }
        auto *field = layer->findChild<QLineEdit *>("renameField");
        QVERIFY(field);
        // The field opens prefilled with the contact's current name.
        QCOMPARE(field->text(), QStringLiteral("Bruno Costa"));
        field->setText(typed);
        if (action == QLatin1String("cancel")) {
            // Escape dismisses the dialog, and its layer must leave the overlay.
            QTest::keyClick(field, Qt::Key_Escape);
            QVERIFY(QTest::qWaitFor([&] { return !overlay.topLayer(); }));
            // A join sent after the cancel arrives after anything the cancel could have sent.
            harness.chat().selectChannel(DemoSeed::geralId());
            QVERIFY(QTest::qWaitFor(
                [&] { return !harness.service.chat().receivedOfType("join_channel").isEmpty(); }));
            QCOMPARE(harness.service.chat().receivedOfType("save_contact").size(), 0);
            return;
        }
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor(
            [&] { return !harness.service.chat().receivedOfType("save_contact").isEmpty(); }));
        const QJsonObject payload
            = harness.service.chat().receivedOfType("save_contact").first().value("payload").toObject();
        QCOMPARE(payload.value("contact_email").toString(), QStringLiteral("bruno@vesk.local"));
        // The nickname is sent trimmed, so the blank "   " case sends an empty nickname rather
        // than being dropped.
        QCOMPARE(payload.value("nickname").toString(), typed.trimmed());
    }
};

// Runs every private slot as a check; each `_data` slot feeds its rows to the slot of the same
// name.
QTEST_MAIN(SidebarTest)
#include "tst_sidebar.moc"
