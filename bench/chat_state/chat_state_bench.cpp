// Chat state growth: a main window holding 50 channels receives one channel's history, then single new
// messages for that channel while another channel is open (the unread and banner path), which keeps the
// channel's newest messages in full form and the rest compact. Measured after a history of 1 000 and of
// 10 000 messages, in the same run, through the controller's real handlers. Then 50 000 messages arrive
// for a channel not open: the heap bytes the holder took for them, beyond their texts' UTF-8 bytes, are
// measured, and reopened it must show all 50 000 in order. A conversation holding 50 000 messages, not
// open, is opened and its history of 50 000 laid over them, against making the same 50 000 messages
// from their texts; left again, the resident memory must come back to what it was before it held them
// plus their compact form, once the hand-back of freed pages the client has due has run (the bench
// trims nothing itself). The holder must keep the channel's newest messages in full form within the
// bound and count every new one unread, the opened conversation must show all 50 000 in order, and the
// presence frames must change it, or the bench fails.
//
//   bench_chat_state      (goals: a new message under 100 µs after 10 000, growing at most linearly; at
//                          most 400 bytes held per message not open beyond its text; opening 50 000 held
//                          at most kGoalOpenRatio times making them; left, back within 10 MB of before
//                          plus the compact form; a presence frame over 10 000 held messages under 1.5
//                          times one over none, measured in turns)

#include "../bench_chat_stack.h"
#include "../bench_steps.h"
#include "../bench_verdict.h"
#include "core/process_setup.h"
#include "features/chat/presentation/cubit/conversation_bound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <optional>

using namespace vesk;

namespace {

const QString kChannel = QStringLiteral("chan-busy");
constexpr int kChannels = 50;
constexpr int kSingles = 1000;
constexpr int kManyMessages = 50000;
constexpr double kGoalBytesPerMessage = 400;
constexpr double kGoalOpenRatio = 7;
constexpr qint64 kMemorySlack = 10 * 1024 * 1024;
constexpr int kPresenceRounds = 5;
constexpr int kPresenceHeld = 10000;
constexpr double kGoalPresenceRatio = 1.5;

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

// The busy channel, not open, holds its newest messages in full form within its bound, the last of them
// `lastId`, the rest compact, `all` in all, and counts `unread` messages.
bool keptWithinBound(const Stack &stack, const QString &lastId, int all, int unread)
{
    const ChatState &state = stack.cubit.state();
    const MessageList held = state.messagesByChannel.value(kChannel);
    if (held.size() < kNewestMessagesKept || held.size() >= kNewestMessagesKept + kMessagesBetweenCuts
        || held.last().id != lastId || held.size() + state.compactMessages.value(kChannel).size() != all)
        return false;
    for (const QString &workspaceId : state.channelsByWorkspace.keys()) {
        for (const ChannelEntity &channel : state.channelsByWorkspace.value(workspaceId)) {
            if (channel.id == kChannel)
                return channel.unreadCount == unread;
        }
    }
    return false;
}

// 50 channels in one corporate workspace; the busy one is not open.
void openAnotherChannel(Stack &stack)
{
    QList<ChannelEntity> channels;
    for (int i = 0; i < kChannels; ++i) {
        ChannelEntity channel;
        channel.id = i == 0 ? kChannel : QStringLiteral("chan-%1").arg(i);
        channel.name = channel.id;
        channels.append(channel);
    }
    Q_EMIT stack.client.onChannelList(channels);
    stack.cubit.selectChannel(QStringLiteral("chan-7"));
}

// The history's cost, and microseconds per new message after a history of `held` messages in the busy
// channel; nothing when the holder did not keep the channel within its bound.
std::optional<Cost> measure(int held)
{
    Stack stack;
    openAnotherChannel(stack);
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);

    ChannelHistoryEvent history {kChannel, {}};
    history.messages.reserve(held);
    for (int i = 0; i < held; ++i)
        history.messages.append(message(i, base));
    QElapsedTimer historyTimer;
    historyTimer.start();
    Q_EMIT stack.client.onChannelHistory(history);
    const double historyMs = double(historyTimer.nsecsElapsed()) / 1e6;
    if (!keptWithinBound(stack, history.messages.last().id, held, 0))
        return std::nullopt;

