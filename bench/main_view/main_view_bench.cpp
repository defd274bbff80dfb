// Main view responsiveness: the signed-in window with 2 workspaces, 200 channels and 500 colleagues
// (through the chat and account fakes) selects a channel, switches workspace, receives the member
// list, a new message in a channel that is not open and a presence frame, each followed by a finished
// synchronous repaint of the window, 200 times after 20 rounds that are not counted. A full repaint of
// the same window (every shown widget painted), taken before each round of every step so that both see
// the same machine, is the baseline. The member list's figure includes its loopback request and
// decoding, and the in-process account fake's own work; it waits on the holder's changes, not in QTest's
// 10 ms naps. The message and the presence frame come in through the chat client's own signals, as its
// socket delivers them, so theirs is the window's work alone. Beside the wall-clock figures, the GUI
// thread's own CPU time per step, and that of the step alone before the repaint (the holder's change and
// what the widgets following it do): on a busy machine the wall clock also counts the time other
// processes held the core. Every round must change what it names (the channel, the workspace, the member
// count, the channel's messages, the colleague's online flag) and deliver a paint event to the window,
// or the bench fails instead of timing no work.
//
//   bench_main_view      (goal: each step's CPU p95 under 1.5 times that of the full repaints taken in
//                         turns with it; the wall-clock figures are shown beside)

#include "../bench_cpu_time.h"
#include "../bench_percentile.h"
#include "../bench_verdict.h"
#include "app_scope.h"
#include "fakes/demo_seed.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "support/main_window_harness.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using namespace vesk;
using fakes::DemoSeed;

namespace {

constexpr int kRounds = 200;
// Rounds run before the counted ones, as they are: the first times through a step's code, fonts and
// allocations cost more than any later time, and only the step's side would count them.
constexpr int kWarmUpRounds = 20;
constexpr int kChannels = 200;
constexpr int kMembers = 500;
// A step, its repaint included, within one and a half full repaints of the window: inside the frame's
// 16.7 ms where a full repaint takes 8 ms, as on a quiet development machine, whatever the machine, with
// room left; a step that does its work twice, or once for every channel, goes past it.
constexpr double kGoalRatio = 1.5;

struct Figures
{
    double median = 0;
    double p95 = 0;
    double cpuMedian = 0;
    double cpuP95 = 0;
    double changeCpuMedian = 0;
};

struct Samples
{
    QList<double> wall;
    QList<double> cpu;
    // The step alone, before the repaint: the holder's change and what its followers do about it.
    QList<double> changeCpu;
};

std::pair<double, double> medianAndP95(QList<double> samples)
{
    return {percentile(samples, 0.5), percentile(samples, 0.95)};
}

Figures figuresOf(const Samples &samples)
{
    const auto [median, p95] = medianAndP95(samples.wall);
    const auto [cpuMedian, cpuP95] = medianAndP95(samples.cpu);
    return {median, p95, cpuMedian, cpuP95, medianAndP95(samples.changeCpu).first};
}

// Lets answers from the fakes (histories, joins) land between two rounds.
void settle()
{
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 3)
        QApplication::processEvents();
}

// Paint events delivered to any widget of one window.
class WindowPaints : public QObject
{
public:
    explicit WindowPaints(QWidget &window)
        : _window(window)
    {
        qApp->installEventFilter(this);
    }
    int count() const { return _count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == &_window)
            ++_count;
        return false;
    }

private:
    QWidget &_window;
    int _count = 0;
};

// Marks every shown widget of the window, so that its next repaint draws the whole window:
// window.repaint() alone paints only the window's own area that no opaque child covers, here none.
bool markWhole(QWidget &window)
{
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->isVisible())
            widget->update();
    }
    return true;
}

// One round's step and the repaint after it.
bool timeRound(QWidget &window, const WindowPaints &paints, const std::function<bool()> &step,
               Samples &samples)
{
    settle();
    const int paintedBefore = paints.count();
    const double cpuStart = threadCpuMs();
    QElapsedTimer timer;
    timer.start();
    const bool stepped = step();
    samples.changeCpu.append(threadCpuMs() - cpuStart);
    window.repaint();
    samples.wall.append(double(timer.nsecsElapsed()) / 1e6);
    samples.cpu.append(threadCpuMs() - cpuStart);
    return stepped && paints.count() > paintedBefore;
}

