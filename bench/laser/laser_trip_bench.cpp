// A laser stroke's trip between two clients: finished in Ana's call-control window until it is in
// Bruno's, through both main windows and the chat fake, during a direct call. p95 of 200 strokes.
// Goal: p95 < 16.7 ms (one frame).

#include "../bench_percentile.h"
#include "../bench_verdict.h"
#include "app_entry.h"
#include "fakes/demo_service.h"
#include "fakes/fake_engine_environment.h"
#include "features/call/domain/laser_stroke.h"
#include "features/chat/presentation/cubit/call_control_window_driver.h"
#include "features/chat/presentation/windows/call_control_window_app.h"
#include "features/chat/presentation/windows/call_control_window_manager.h"
#include "features/chat/presentation/windows/call_control_window_model.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "support/call_windows/call_window_rig.h"
#include "support/demo_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace vesk;

namespace {

constexpr int kStrokes = 200;

int windowEntry(Engine *engine, int, const char *const *)
{
    return runAppEntry(*engine);
}

// Returns null until Ana's or Bruno's call-control window has an id, so the waits below can poll
// it until both windows exist.
CallControlWindowModel *modelOf(const ChatCubit &chat)
{
    const auto id = chat.callControlWindowDriver()->callControlWindow().windowId();
    return id ? testing::callControlModelOf(*id) : nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so every window opens without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fakes::DemoService service;
    if (!service.listen({}))
        return notMeasured("bench_laser_trip", "the demo service could not listen");
    Engine anaWindow(1, QString());
    Engine brunoWindow(2, QString());
    // Both engines are registered with the one plugin instance, so call-control windows are
    // created for both clients, each run through windowEntry.
    MultiWindowPlugin::registerWith(PluginRegistrar(anaWindow, QStringLiteral("MultiWindowPlugin")));
    MultiWindowPlugin::registerWith(PluginRegistrar(brunoWindow, QStringLiteral("MultiWindowPlugin")));
    MultiWindowPlugin::instance().setAppEntry(&windowEntry, {});

    // Both clients share one fake engine environment.
    const QStringList engine = fakes::fakeEngineEnvironment({}, 0, true);
    testing::DemoClient ana(service.chat().baseUrl(), service.account().baseUrl(),
                            testing::mainWindowOptions(1), engine);
    testing::DemoClient bruno(service.chat().baseUrl(), service.account().baseUrl(),
                              testing::mainWindowOptions(2), engine);
    if (!ana.signIn(QStringLiteral("ana@vesk.local")) || !bruno.signIn(QStringLiteral("bruno@vesk.local")))
        return notMeasured("bench_laser_trip", "sign-in failed");
    // Ana calls Bruno by his signed-in user id, which also stands in as his email.
    WorkspaceMemberEntity peer;
    peer.id = *bruno.client.userId();
    peer.email = peer.id;
    peer.name = QStringLiteral("Bruno");
    peer.isOnline = true;
    // If the call cannot be placed, the || skips the wait and the bench stops at once.
    if (!ana.cubit.initiateDirectCall(peer)
        || !QTest::qWaitFor([&] { return bruno.state().incomingCallPeerId.has_value(); }, 5000))
        return notMeasured("bench_laser_trip", "the call did not ring");
    bruno.cubit.acceptDirectCall();
    // Waiting for both models here is what makes the dereferences of modelOf below non-null.
    if (!QTest::qWaitFor(
            [&] { return ana.state().activeDirectCallPeerId && modelOf(ana.cubit) && modelOf(bruno.cubit); },
            5000))
        return notMeasured("bench_laser_trip", "the call-control windows did not open");
    CallControlWindowModel &from = *modelOf(ana.cubit);
    CallControlWindowModel &to = *modelOf(bruno.cubit);

    QList<double> tripMs;
    for (int i = 0; i < kStrokes; ++i) {
        LaserStroke stroke;
        stroke.id = QStringLiteral("trip_%1").arg(i);
        stroke.userName = QStringLiteral("Ana");
        for (int p = 0; p < 60; ++p)
            stroke.points.append({p / 59.0, 0.5});
        // Arrival is detected by Bruno's stroke count growing; each stroke gets a distinct id,
        // trip_0 to trip_199, so every one should add an entry.
        const qsizetype before = to.strokes().size();
        QElapsedTimer timer;
        // The timer starts before finishStroke, so each sample covers sending, both main windows
        // and the chat fake.
        timer.start();
        from.finishStroke(stroke);
        // Each pass blocks for events for at most 5 ms and then re-checks; a stroke gets up to
        // 2000 ms before the bench stops with NOT MEASURED.
        while (to.strokes().size() == before && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (to.strokes().size() == before)
            return notMeasured("bench_laser_trip", "a stroke never arrived");
        // The time is taken when the loop sees the new stroke, read in nanoseconds for
        // sub-millisecond resolution.
        tripMs.append(timer.nsecsElapsed() / 1e6);
    }
    // With 200 samples, p95 is set by the slowest ten or so trips.
    const double p95 = percentile(tripMs, 0.95);
    std::printf("laser stroke, call-control window to the peer's, via both main windows: median %.2f ms,"
                " p95 %.2f ms (goal < 16.7 ms)%s\n",
                percentile(tripMs, 0.5), p95, verdict(p95 < 16.7));
    bruno.cubit.endDirectCall();
    return benchStatus();
}
