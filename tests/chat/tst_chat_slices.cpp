// Guards against a change of the chat state announced under the wrong slice (or none), which would
// leave a view that follows one slice stale or make it redraw for changes it does not show.
#include "features/chat/presentation/cubit/chat_slices.h"
#include "features/chat/presentation/cubit/chat_state.h"

#include <QTest>
#include <functional>

using namespace vesk;

// Checks that changedSlices(before, after) names exactly the slices of ChatState that one kind of
// edit touches. Each data row pairs a lambda that mutates a state with the ChatSlices flags it
// should raise, stored as an int. The test function builds the fixture, copies it, applies the
// lambda to the copy only, and compares the returned mask with the row. A second check ties the
// mask to equality: an empty mask must leave the copy equal to the fixture, and any claimed slice
// must come with a real difference. Declaring the std::function as a metatype is what lets QTest
// carry the lambdas in a data column.
Q_DECLARE_METATYPE(std::function<void(vesk::ChatState &)>)

namespace {

using Change = std::function<void(ChatState &)>;

// Each channel's name equals its id, and it gets one member whose userId is the id plus "-member",
// so "open" yields "open-member". That member at index 0 is what the channel-member presence row
// flips.
ChannelEntity channel(const QString &id, bool online = false)
{
    ChannelEntity c;
    c.id = id;
    c.name = id;
    c.isOnline = online;
    GroupMemberEntity member;
    member.userId = id + QStringLiteral("-member");
    c.members = {member};
    return c;
}

// The content is fixed, so two messages built with the same id and channel compare equal.
MessageEntity message(const QString &id, const QString &channelId)
{
    MessageEntity m;
    m.id = id;
    m.channelId = channelId;
    m.content = QStringLiteral("oi");
    return m;
}

// Two channels, "open" selected, each holding one message, and one member.
ChatState fixture()
{
    ChatState state;
    // Channels go under the default selectedWorkspaceId, in order "open" then "other". setChannels
    // rows edit by position (l[0], l[1]), so reordering this list would change which channel each
    // row touches.
    state.channelsByWorkspace.insert(state.selectedWorkspaceId,
                                     {channel(QStringLiteral("open")), channel(QStringLiteral("other"))});
    state.selectedChannelId = QStringLiteral("open");
    MessageList open;
    open.append(message(QStringLiteral("m1"), QStringLiteral("open")));
    MessageList other;
    other.append(message(QStringLiteral("m2"), QStringLiteral("other")));
    state.messagesByChannel.insert(QStringLiteral("open"), open);
    state.messagesByChannel.insert(QStringLiteral("other"), other);
    WorkspaceMemberEntity member;
    member.id = QStringLiteral("u1");
    member.email = QStringLiteral("ana@corvanek.test");
    state.members = {member};
    return state;
}

// Read-copy-append-reinsert. value() yields an empty list for an unknown channel, and insert
// replaces the old entry, so the map keeps one entry per channel.
void appendTo(ChatState &state, const QString &channelId)
{
    MessageList list = state.messagesByChannel.value(channelId);
    list.append(message(QStringLiteral("new"), channelId));
    state.messagesByChannel.insert(channelId, list);
}

// Edits only the selected workspace's channel list, on a copy that is written back whole. An edit
// that leaves every field equal produces an after state equal to before.
void setChannels(ChatState &state, const std::function<void(QList<ChannelEntity> &)> &edit)
{
    QList<ChannelEntity> list = state.channelsByWorkspace.value(state.selectedWorkspaceId);
    edit(list);
    state.channelsByWorkspace.insert(state.selectedWorkspaceId, list);
}

} // namespace

