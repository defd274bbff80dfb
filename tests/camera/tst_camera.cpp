// Guards the camera path: the plug-in's channels, the client's readings of its answers, the
// controller's fallbacks, and the local preview's frames reaching the engine's port as exactly
// 1280 × 720 packed pixels.

#include "fakes/fake_frame_server.h"
#include "fakes/task_wait.h"
#include "plugins/windows_media_camera/synthetic_camera_backend.h"
#include "plugins/windows_media_camera/windows_media_camera_plugin.h"
#include "runtime/engine.h"
#include "runtime/method_channel.h"
#include "runtime/texture_registry.h"
#include "support/screen_artifacts.h"
#include "tulvane/tulvane_theme.h"
#include "windows_media_camera/camera_frame_packer.h"
#include "windows_media_camera/camera_preview_view.h"
#include "windows_media_camera/local_camera_preview.h"
#include "windows_media_camera/windows_camera_controller.h"
#include "windows_media_camera/windows_media_camera.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace vesk;

namespace {

// Runs the task to completion through fakes::waitTask and unwraps its value. A task that never
// finishes stops the whole test run with qFatal instead of failing one test, so no later check
// reads an empty result.
template<typename T> T await(QCoro::Task<T> task)
{
    auto result = fakes::waitTask(std::move(task));
    if (!result)
        qFatal("a camera call never finished");
    return *result;
}

// Same as await, for tasks with no value: only completion is checked.
void awaitVoid(QCoro::Task<void> task)
{
    if (!fakes::waitVoidTask(std::move(task)))
        qFatal("a camera call never finished");
}

// Engine id 42 with the real camera plug-in registered under "camera". Its backend comes from
// whatever factory is set at that moment, which is the synthetic one from initTestCase unless a
// test has replaced it.
std::unique_ptr<Engine> cameraEngine()
{
    auto engine = std::make_unique<Engine>(42, QString());
    plugins::WindowsMediaCameraPlugin::registerWith(PluginRegistrar(*engine, QStringLiteral("camera")));
    return engine;
}

// An engine whose camera channel answers every call with null, as a plug-in without cameras might.
std::unique_ptr<Engine> nullAnsweringEngine(std::unique_ptr<MethodChannel> &channel)
{
    // Id 43 and no plug-in registered, so the only handler on the camera method channel is the one
    // installed below.
    auto engine = std::make_unique<Engine>(43, QString());
    // The channel is handed back through the caller's pointer, so it keeps answering for as long
    // as the caller holds it.
    channel
        = std::make_unique<MethodChannel>(WindowsMediaCamera::kMethodChannel, engine->platformMessenger());
    // MethodResult::success() with no argument is the null answer, given to every method whatever
    // was called.
    channel->setMethodCallHandler(
        [](const MethodCall &, MethodChannel::ResultCallback reply) { reply(MethodResult::success()); });
    return engine;
}

// Builds a frame whose buffer is stride × height bytes unless size is given. Only the first width
// × 4 bytes of each row are filled, with (row + x) & 0x7F, so padding stays zero. For frameOf(640,
// 480, 2560, 2560 * 479), rows 0 to 478 are filled; row 479 would end at byte 1,228,800 and is
// skipped.
PlatformCameraFrame frameOf(int width, int height, int stride, qsizetype size = -1)
{
    QByteArray bytes(size < 0 ? qsizetype(stride) * height : size, '\0');
    // The row bound and the buffer-size bound are checked together, so a buffer shorter than
    // stride × height is never written past its end.
    for (int row = 0; row < height && qsizetype(row) * stride + width * 4 <= bytes.size(); ++row) {
        for (int x = 0; x < width * 4; ++x)
            bytes[qsizetype(row) * stride + x] = char((row + x) & 0x7F);
    }
    return {width, height, stride, bytes};
}

} // namespace

class TestCamera : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this once before every test function. The default synthetic backend set here is
    // what cameraEngine picks up, and the placeholder test puts it back after changing it.
    void initTestCase()
    {
        tulvane::TulvaneTheme::install();
        plugins::WindowsMediaCameraPlugin::setBackendFactory(
            [] { return std::make_unique<plugins::SyntheticCameraBackend>(); });
    }
    void readsFrameEvents_data();
    void readsFrameEvents();
    void packsFramesForTheEngine_data();
    void packsFramesForTheEngine();
    void listsDevicesThroughThePlugin();
    void noCameraShowsThePlaceholderAndWhy_data();
    void noCameraShowsThePlaceholderAndWhy();
    void controllerFallbacks();
    void picturesAndRecordings();
    void previewRemovedWhileOpeningReleasesTheCamera();
    void paddedFramesReachTheEngineAsExactly720p();
};