struct Measured
{
    Samples step;
    // The full repaints taken in turns with the step's rounds.
    Samples baseline;
};

// Each round a full repaint, then the step and its repaint, after the warm-up rounds; nothing when a
// round painted nothing or its step failed (false), since its time would then be that of no work.
std::optional<Measured> measure(QWidget &window, const std::function<bool(int)> &step)
{
    const WindowPaints paints(window);
    Measured warmUp;
    Measured measured;
    for (int i = 0; i < kWarmUpRounds + kRounds; ++i) {
        Measured &into = i < kWarmUpRounds ? warmUp : measured;
        if (!timeRound(
                window, paints, [&window] { return markWhole(window); }, into.baseline)
            || !timeRound(
                window, paints, [&step, i] { return step(i); }, into.step))
            return std::nullopt;
    }
    return measured;
}

// Returns as soon as the holder lists `count` members (false after 5 s): the step's time is the
// answer's, with no sleep between two looks.
bool awaitMembers(ChatCubit &chat, int count)
{
    const auto arrived = [&chat, count] { return chat.state().members.size() >= count; };
    if (arrived())
        return true;
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QObject::connect(&chat, &CubitBase::changed, &loop, [&] {
        if (arrived())
            loop.quit();
    });
    loop.exec();
    return arrived();
}

void seed(MainWindowHarness &harness)
{
    for (int i = 0; i < kMembers - 5; ++i) {
        fakes::FakeAccountServer::User user;
        user.id = QStringLiteral("u-p%1").arg(i);
        user.email = QStringLiteral("pessoa%1@vesk.local").arg(i);
        user.name = QStringLiteral("Pessoa %1").arg(i);
        user.username = QStringLiteral("pessoa%1").arg(i);
        user.corporationId = QLatin1String(DemoSeed::kCompanyId);
        user.role = QStringLiteral("MEMBER");
        harness.service.account().addUser(user);
    }
    const QJsonArray members {QJsonObject {{"user_id", DemoSeed::kAnaEmail},
                                           {"email", DemoSeed::kAnaEmail},
                                           {"user_name", "Ana Ribeiro"},
                                           {"role", "member"},
                                           {"status", "accepted"}}};
    for (int i = 0; i < kChannels - 7; ++i) {
        harness.service.chat().addChannel({{"id", QStringLiteral("chan-%1").arg(i)},
                                           {"name", QStringLiteral("canal-%1").arg(i)},
                                           {"type", "text"},
                                           {"members", members},
                                           {"scope", DemoSeed::kCompanyId}});
    }
}

// A colleague's new message in `channelId`.
MessageEntity incomingMessage(const QString &channelId, int index)
{
    MessageEntity message;
    message.id = QStringLiteral("6f1c2a4e-0000-4000-8000-%1").arg(index, 12, 10, QLatin1Char('0'));
    message.channelId = channelId;
    message.senderName = QStringLiteral("Carla Dias");
    message.senderAvatar = QStringLiteral("🐱");
    message.content = QStringLiteral("Mensagem %1: alguém revisou a proposta?").arg(index);
    message.timestamp = QDateTime::currentDateTime();
    return message;
}

bool isOnline(const ChatState &state, const QString &memberId)
{
    for (const WorkspaceMemberEntity &member : state.members) {
        if (member.id == memberId)
            return member.isOnline;
    }
    return false;
}