    QList<MessageEntity> singles;
    for (int i = 0; i < kSingles; ++i)
        singles.append(message(held + i, base));
    QElapsedTimer timer;
    timer.start();
    for (const MessageEntity &m : singles)
        Q_EMIT stack.client.onMessage(m);
    const double micros = double(timer.nsecsElapsed()) / 1000.0 / kSingles;
    if (!keptWithinBound(stack, singles.last().id, held + kSingles, kSingles))
        return std::nullopt;
    return Cost {historyMs, micros};
}

// Heap bytes in use, small blocks and separately mapped ones.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

struct CompactCost
{
    double bytesPerMessage;
    double accountedPerMessage;
    double textBytesPerMessage;
    bool allShown;
};

// Heap bytes per message, beyond its text, that kManyMessages new messages of a channel not open take;
// nothing when the holder did not keep them all.
std::optional<CompactCost> measureCompact()
{
    Stack stack;
    openAnotherChannel(stack);
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    QList<MessageEntity> many;
    many.reserve(kManyMessages);
    qint64 textBytes = 0;
    for (int i = 0; i < kManyMessages; ++i) {
        many.append(message(i, base));
        textBytes += many.last().content.toUtf8().size();
    }
    malloc_trim(0);
    const qint64 before = heapInUse();
    for (const MessageEntity &m : many)
        Q_EMIT stack.client.onMessage(m);
    malloc_trim(0);
    const qint64 after = heapInUse();
    if (!keptWithinBound(stack, many.last().id, kManyMessages, kManyMessages))
        return std::nullopt;
    CompactCost cost {};
    cost.textBytesPerMessage = double(textBytes) / kManyMessages;
    cost.bytesPerMessage = double(after - before) / kManyMessages - cost.textBytesPerMessage;
    cost.accountedPerMessage
        = double(stack.cubit.state().compactMessages.value(kChannel).bytes()) / kManyMessages
        - cost.textBytesPerMessage;

    // Reopened, it shows every one of them, in order.
    stack.cubit.selectChannel(kChannel);
    const MessageList shown = stack.cubit.state().currentMessages();
    cost.allShown = shown.size() == kManyMessages;
    for (qsizetype i = 0; cost.allShown && i < shown.size(); ++i)
        cost.allShown = shown.at(i).id == many.at(i).id && shown.at(i) == many.at(i);
    return cost;
}