class TstChatSlices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slicesOfOneChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("expected");
        // The flags are stored as int because the data column is int. The test converts
        // changedSlices' result the same way before comparing.
        const auto row = [](const char *name, Change change, ChatSlices expected) {
            QTest::newRow(name) << change << int(expected);
        };
        // Empty flags mean 0, and the second check then requires after == before.
        row("nothing", [](ChatState &) {}, {});
        // A message in the selected channel must raise Channels as well as Messages. The next row
        // shows that the same append to an unselected channel raises Channels alone.
        row(
            "open channel gets a message", [](ChatState &s) { appendTo(s, QStringLiteral("open")); },
            ChatSlice::Messages | ChatSlice::Channels);
        row(
            "another channel gets a message", [](ChatState &s) { appendTo(s, QStringLiteral("other")); },
            ChatSlice::Channels);
        row(
            "another channel is opened", [](ChatState &s) { s.selectedChannelId = QStringLiteral("other"); },
            ChatSlice::Messages | ChatSlice::Channels);
        // Flipping isOnline on a channel raises only Presence, while the rename row below raises
        // only Channels. The combined row expects both, so presence fields and other channel
        // fields must be compared apart.
        row(
            "a channel comes online",
            [](ChatState &s) { setChannels(s, [](QList<ChannelEntity> &l) { l[1].isOnline = true; }); },
            ChatSlice::Presence);
        row(
            "a channel member comes online",
            [](ChatState &s) {
                setChannels(s, [](QList<ChannelEntity> &l) { l[0].members[0].isOnline = true; });
            },
            ChatSlice::Presence);
        row(
            "a channel is renamed",
            [](ChatState &s) {
                setChannels(s, [](QList<ChannelEntity> &l) { l[1].name = QStringLiteral("x"); });
            },
            ChatSlice::Channels);
        row(
            "a channel is added",
            [](ChatState &s) {
                setChannels(s, [](QList<ChannelEntity> &l) { l.append(channel(QStringLiteral("new"))); });
            },
            ChatSlice::Channels);
        row(
            "renamed and online at once",
            [](ChatState &s) {
                setChannels(s, [](QList<ChannelEntity> &l) {
                    l[1].name = QStringLiteral("x");
                    l[1].isOnline = true;
                });
            },
            ChatSlice::Channels | ChatSlice::Presence);
        // Workspace members split the same way: online state belongs to Presence, and name or
        // membership changes belong to Contacts.
        row(
            "a member comes online", [](ChatState &s) { s.members[0].isOnline = true; }, ChatSlice::Presence);
        row(
            "a member is renamed", [](ChatState &s) { s.members[0].name = QStringLiteral("Ana"); },
            ChatSlice::Contacts);
        row(
            "a member leaves", [](ChatState &s) { s.members.clear(); }, ChatSlice::Contacts);
        row(
            "a contact request", [](ChatState &s) { s.pendingContactRequests.append(QJsonObject()); },
            ChatSlice::Contacts);
        row(
            "a sent request", [](ChatState &s) { s.pendingSentContactRequests.append(QJsonObject()); },
            ChatSlice::Contacts);
        row(
            "a group invite", [](ChatState &s) { s.pendingGroupInvites.append(QJsonObject()); },
            ChatSlice::Contacts);
        // Switching workspace counts as a Channels change even though no channel entry is edited.
        row(
            "another workspace", [](ChatState &s) { s.selectedWorkspaceId = QStringLiteral("ws-2"); },
            ChatSlice::Channels);
        row(
            "workspaces", [](ChatState &s) { s.workspaces.append(WorkspaceEntity()); }, ChatSlice::Channels);
        row(
            "history loaded", [](ChatState &s) { s.loadedChannelHistories.insert(QStringLiteral("open")); },
            ChatSlice::Messages);
        row(
            "history requested",
            [](ChatState &s) { s.requestedChannelHistories.insert(QStringLiteral("open")); },
            ChatSlice::Messages);
        row(
            "welcome seen", [](ChatState &s) { s.seenWelcomeChannelIds.insert(QStringLiteral("open")); },
            ChatSlice::Messages);
        row(
            "replying", [](ChatState &s) { s.replyingToMessage = message(QStringLiteral("m1"), {}); },
            ChatSlice::Messages);
        row(
            "message action error", [](ChatState &s) { ++s.messageActionErrorTriggerCount; },
            ChatSlice::Messages);
        row(
            "push-to-talk", [](ChatState &s) { s.isRecordingPtt = true; }, ChatSlice::Calls);
        row(
            "huddle", [](ChatState &s) { s.activeHuddleChannelId = QStringLiteral("open"); },
            ChatSlice::Calls);
        row(
            "huddle participants",
            [](ChatState &s) { s.activeHuddleParticipantIds = {QStringLiteral("u1")}; }, ChatSlice::Calls);
        row(
            "incoming call", [](ChatState &s) { s.incomingCallPeerId = QStringLiteral("u1"); },
            ChatSlice::Calls);
        row(
            "outgoing call", [](ChatState &s) { s.outgoingCallPeerAvatar = QStringLiteral("🦊"); },
            ChatSlice::Calls);
        // The expected Calls flag and the equality check together require this assignment to leave
        // the state different from the fixture.
        row(
            "direct call started", [](ChatState &s) { s.activeDirectCallStartedAt = QDateTime(); },
            ChatSlice::Calls);
        row(
            "huddle invite", [](ChatState &s) { s.incomingHuddleInviteWorkspaceScope = QStringLiteral("x"); },
            ChatSlice::Calls);
        row(
            "huddle recording", [](ChatState &s) { s.huddleRecordedBy = QStringLiteral("u1"); },
            ChatSlice::Calls);
        row(
            "shake", [](ChatState &s) { ++s.shakeTriggerCount; }, ChatSlice::Effects);
        row(
            "effect", [](ChatState &s) { s.activeEffectChannelName = QStringLiteral("x"); },
            ChatSlice::Effects);
        row(
            "vault", [](ChatState &s) { s.vaultItems.append(VaultItemEntity()); }, ChatSlice::Vault);
        row(
            "search opened", [](ChatState &s) { s.isSearchOpen = true; }, ChatSlice::Search);
        row(
            "search typed", [](ChatState &s) { s.searchQuery = QStringLiteral("oi"); }, ChatSlice::Search);
        row(
            "banner", [](ChatState &s) { ++s.notificationTriggerCount; }, ChatSlice::Notifications);
        row(
            "banner channel", [](ChatState &s) { s.incomingNotificationChannelId = QStringLiteral("x"); },
            ChatSlice::Notifications);
    }

    void slicesOfOneChange()
    {
        QFETCH(Change, change);
        QFETCH(int, expected);
        const ChatState before = fixture();
        // A fresh fixture per row means no row sees another row's edits. The lambda mutates only
        // the copy.
        ChatState after = before;
        change(after);
        QCOMPARE(int(changedSlices(before, after)), expected);
        // A change no slice claims would reach no view.
        QCOMPARE(after == before, expected == 0);
    }
};

// Runs the slots with a non-GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TstChatSlices)
#include "tst_chat_slices.moc"