void print(const char *name, const Figures &figures)
{
    std::printf("%-18s median %7.2f ms   p95 %7.2f ms   (CPU median %6.2f ms, p95 %6.2f ms; before the "
                "repaint %7.1f us)\n",
                name, figures.median, figures.p95, figures.cpuMedian, figures.cpuP95,
                figures.changeCpuMedian * 1000);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MainWindowHarness harness;
    seed(harness);
    if (!harness.start())
        return notMeasured("bench_main_view", "the signed-in window did not start");
    ChatCubit &chat = harness.chat();
    chat.selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
    if (!harness.waitForMembers(kMembers, 20000)
        || !harness.waitForState(
            [](const ChatState &s) { return s.currentWorkspaceChannels().size() >= kChannels; }, 20000))
        return notMeasured("bench_main_view", "the demo data did not arrive");
    QWidget &window = harness.window();
    const QList<ChannelEntity> channels = chat.state().currentWorkspaceChannels();
    std::printf("bench_main_view: %d workspaces, %d channels, %d members\n",
                int(chat.state().workspaces.size()), int(channels.size()), int(chat.state().members.size()));

    const std::optional<Measured> select = measure(window, [&](int i) {
        // Another channel each round: choosing the open one again would change nothing.
        QString id = channels[(i * 7 + 1) % channels.size()].id;
        if (id == chat.state().selectedChannelId)
            id = channels[(i * 7 + 2) % channels.size()].id;
        chat.selectChannel(id);
        return chat.state().selectedChannelId == id;
    });
    if (!select)
        return notMeasured("bench_main_view", "a channel was not selected or not painted");
    const std::optional<Measured> workspace = measure(window, [&](int i) {
        const QString id
            = i % 2 == 0 ? ChatState::kPersonalWorkspaceId : QString::fromLatin1(DemoSeed::kCompanyId);
        chat.selectWorkspace(id);
        return chat.state().selectedWorkspaceId == id;
    });
    if (!workspace)
        return notMeasured("bench_main_view", "a workspace was not selected or not painted");
    chat.selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
    harness.waitForMembers(kMembers, 20000);
    int added = 0;
    const std::optional<Measured> arrival = measure(window, [&](int) {
        // One more colleague each round, so every answer changes the list.
        fakes::FakeAccountServer::User user;
        user.id = QStringLiteral("u-new%1").arg(added);
        user.email = QStringLiteral("nova%1@vesk.local").arg(added);
        user.name = QStringLiteral("Nova %1").arg(added);
        user.corporationId = QLatin1String(DemoSeed::kCompanyId);
        harness.service.account().addUser(user);
        const int expected = kMembers + ++added;
        chat.fetchWorkspaceMembers();
        return awaitMembers(chat, expected);
    });
    if (!arrival)
        return notMeasured("bench_main_view", "the member list did not arrive or was not painted");

    ZorpServerClient &client = harness.scope().serverClient();
    // A channel near the top of the list, not the open one: its unread mark and the banner show.
    const QString elsewhere
        = channels[0].id == chat.state().selectedChannelId ? channels[1].id : channels[0].id;
    int received = 0;
    const std::optional<Measured> message = measure(window, [&](int) {
        const MessageEntity next = incomingMessage(elsewhere, received++);
        Q_EMIT client.onMessage(next);
        const MessageList held = chat.state().messagesByChannel.value(elsewhere);
        return !held.isEmpty() && held.last().id == next.id;
    });
    if (!message)
        return notMeasured("bench_main_view", "a new message was not kept or not painted");
    // A colleague nobody else has online, going on and off line.
    const QString colleague = QStringLiteral("u-p7");
    const std::optional<Measured> presence = measure(window, [&](int i) {
        const bool online = i % 2 == 0;
        Q_EMIT client.onPresence({std::nullopt, colleague, online});
        return isOnline(chat.state(), colleague) == online;
    });
    if (!presence)
        return notMeasured("bench_main_view",
                           "a presence frame did not change the member or was not painted");

    // The CPU time the window's thread spent: on a crowded machine the wall clock also counts the time
    // other processes held the core, and a full repaint in the same rounds is the measure of this one.
    double worst = 0;
    const auto report = [&worst](const char *name, const Measured &measured) {
        const Figures step = figuresOf(measured.step);
        const Figures base = figuresOf(measured.baseline);
        const double ratio = step.cpuP95 / base.cpuP95;
        worst = std::max(worst, ratio);
        print(name, step);
        std::printf("%-18s full repaint in turns: CPU median %6.2f ms, p95 %6.2f ms, wall p95 %7.2f ms; CPU "
                    "median ratio %.2f, CPU p95 ratio %.2f (goal < %.1f)%s\n",
                    "", base.cpuMedian, base.cpuP95, base.p95, step.cpuMedian / base.cpuMedian, ratio,
                    kGoalRatio, verdict(ratio < kGoalRatio));
    };
    report("selectChannel", *select);
    report("selectWorkspace", *workspace);
    report("member arrival", *arrival);
    report("incoming message", *message);
    report("presence frame", *presence);
    std::printf("worst ratio %.2f (a step's CPU p95 / that of the full repaints in turns with it; goal under "
                "%.1f)%s\n",
                worst, kGoalRatio, verdict(worst < kGoalRatio));
    return benchStatus();
}