// Each row feeds fromEvent an event with a fallback size of 1280 × 720; width, bytesPerRow and
// bytes are compared only when delivered is true.
void TestCamera::readsFrameEvents_data()
{
    QTest::addColumn<QVariant>("event");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bytesPerRow");
    QTest::addColumn<QByteArray>("bytes");

    // A 1 × 1 frame: the integer list becomes four bytes, and bytesPerRow comes out as width × 4 =
    // 4.
    QTest::newRow("list of integers as bytes") << QVariant(
        QVariantMap {{"width", qint64(1)}, {"height", qint64(1)}, {"bytes", QVariantList {1, 2, 3, 255}}})
                                               << true << 1 << 4 << QByteArray("\x01\x02\x03\xFF", 4);
    // With no width in the map the fallback 1280 is used, so bytesPerRow is 1280 × 4 = 5120.
    QTest::newRow("no width: the initialised size") << QVariant(QVariantMap {{"bytes", QByteArray("abcd")}})
                                                    << true << 1280 << 5120 << QByteArray("abcd");
    // Events that are not maps, or whose bytes are text, give no frame.
    QTest::newRow("not a map") << QVariant(QStringLiteral("frame")) << false << 0 << 0 << QByteArray();
    QTest::newRow("bytes as text") << QVariant(QVariantMap {{"bytes", QStringLiteral("abcd")}}) << false << 0
                                   << 0 << QByteArray();
}

void TestCamera::readsFrameEvents()
{
    QFETCH(QVariant, event);
    QFETCH(bool, delivered);
    // 1280 and 720 are the size the reader falls back to when the event leaves width out.
    const auto frame = WindowsMediaCameraFrame::fromEvent(event, 1280, 720);
    QCOMPARE(frame.has_value(), delivered);
    if (!frame)
        return;
    QTEST(frame->width, "width");
    QTEST(frame->bytesPerRow, "bytesPerRow");
    QTEST(frame->bytes, "bytes");
}

// The engine port takes only 1280 × 720 at 4 bytes per pixel; frames that cannot fill it must give
// no payload.
void TestCamera::packsFramesForTheEngine_data()
{
    QTest::addColumn<PlatformCameraFrame>("frame");
    QTest::addColumn<bool>("pushed");

    QTest::newRow("packed 720p") << frameOf(1280, 720, 5120) << true;
    // A row stride of 5184 is 5120 plus 64 bytes of padding, which must be dropped when rows are
    // copied.
    QTest::newRow("padded 720p") << frameOf(1280, 720, 5184) << true;
    // 2624 is 640 × 4 = 2560 plus 64 bytes of padding; this frame has to be scaled into the 720p
    // payload.
    QTest::newRow("padded 480p, scaled") << frameOf(640, 480, 2624) << true;
    // One row short: 2560 × 479 bytes hold only 479 of the 480 rows.
    QTest::newRow("buffer too short") << frameOf(640, 480, 2560, 2560 * 479) << false;
    // 2000 bytes per row cannot hold 640 pixels at 4 bytes each, which needs 2560.
    QTest::newRow("stride below width × 4") << frameOf(640, 480, 2000) << false;
    QTest::newRow("no size") << frameOf(0, 0, 0) << false;
}

void TestCamera::packsFramesForTheEngine()
{
    QFETCH(PlatformCameraFrame, frame);
    QFETCH(bool, pushed);
    const auto payload = CameraFramePacker::forEngine(frame);
    QCOMPARE(payload.has_value(), pushed);
    if (!payload)
        return;
    // Every accepted frame, whatever its size, comes out as 3,686,400 bytes.
    QCOMPARE(payload->size(), qsizetype(1280 * 720 * 4));
    // Only the last row is compared. In the payload it starts at 719 × 5120 = 3,681,280; in the
    // padded source it starts at 719 × 5184 = 3,727,296, so a copy that kept the padding would
    // differ here.
    if (frame.width == 1280) {
        // Rows are copied as they are; a packed frame is the very same bytes.
        QCOMPARE(payload->mid(719 * 5120, 5120), frame.bytes.mid(qsizetype(719) * frame.bytesPerRow, 5120));
        // For the packed stride the payload shares the source's implicitly shared buffer, so no
        // copy of the frame is made.
        if (frame.bytesPerRow == 5120)
            QVERIFY(payload->isSharedWith(frame.bytes));
    } else {
        // 4:3 in 16:9: black bars of 160 px left and right.
        const QImage image(reinterpret_cast<const uchar *>(payload->constData()), 1280, 720,
                           QImage::Format_RGB32);
        // Pixels at x 10 and x 1270 lie inside the 160 px bars, while the centre at x 640 must
        // hold picture data rather than bar.
        QCOMPARE(image.pixel(10, 360), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(1270, 360), qRgb(0, 0, 0));
        QVERIFY(image.pixel(640, 360) != qRgb(0, 0, 0));
    }
}

