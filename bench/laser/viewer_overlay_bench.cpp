// A laser stroke's trip from the viewer to the presenter: Ana shares her screen with Bruno, Bruno
// draws a stroke in his remote-screen viewer, and the time until Ana's presenter overlay has painted
// it is measured, through both main windows, both call-control drivers and the chat fake, in turns with
// the same trip from a stroke drawn on the call-control window's preview of the share. p95 of 200
// strokes each. Goal: the viewer's p95 at most 1.5 times the preview's.

#include "../bench_percentile.h"
#include "../bench_verdict.h"
#include "app_entry.h"
#include "fakes/demo_service.h"
#include "fakes/fake_engine_environment.h"
#include "features/call/presentation/widgets/laser_canvas_overlay.h"
#include "features/chat/presentation/cubit/call_control_window_driver.h"
#include "features/chat/presentation/windows/call_control_bar.h"
#include "features/chat/presentation/windows/call_control_bar_content.h"
#include "features/chat/presentation/windows/call_control_preview_area.h"
#include "features/chat/presentation/windows/call_control_window_app.h"
#include "features/chat/presentation/windows/call_control_window_manager.h"
#include "features/chat/presentation/windows/frame_stream_view.h"
#include "features/chat/presentation/windows/presenter_overlay_window_app.h"
#include "features/chat/presentation/windows/presenter_overlay_window_manager.h"
#include "features/chat/presentation/windows/remote_screen_window_app.h"
#include "features/chat/presentation/windows/remote_screen_window_manager.h"
#include "features/chat/presentation/windows/screen_preview.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "sub_window_sizing.h"
#include "support/call_windows/call_window_rig.h"
#include "support/demo_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <optional>

using namespace vesk;

namespace {

constexpr int kStrokes = 200;
// The viewer's p95 against the preview's.
constexpr double kGoal = 1.5;

int windowEntry(Engine *engine, int, const char *const *)
{
    return runAppEntry(*engine);
}

template<typename App> App *appOf(std::optional<qint64> id)
{
    Engine *engine = id ? MultiWindowPlugin::instance().engine(*id) : nullptr;
    return engine ? engine->findChild<App *>() : nullptr;
}

CallControlWindowApp *callWindowOf(testing::DemoClient &client)
{
    return appOf<CallControlWindowApp>(
        client.cubit.callControlWindowDriver()->callControlWindow().windowId());
}

bool wait(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, 5000);
}

QString newest(const PresenterOverlayWindowApp &overlay)
{
    return overlay.strokes().isEmpty() ? QString() : overlay.strokes().last().id;
}