// Resident memory once the hand-back of freed pages the client has due has run.
qint64 settledResident()
{
    QElapsedTimer waited;
    waited.start();
    while (ProcessSetup::returningFreedMemorySoon() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return processStatusBytes("VmRSS:");
}

// Forgets the resident peak so far, so VmHWM tells the peak from here on.
void resetResidentPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct OpeningCost
{
    double expandMs;
    double historyMs;
    double baselineMs;
    qint64 residentBefore;
    qint64 residentHeld;
    qint64 residentPeak;
    qint64 residentAfter;
    qint64 compactBytes;
};

// The same messages made again from their texts: what expanding them must do at least.
double makingMs(const QList<MessageEntity> &messages)
{
    QElapsedTimer timer;
    timer.start();
    QList<MessageEntity> made;
    made.reserve(messages.size());
    for (const MessageEntity &m : messages) {
        MessageEntity copy = m;
        copy.id = QString(m.id.constData(), m.id.size());
        copy.content = QString(m.content.constData(), m.content.size());
        made.append(std::move(copy));
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return made.size() == messages.size() ? ms : 0;
}

// Opening a conversation that holds kManyMessages, not open, its history of as many laid over them, and
// leaving it again; nothing when it did not show them all in order or was not compacted when left.
std::optional<OpeningCost> measureOpening()
{
    Stack stack;
    openAnotherChannel(stack);
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    ChannelHistoryEvent history {kChannel, {}};
    history.messages.reserve(kManyMessages);
    for (int i = 0; i < kManyMessages; ++i)
        history.messages.append(message(i, base));
    OpeningCost cost {};
    cost.residentBefore = settledResident();
    Q_EMIT stack.client.onChannelHistory(history);
    if (!keptWithinBound(stack, history.messages.last().id, kManyMessages, 0))
        return std::nullopt;
    cost.residentHeld = settledResident();
    cost.compactBytes = stack.cubit.state().compactMessages.value(kChannel).bytes();

    resetResidentPeak();
    QElapsedTimer timer;
    timer.start();
    stack.cubit.selectChannel(kChannel);
    cost.expandMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    Q_EMIT stack.client.onChannelHistory(history);
    cost.historyMs = double(timer.nsecsElapsed()) / 1e6;
    cost.residentPeak = processStatusBytes("VmHWM:");
    // Looked at in place: a copy kept here would hold them after leaving.
    const MessagesByChannel &shown = stack.cubit.state().messagesByChannel;
    if (shown.value(kChannel).size() != kManyMessages)
        return std::nullopt;
    for (qsizetype i = 0; i < kManyMessages; ++i) {
        if (!(shown.find(kChannel)->at(i) == history.messages.at(i)))
            return std::nullopt;
    }

    stack.cubit.selectChannel(QStringLiteral("chan-7"));
    if (!keptWithinBound(stack, history.messages.last().id, kManyMessages, 0))
        return std::nullopt;
    cost.residentAfter = settledResident();
    cost.baselineMs = makingMs(history.messages);
    return cost;
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

double median(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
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
    // First, so the resident memory before it is not what earlier rounds left.
    const std::optional<OpeningCost> opening = measureOpening();
    if (!opening)
        return notMeasured("bench_chat_state",
                           "the conversation of 50 000 did not show them all in order, "
                           "or was not compacted when left");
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
    const std::optional<CompactCost> compact = measureCompact();
    if (!compact)
        return notMeasured("bench_chat_state",
                           "the holder did not keep the 50 000 messages of a channel not open");
    if (!compact->allShown)
        return notMeasured("bench_chat_state",
                           "reopened, the channel did not show its 50 000 messages in order");
    const bool compactMet = compact->bytesPerMessage <= kGoalBytesPerMessage;
    std::printf("50 000 messages not open:     %8.1f bytes held per message beyond its text (%.0f bytes of "
                "text; %.1f counted by the holder)   (goal <= %.0f)%s\n",
                compact->bytesPerMessage, compact->textBytesPerMessage, compact->accountedPerMessage,
                kGoalBytesPerMessage, verdict(compactMet));
    std::printf("reopened:                     all 50 000 shown in order\n");
    const double openMs = opening->expandMs + opening->historyMs;
    const double openRatio = openMs / opening->baselineMs;
    std::printf("opened, 50 000 held:          %8.1f ms   (expanded %.1f ms, history laid over %.1f ms; "
                "making them: %.1f ms; ratio %.2f, goal <= %.1f)%s\n",
                openMs, opening->expandMs, opening->historyMs, opening->baselineMs, openRatio, kGoalOpenRatio,
                verdict(openRatio <= kGoalOpenRatio));
    const qint64 backTo = opening->residentBefore + opening->compactBytes + kMemorySlack;
    std::printf("left again:                   %8.1f MB resident   (before %.1f MB, held %.1f MB, peak while "
                "opening %.1f MB, compact form %.1f MB; goal <= %.1f MB)%s\n",
                megabytes(opening->residentAfter), megabytes(opening->residentBefore),
                megabytes(opening->residentHeld), megabytes(opening->residentPeak),
                megabytes(opening->compactBytes), megabytes(backTo),
                verdict(opening->residentAfter <= backTo));
    // Frames over 10 000 held messages against frames over none, interleaved so that both see the same
    // machine: a presence frame does not touch the messages, so it costs the same over either.
    QList<double> overHeld;
    QList<double> overNone;
    bool quiet = true;
    for (int round = 0; round < kPresenceRounds; ++round) {
        for (const int held : {0, kPresenceHeld}) {
            const PresenceCost presence = measurePresence(held);
            if (presence.changes == 0)
                return notMeasured("bench_chat_state", "no presence frame changed the holder");
            quiet = quiet && presence.messagesKept && presence.changes == kSingles;
            (held == 0 ? overNone : overHeld).append(presence.perFrameUs);
        }
    }
    const double held = median(overHeld);
    const double none = median(overNone);
    std::printf(
        "presence frame, 10 000 held:  %8.1f us   (none held: %.1f us; ratio %.2f, goal < %.1f)%s, messages "
        "%s%s\n",
        held, none, held / none, kGoalPresenceRatio, verdict(held / none < kGoalPresenceRatio),
        quiet ? "kept, one change per frame" : "changed", verdict(quiet));
    return benchStatus();
}