void TestCamera::listsDevicesThroughThePlugin()
{
    // With the default synthetic backend the plug-in lists exactly one device.
    const auto engine = cameraEngine();
    const auto devices = await(WindowsMediaCamera::listDevices(*engine));
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().id, plugins::SyntheticCameraBackend::kDeviceId);
    WindowsCameraController controller(*engine);
    // Asking the controller for audio devices gives none, while the video list carries the
    // synthetic camera's name.
    QCOMPARE(await(controller.listDevices(PlatformCameraDeviceType::audio)).size(), 0);
    QCOMPARE(await(controller.listDevices(PlatformCameraDeviceType::video)).first().name,
             QStringLiteral("Câmera sintética"));
}

void TestCamera::noCameraShowsThePlaceholderAndWhy_data()
{
    using Access = plugins::SyntheticCameraBackend::Access;
    // Each row sets how the engine answers, how the listed camera can be opened, the preview size,
    // the reason the placeholder must show and the screenshot name.
    QTest::addColumn<bool>("nullAnswers");
    QTest::addColumn<Access>("access");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("screenshot");
    const QString none = QStringLiteral("Nenhuma câmera encontrada");
    // The 240 × 135 preview is 16:9; with null answers the list of devices is empty.
    QTest::newRow("plug-in answers null") << true << Access::free << QSize(240, 135) << none
                                          << QStringLiteral("local_camera_preview_placeholder");
    // The same empty list, drawn at the small 130 × 98 bubble size.
    QTest::newRow("no camera attached, overlay bubble")
        << false << Access::free << QSize(130, 98) << none
        << QStringLiteral("local_camera_preview_placeholder_bubble");
    // Access::busy lists one camera that cannot be opened, so the reason differs from the empty
    // case.
    QTest::newRow("listed camera held by another program")
        << false << Access::busy << QSize(240, 135) << QStringLiteral("Não foi possível abrir a câmera")
        << QStringLiteral("local_camera_preview_busy");
}

void TestCamera::noCameraShowsThePlaceholderAndWhy()
{
    using Access = plugins::SyntheticCameraBackend::Access;
    QFETCH(bool, nullAnswers);
    QFETCH(Access, access);
    QFETCH(QSize, size);
    QFETCH(QString, reason);
    QFETCH(QString, screenshot);
    // A busy camera is listed; otherwise there is none.
    const int cameras = access == Access::busy ? 1 : 0;
    // The factory is global to the plug-in, so it is replaced before cameraEngine registers the
    // plug-in for this row.
    plugins::WindowsMediaCameraPlugin::setBackendFactory(
        [cameras, access] { return std::make_unique<plugins::SyntheticCameraBackend>(cameras, access); });
    // The guard restores the default factory even when a failed QCOMPARE or QVERIFY returns from
    // this test early, so later tests still get one synthetic camera.
    const auto restore = qScopeGuard([] {
        plugins::WindowsMediaCameraPlugin::setBackendFactory(
            [] { return std::make_unique<plugins::SyntheticCameraBackend>(); });
    });
    // Declared before the engine so nullAnsweringEngine can fill it; it stays empty for the
    // plug-in rows.
    std::unique_ptr<MethodChannel> channel;
    const auto engine = nullAnswers ? nullAnsweringEngine(channel) : cameraEngine();
    // With null answers the list is empty, matching cameras = 0.
    QCOMPARE(await(WindowsMediaCamera::listDevices(*engine)).size(), cameras);
    fakes::FakeFrameServer port;
    QVERIFY(port.listen());
    LocalCameraPreview preview(*engine, port.port(), size);
    // No reason is set before the preview is shown and has tried to open a camera.
    QVERIFY(preview.placeholderReason().isEmpty());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // QTRY_COMPARE polls while events run, because the reason arrives only after asynchronous
    // camera calls.
    QTRY_COMPARE(preview.placeholderReason(), reason);
    // The preview counts as ready even when it ends on the placeholder.
    QVERIFY(preview.isReady());
    QCOMPARE(preview.cameraId().has_value(), cameras > 0);
    // The push socket stays connected and idle.
    QTRY_COMPARE(port.clientCount(), 1);
    QCOMPARE(preview.pushedFrames(), 0);
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(&preview, screenshot).isEmpty());
}