// Notes when the overlay's canvas has finished a paint that shows a stroke newer than `before`. The
// time is taken as that paint ends, not when the bench's loop next looks, which can be many events
// later.
struct PaintWatch : QObject
{
    explicit PaintWatch(const PresenterOverlayWindowApp &overlay)
        : overlay(overlay)
    { }
    void arm(const QString &newestBefore)
    {
        before = newestBefore;
        paintedMs.reset();
        timer.start();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || inPaint || paintedMs || !timer.isValid())
            return false;
        const QString shown = newest(overlay);
        if (shown.isEmpty() || shown == before)
            return false;
        // Paint here, then take the time.
        inPaint = true;
        QCoreApplication::sendEvent(watched, event);
        inPaint = false;
        paintedMs = timer.nsecsElapsed() / 1e6;
        return true;
    }
    const PresenterOverlayWindowApp &overlay;
    QString before;
    QElapsedTimer timer;
    std::optional<double> paintedMs;
    bool inPaint = false;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fakes::DemoService service;
    if (!service.listen({}))
        return notMeasured("bench_viewer_overlay", "the demo service could not listen");
    Engine anaWindow(1, QString());
    Engine brunoWindow(2, QString());
    MultiWindowPlugin::registerWith(PluginRegistrar(anaWindow, QStringLiteral("MultiWindowPlugin")));
    MultiWindowPlugin::registerWith(PluginRegistrar(brunoWindow, QStringLiteral("MultiWindowPlugin")));
    MultiWindowPlugin::instance().setAppEntry(&windowEntry, {});
    // Secondary windows sized and set up as the program's host does.
    MultiWindowPlugin::instance().setWindowCreatedCallback(
        [](Engine &created) { host::SubWindowSizing::instance().onSubWindowCreated(created); });

    const QStringList engine = fakes::fakeEngineEnvironment({}, 0, true);
    testing::DemoClient ana(service.chat().baseUrl(), service.account().baseUrl(),
                            testing::mainWindowOptions(1), engine);
    testing::DemoClient bruno(service.chat().baseUrl(), service.account().baseUrl(),
                              testing::mainWindowOptions(2), engine);
    if (!ana.signIn(QStringLiteral("ana@vesk.local")) || !bruno.signIn(QStringLiteral("bruno@vesk.local")))
        return notMeasured("bench_viewer_overlay", "sign-in failed");
    WorkspaceMemberEntity peer;
    peer.id = *bruno.client.userId();
    peer.email = peer.id;
    peer.name = QStringLiteral("Bruno");
    peer.isOnline = true;
    if (!ana.cubit.initiateDirectCall(peer)
        || !wait([&] { return bruno.state().incomingCallPeerId.has_value(); }))
        return notMeasured("bench_viewer_overlay", "the call did not ring");
    bruno.cubit.acceptDirectCall();
    if (!wait([&] { return ana.state().activeDirectCallPeerId && callWindowOf(ana) && callWindowOf(bruno); }))
        return notMeasured("bench_viewer_overlay", "the call-control windows did not open");

    // Ana shares her first display, chosen in the bar's menu.
    QTest::mouseClick(callWindowOf(ana)->content().bar()->shareButton(), Qt::LeftButton);
    if (!wait([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }))
        return notMeasured("bench_viewer_overlay", "the share menu did not open");
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    PresenterOverlayWindowManager &overlays = ana.cubit.callControlWindowDriver()->presenterOverlay();
    if (!wait([&] { return appOf<PresenterOverlayWindowApp>(overlays.windowId()) != nullptr; }))
        return notMeasured("bench_viewer_overlay", "the presenter overlay did not open");
    PresenterOverlayWindowApp *overlay = appOf<PresenterOverlayWindowApp>(overlays.windowId());

    // Ana's share reaches Bruno's engine over the engines' own link; he opens it larger.
    ScreenPreview *preview = callWindowOf(bruno)->content().preview()->screenPreview();
    if (!wait([&] { return preview->frames()->hasFrame(); }))
        return notMeasured("bench_viewer_overlay", "no frame reached the preview");
    QTest::mouseClick(preview->expandButton(), Qt::LeftButton);
    RemoteScreenWindowManager &viewers = bruno.call.remoteScreenWindowManager();
    if (!wait([&] {
            auto *viewer = appOf<RemoteScreenWindowApp>(viewers.windowId());
            return viewer && viewer->frames()->hasFrame();
        }))
        return notMeasured("bench_viewer_overlay", "the viewer showed no frame");
    LaserCanvasOverlay *viewerCanvas = appOf<RemoteScreenWindowApp>(viewers.windowId())->canvas();

    LaserCanvasOverlay *previewCanvas = preview->canvas();

    PaintWatch painted(*overlay);
    overlay->canvas()->installEventFilter(&painted);
    // One stroke drawn across `canvas`, timed until the overlay has painted it.
    const auto trip = [&](LaserCanvasOverlay *canvas, int i) -> std::optional<double> {
        const QRectF image = canvas->imageRect();
        const double y = image.top() + image.height() * (0.1 + 0.8 * (i % 40) / 40.0);
        const QPoint from(int(image.left() + 0.2 * image.width()), int(y));
        const QPoint to(int(image.left() + 0.8 * image.width()), int(y));
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, (from + to) / 2);
        QTest::mouseMove(canvas, to);
        painted.arm(newest(*overlay));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        QElapsedTimer waited;
        waited.start();
        while (!painted.paintedMs && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        return painted.paintedMs;
    };
    // The viewer's strokes in turns with strokes drawn on the call-control window's preview of the same
    // share: the same frames arrive and the same windows relay both, so a busy or slower machine weighs on
    // both alike.
    QList<double> viewerMs;
    QList<double> previewMs;
    for (int i = 0; i < kStrokes; ++i) {
        const std::optional<double> viewerTrip = trip(viewerCanvas, i);
        const std::optional<double> previewTrip = trip(previewCanvas, i);
        if (!viewerTrip || !previewTrip)
            return notMeasured("bench_viewer_overlay", "a stroke never reached the overlay's screen");
        viewerMs.append(*viewerTrip);
        previewMs.append(*previewTrip);
    }
    const double viewerP95 = percentile(viewerMs, 0.95);
    const double previewP95 = percentile(previewMs, 0.95);
    const double ratio = viewerP95 / previewP95;
    std::printf(
        "laser stroke, viewer to the presenter's overlay painted, via both main windows: median %.2f ms,"
        " p95 %.2f ms\n",
        percentile(viewerMs, 0.5), viewerP95);
    std::printf("the same from the call-control window's preview, in turns:                  median %.2f ms,"
                " p95 %.2f ms\n",
                percentile(previewMs, 0.5), previewP95);
    std::printf("ratio of the p95s: %.2f (goal <= %.1f)%s\n", ratio, kGoal, verdict(ratio <= kGoal));
    ana.cubit.endDirectCall();
    return benchStatus();
}
