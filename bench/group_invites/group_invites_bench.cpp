// Group invites at once: the signed-in main window (1280 × 720, a conversation open) receives 300 group
// invites from the chat fake in one burst, as a user's client does when someone invites them to 300
// groups. While they arrive and their banners are made and painted, a 10 ms timer on the window's thread
// measures the longest wait between two of its ticks, in the thread's own CPU time (judged) and in
// wall-clock time (shown beside, as a crowded machine stretches it); the resident memory (freed pages handed
// back first) is taken before and after. The baseline, measured in the same run on the same window, is the
// longest wait of the same timer over a full repaint of the window and the same quiet spell. The state must
// hold the 300 invites, the banners must all be made, in order, and painted, or the bench fails.
//
//   bench_group_invites   (goals: the window's thread never waits over 100 ms; at most 60 MB more)

#include "../bench_cpu_time.h"
#include "../bench_steps.h"
#include "../bench_verdict.h"
#include "app_scope.h"
#include "fakes/demo_seed.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/channel_area.h"
#include "features/chat/presentation/widgets/group_invite_banners.h"
#include "support/chat_test_support.h"
#include "support/main_window_harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <utility>

using namespace vesk;
using fakes::DemoSeed;

namespace {

constexpr int kInvites = 300;
constexpr double kGoalWaitMs = 100;
constexpr double kGoalGrowthMb = 60;

// The longest waits between two ticks of a 10 ms timer on this thread until `done` holds, in ms: in
// wall-clock time, and in the thread's own CPU time (what the window did, however busy the machine).
struct Wait
{
    double wall = 0;
    double cpu = 0;
};

Wait longestWait(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double lastCpu = threadCpuMs();
    Wait longest;
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        longest.wall = std::max(longest.wall, double(now - last) / 1e6);
        longest.cpu = std::max(longest.cpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    };
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, tick);
    ticks.start(10);
    while (!done() && clock.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    tick();
    return longest;
}

// Paints delivered to a widget.
class Paints : public QObject
{
public:
    explicit Paints(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

int run()
{
    MainWindowHarness harness;
    if (!harness.start())
        return notMeasured("bench_group_invites", "the window did not sign in");
    auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
    harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
    if (!view || !harness.waitForMembers(5))
        return notMeasured("bench_group_invites", "the company did not load");
    view->openConversation(DemoSeed::geralId());
    if (!harness.waitForHistory() || !harness.waitAtRest())
        return notMeasured("bench_group_invites", "the conversation did not open");
    GroupInviteBanners *banners = view->channelArea()->inviteBanners();
    const int before = banners->bannerCount();

    // The baseline: a full repaint of the window, then a quiet spell as long as the invites took.
    const Wait repaintWait = longestWait([&harness, painted = false]() mutable {
        if (!painted) {
            harness.window().update();
            painted = true;
            return false;
        }
        return true;
    });

    QStringList frames;
    for (int i = 0; i < kInvites; ++i) {
        const QString id = QStringLiteral("grp-bench-%1").arg(i);
        frames << testing::frame(QStringLiteral("group_invite"),
                                 QJsonObject {{"channel_id", id},
                                              {"channel_name", QStringLiteral("Turma %1").arg(i)},
                                              {"inviter_name", QStringLiteral("Pessoa %1").arg(i)}},
                                 id, QStringLiteral("carla@vesk.local"));
    }
    const double residentBefore = residentMb();
    QElapsedTimer took;
    took.start();
    for (const QString &frame : std::as_const(frames))
        harness.service.chat().sendToAll(frame);
    Paints paints(banners->viewport());
    const Wait wait = longestWait([&] {
        return banners->bannerCount() == before + kInvites
            && harness.state().pendingGroupInvites.size() == before + kInvites && paints.count > 0;
    });
    const qint64 spell = took.elapsed();
    QApplication::processEvents();
    const double residentAfter = residentMb();

    if (harness.state().pendingGroupInvites.size() != before + kInvites)
        return notMeasured("bench_group_invites", "the invites did not all reach the state");
    if (banners->bannerCount() != before + kInvites || paints.count == 0)
        return notMeasured("bench_group_invites", "the banners were not all made and painted");
    int previous = -1;
    for (const QJsonObject &invite : harness.state().pendingGroupInvites) {
        const QWidget *banner = banners->bannerFor(invite.value(QLatin1String("channel_id")).toString());
        if (!banner || banner->y() <= previous)
            return notMeasured("bench_group_invites", "the banners are not in the invites' order");
        previous = banner->y();
    }
    QElapsedTimer quiet;
    quiet.start();
    const Wait quietWait = longestWait([&quiet, spell] { return quiet.elapsed() >= spell; });

    const double growth = residentAfter - residentBefore;
    const int conversation = view->channelArea()->height() - banners->height();
    std::printf("bench_group_invites: %d invites shown in %lld ms\n", kInvites, qint64(spell));
    std::printf("  longest wait of the window's thread: %.1f ms of its CPU (goal <= %.0f ms)%s, %.1f ms of "
                "wall-clock time\n",
                wait.cpu, kGoalWaitMs, verdict(wait.cpu <= kGoalWaitMs), wait.wall);
    std::printf(
        "  baseline: a full repaint %.1f ms of CPU (%.1f ms wall), a quiet spell as long %.1f ms of CPU "
        "(%.1f ms wall)\n",
        repaintWait.cpu, repaintWait.wall, quietWait.cpu, quietWait.wall);
    std::printf("  resident memory: %.1f MB -> %.1f MB, %+.1f MB (goal <= %.0f MB)%s\n", residentBefore,
                residentAfter, growth, kGoalGrowthMb, verdict(growth <= kGoalGrowthMb));
    std::printf("  the conversation keeps %d of the window's %d px\n", conversation,
                harness.window().height());
    return benchStatus();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return run();
}