void TestCamera::controllerFallbacks()
{
    const auto engine = cameraEngine();
    WindowsCameraController controller(*engine);
    // A controller with no preview built has not initialised a camera, so the image stream is
    // refused with an error instead of started.
    const Outcome<Done> stream = await(controller.startImageStream([](const PlatformCameraFrame &) {}));
    QVERIFY(!stream.ok());
    QCOMPARE(stream.error(), QStringLiteral("Câmera não inicializada no Windows"));
    // Without a camera the recording is refused, and the stop reports the path that was asked for.
    QCOMPARE(await(controller.startRecording(false)), false);
    const auto asked = controller.lastRecordingPath();
    QVERIFY(asked && asked->contains(QStringLiteral("/zorp_video_"))
            && asked->endsWith(QStringLiteral(".mp4")));
    // stopRecording hands back the same path lastRecordingPath reported, although no file was
    // recorded.
    QCOMPARE(await(controller.stopRecording()), asked);
    // No camera means no picture: takePicture gives the empty optional.
    QCOMPARE(await(controller.takePicture()), std::optional<QByteArray>());
}

void TestCamera::picturesAndRecordings()
{
    const auto engine = cameraEngine();
    WindowsCameraController controller(*engine);
    // The callback given to buildPreview sets this once the camera has opened; QTRY_VERIFY below
    // waits for it.
    bool opened = false;
    // The view is owned here, so it is destroyed at the end of the test, after dispose.
    std::unique_ptr<CameraPreviewView> view(
        controller.buildPreview([&opened] { opened = true; }, std::nullopt));
    QTRY_VERIFY(opened);
    QVERIFY(controller.hasCamera());
    QTRY_VERIFY(view->hasPicture());

    const auto picture = await(controller.takePicture());
    // The picture must start with the two bytes checked here.
    QVERIFY(picture && picture->startsWith("\xFF\xD8"));
    QVERIFY(await(controller.startRecording(true)));
    const auto recorded = await(controller.stopRecording());
    QCOMPARE(recorded, controller.lastRecordingPath());
    // The recording must be a real, non-empty file; it is removed afterwards so test runs leave no
    // files behind.
    QVERIFY(QFileInfo(*recorded).size() > 0);
    QFile::remove(*recorded);

    // After dispose the controller holds no camera and takes no picture.
    awaitVoid(controller.dispose());
    QVERIFY(!controller.hasCamera());
    QCOMPARE(await(controller.takePicture()), std::optional<QByteArray>());
}

void TestCamera::previewRemovedWhileOpeningReleasesTheCamera()
{
    const auto engine = cameraEngine();
    WindowsCameraController controller(*engine);
    // Counts texture unregistrations on the engine's registry; exactly one is expected once the
    // deleted preview's texture is released.
    QSignalSpy released(&engine->textures(), &TextureRegistry::textureUnregistered);
    bool opened = false;
    // The preview is deleted at once, before its camera has finished opening.
    delete controller.buildPreview([&opened] { opened = true; }, std::nullopt);
    QTRY_COMPARE(released.size(), 1);
    // The open callback never fires for the deleted preview, and the controller ends without a
    // camera.
    QVERIFY(!opened);
    QVERIFY(!controller.hasCamera());
}

void TestCamera::paddedFramesReachTheEngineAsExactly720p()
{
    const auto engine = cameraEngine();
    fakes::FakeFrameServer port;
    QVERIFY(port.listen());
    // A 320 × 180 window; the frames pushed to the port must still be 1280 × 720.
    LocalCameraPreview preview(*engine, port.port(), QSize(320, 180));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTRY_VERIFY(preview.isReady());
    // With the default backend the preview picks the synthetic device id.
    QCOMPARE(preview.cameraId(), std::optional<QString>(plugins::SyntheticCameraBackend::kDeviceId));
    // Two frames rather than one show that the stream keeps running; up to 10 s are allowed.
    QTRY_VERIFY_WITH_TIMEOUT(port.receivedFrames() >= 2, 10000);
    QVERIFY(!preview.isStreamUnavailable());
    // The last frame at the port is 1280 × 720 × 4 = 3,686,400 bytes, the size the packer
    // produces.
    QCOMPARE(port.lastReceivedFrame().size(), qsizetype(1280 * 720 * 4));
    // qWait(0) runs pending events so the latest frame is painted before the screenshot.
    QTest::qWait(0);
    QVERIFY(
        !testsupport::ScreenArtifacts::saveScreenshot(&preview, QStringLiteral("local_camera_preview_live"))
             .isEmpty());
}

QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
