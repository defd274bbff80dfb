// Chat state growth: a main window holding 50 channels receives one channel's history, then single new
// messages for that channel while another channel is open (the unread and banner path), which keeps the
// channel to its bound. Measured after a history of 1 000 and of 10 000 messages, in the same run, through
// the controller's real handlers. The holder must keep the channel's newest messages within its bound and
// count every new one unread, and the presence frames must change it, or the bench fails.
//
//   bench_chat_state      (goal: a new message under 100 µs after 10 000, growing at most linearly)

#include "../bench_chat_stack.h"
#include "../bench_verdict.h"
#include "features/chat/presentation/cubit/conversation_bound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <optional>

using namespace vesk;

namespace {

const QString kChannel = QStringLiteral("chan-busy");
constexpr int kChannels = 50;
constexpr int kSingles = 1000;

MessageEntity message(int index, const QDateTime &base)
{
    MessageEntity m;
    m.id = QStringLiteral("6f1c2a4e-0000-4000-8000-%1").arg(index, 12, 10, QLatin1Char('0'));
    m.channelId = kChannel;
    m.senderName = QStringLiteral("Pessoa %1").arg(index % 50);
    m.senderAvatar = QStringLiteral("🐱");
    m.content = QStringLiteral("Mensagem número %1: bom dia, equipe! Reunião às 10h.").arg(index);
    m.timestamp = base.addSecs(index);
    m.isRead = true;
    return m;
}

using Stack = BenchChatStack;

struct Cost
{
    double historyMs;
    double perMessageUs;
};

// The busy channel, not open, holds its newest messages within its bound, the last of them `lastId`, and
// counts `unread` messages.
bool keptWithinBound(const Stack &stack, const QString &lastId, int unread)
{
    const ChatState &state = stack.cubit.state();
    const MessageList held = state.messagesByChannel.value(kChannel);
    if (held.size() < kNewestMessagesKept || held.size() >= kNewestMessagesKept + kMessagesBetweenCuts
        || held.last().id != lastId)
        return false;
    for (const QString &workspaceId : state.channelsByWorkspace.keys()) {
        for (const ChannelEntity &channel : state.channelsByWorkspace.value(workspaceId)) {
            if (channel.id == kChannel)
                return channel.unreadCount == unread;
        }
    }
    return false;
}

// The history's cost, and microseconds per new message after a history of `held` messages in the busy
// channel; nothing when the holder did not keep the channel within its bound.
std::optional<Cost> measure(int held)
{
    Stack stack;
    // 50 channels in one corporate workspace; the busy one is not open.
    QList<ChannelEntity> channels;
    for (int i = 0; i < kChannels; ++i) {
        ChannelEntity channel;
        channel.id = i == 0 ? kChannel : QStringLiteral("chan-%1").arg(i);
        channel.name = channel.id;
        channels.append(channel);
    }
    Q_EMIT stack.client.onChannelList(channels);
    stack.cubit.selectChannel(QStringLiteral("chan-7"));
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    // The open channel's history reaches back further than everything the busy one receives, so the
    // server is known to bring it back and the busy channel is cut to its bound.
    ChannelHistoryEvent longest {QStringLiteral("chan-7"), {}};
    for (int i = 0; i < held + kSingles; ++i)
        longest.messages.append(message(i, base));
    Q_EMIT stack.client.onChannelHistory(longest);

    ChannelHistoryEvent history {kChannel, {}};
    history.messages.reserve(held);
    for (int i = 0; i < held; ++i)
        history.messages.append(message(i, base));
    QElapsedTimer historyTimer;
    historyTimer.start();
    Q_EMIT stack.client.onChannelHistory(history);
    const double historyMs = double(historyTimer.nsecsElapsed()) / 1e6;
    if (!keptWithinBound(stack, history.messages.last().id, 0))
        return std::nullopt;

    QList<MessageEntity> singles;
    for (int i = 0; i < kSingles; ++i)
        singles.append(message(held + i, base));
    QElapsedTimer timer;
    timer.start();
    for (const MessageEntity &m : singles)
        Q_EMIT stack.client.onMessage(m);
    const double micros = double(timer.nsecsElapsed()) / 1000.0 / kSingles;
    if (!keptWithinBound(stack, singles.last().id, kSingles))
        return std::nullopt;
    return Cost {historyMs, micros};
}

struct PresenceCost
{
    double perFrameUs;
    int changes;
    bool messagesKept;
};

// A presence frame that turns one channel member on or off line, with `held` messages in the open
// channel: what it costs, how many changes it announced and whether the messages were left as they
// were.
PresenceCost measurePresence(int held)
{
    Stack stack;
    QList<ChannelEntity> channels;
    for (int i = 0; i < kChannels; ++i) {
        ChannelEntity channel;
        channel.id = i == 0 ? kChannel : QStringLiteral("chan-%1").arg(i);
        channel.name = channel.id;
        GroupMemberEntity member;
        member.userId = QStringLiteral("pessoa-%1").arg(i);
        member.email = QStringLiteral("pessoa-%1@corvanek.test").arg(i);
        channel.members = {member};
        channels.append(channel);
    }
    Q_EMIT stack.client.onChannelList(channels);
    stack.cubit.selectChannel(kChannel);
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    ChannelHistoryEvent history {kChannel, {}};
    for (int i = 0; i < held; ++i)
        history.messages.append(message(i, base));
    Q_EMIT stack.client.onChannelHistory(history);

    const MessagesByChannel messages = stack.cubit.state().messagesByChannel;
    PresenceCost cost {0, 0, false};
    QObject::connect(&stack.cubit, &CubitBase::changed, [&cost] { ++cost.changes; });
    QList<PresenceEvent> frames;
    for (int i = 0; i < kSingles; ++i)
        frames.append({std::nullopt, QStringLiteral("pessoa-7"), i % 2 == 0});
    QElapsedTimer timer;
    timer.start();
    for (const PresenceEvent &frame : frames)
        Q_EMIT stack.client.onPresence(frame);
    cost.perFrameUs = double(timer.nsecsElapsed()) / 1000.0 / kSingles;
    cost.messagesKept = stack.cubit.state().messagesByChannel == messages;
    return cost;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Cost> smallRun = measure(1000);
    const std::optional<Cost> largeRun = measure(10000);
    if (!smallRun || !largeRun)
        return notMeasured("bench_chat_state", "the holder did not keep the busy channel within its bound");
    const Cost &small = *smallRun;
    const Cost &large = *largeRun;
    std::printf("history of  1 000 applied:    %8.1f ms\n", small.historyMs);
    std::printf("history of 10 000 applied:    %8.1f ms\n", large.historyMs);
    std::printf("new message after  1 000:     %8.1f us\n", small.perMessageUs);
    std::printf("new message after 10 000:     %8.1f us   (goal < 100 us)%s\n", large.perMessageUs,
                verdict(large.perMessageUs < 100));
    const double growth = large.perMessageUs / small.perMessageUs;
    std::printf("growth 1 000 -> 10 000:       %8.2fx  (linear would be 10x)%s\n", growth,
                verdict(growth <= 10));
    const PresenceCost presence = measurePresence(10000);
    if (presence.changes == 0)
        return notMeasured("bench_chat_state", "no presence frame changed the holder");
    const bool quiet = presence.messagesKept && presence.changes == kSingles;
    std::printf("presence frame, 10 000 held:  %8.1f us   (goal < 50 us)%s, %d changes, messages %s%s\n",
                presence.perFrameUs, verdict(presence.perFrameUs < 50), presence.changes,
                presence.messagesKept ? "kept" : "changed", verdict(quiet));
    return 0;
}
