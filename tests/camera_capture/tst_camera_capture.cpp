// Guards the camera facade and the capture dialog: what the user confirmed comes back as it was
// taken, a closed dialog gives nothing, a video is held only as a real file, and the dialog never
// leaves the camera open.
#include "core/platform/desktop_camera_service.h"
#include "core/platform/platform_camera_service.h"
#include "fakes/encoded_picture.h"
#include "fakes/task_wait.h"
#include "features/chat/presentation/widgets/camera/camera_capture_modal.h"
#include "features/chat/presentation/widgets/camera/camera_capture_stage.h"
#include "features/chat/presentation/widgets/camera/camera_mode_tabs.h"
#include "plugins/windows_media_camera/synthetic_camera_backend.h"
#include "plugins/windows_media_camera/windows_media_camera_plugin.h"
#include "runtime/engine.h"
#include "runtime/method_channel.h"
#include "runtime/multi_window.h"
#include "support/screen_artifacts.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_theme.h"
#include "windows_media_camera/camera_preview_view.h"
#include "windows_media_camera/windows_media_camera.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vesk;
using vesk::fakes::waitTask;

namespace {

using Answer = Outcome<std::optional<PlatformCameraResult>>;

// The dialog as a script: records the mode it was opened in and answers what
// the "user" did there.
struct ScriptedDialog
{
    // One entry per opener call, holding its video flag; tests compare the whole list to check
    // that the dialog opened exactly once.
    QList<bool> openedInVideo;
    // Defaults to success with no result, which is what a closed dialog gives.
    Answer answer = Answer::success(std::nullopt);

    // The returned opener captures this, so the ScriptedDialog must outlive the service that calls
    // it.
    DesktopCameraService::Opener opener()
    {
        // Each call records the mode and answers with the current answer through a coroutine,
        // since the opener must return a task.
        return [this](QWidget *, bool video) -> QCoro::Task<Answer> {
            openedInVideo.append(video);
            return answered(answer);
        };
    }

    // co_return makes this a coroutine that hands back the answer it was given by value.
    static QCoro::Task<Answer> answered(Answer answer) { co_return answer; }
};

// A window with its own engine and camera plug-in: the synthetic cameras, or a scripted channel
// that answers the camera calls as a test says.
class CameraWindow
{
public:
    // The replies the scripted channel gives. stopped defaults to a null QVariant, and picture to
    // an empty byte array.
    struct Script
    {
        // The default picture is empty, so only a test that sets it gets an image back.
        QVariant picture = QByteArray();
        QVariant started = true;
        QVariant stopped;
        // "initialize" is answered only when the test releases it: the camera is still opening.
        bool holdInitialize = false;
    };

    // Builds a window on the real plug-in with the given number of synthetic devices. The factory
    // captures this to remember the backend it makes, so backend() stays null until the plug-in
    // calls the factory. Engine ids come from nextId, so every window gets its own.
    explicit CameraWindow(int cameras = 1)
        : _engine(std::make_unique<Engine>(nextId(), QString()))
    {
        // The factory is global and is set before registration, so this window's plug-in uses it.
        // Each new window replaces the previous window's factory.
        plugins::WindowsMediaCameraPlugin::setBackendFactory([this, cameras] {
            auto backend = std::make_unique<plugins::SyntheticCameraBackend>(cameras);
            _backend = backend.get();
            return backend;
        });
        plugins::WindowsMediaCameraPlugin::registerWith(PluginRegistrar(*_engine, QStringLiteral("camera")));
        join();
    }

    // No plug-in here: a MethodChannel on the camera channel name answers every call through
    // answer(), and backend() stays null.
    explicit CameraWindow(Script script)
        : _engine(std::make_unique<Engine>(nextId(), QString()))
        , _script(script)
        , _channel(std::make_unique<MethodChannel>(WindowsMediaCamera::kMethodChannel,
                                                   _engine->platformMessenger()))
    {
        // _channel is declared after _engine, so it is destroyed before the engine whose messenger
        // it was built on.
        _channel->setMethodCallHandler(
            [this](const MethodCall &call, MethodChannel::ResultCallback reply) { answer(call, reply); });
        join();
    }

    // The window goes first, and an open dialog's answer is taken before the rig goes.
    ~CameraWindow()
    {
        // Resetting _host first destroys the hosted window together with the view it holds.
        _host.reset();
        if (_engine)
            delete _engine->view();
        // Waits, with qWaitFor's default timeout, for collect to store the open dialog's answer
        // while the members it writes still exist. If the answer never comes, only a warning is
        // given.
        if (!QTest::qWaitFor([this] { return _finished; }))
            qWarning("CameraWindow: the open dialog never answered");
    }

    // The engine's view moves into a window of its own, as the program's main window holds it: a dialog's
    // layer is then the window's child, beside the view rather than inside it.
    void host()
    {
        // The view is taken into a zero-margin layout so it fills the host window.
        _host = std::make_unique<QWidget>();
        (new QVBoxLayout(_host.get()))->setContentsMargins(0, 0, 0, 0);
        _host->layout()->addWidget(_engine->view());
        _host->resize(1000, 680);
        _host->show();
    }
    // The hosted window closes as the program's main window does: its engine first (the camera plug-in
    // answers what it held as it goes), then the window with what the engine left in it.
    void closeEngineFirst()
    {
        // The held initialize reply is dropped before the engine goes, so a later
        // releaseInitialize finds nothing to answer.
        _heldInitialize = {};
        _engine.reset();
        _host.reset();
    }

    // Until host() is called, the engine's view is the window itself.
    QWidget *window() const { return _host ? _host.get() : _engine->view(); }
    Engine &engine() const { return *_engine; }
    plugins::SyntheticCameraBackend *backend() const { return _backend; }
    const QStringList &calls() const { return _calls; }

    // Opens the dialog the way the facade does and keeps its answer.
    CameraCaptureModal *open(CameraCaptureMode mode, CameraCaptureOptions options = {})
    {
        // Clears the last answer and marks a dialog as pending; collect sets _finished again when
        // this dialog resolves.
        _answer.reset();
        _finished = false;
        // collect runs as a coroutine and stores the result when the dialog answers; the task it
        // returns is not kept.
        collect(CameraCaptureModal::show(window(), *_engine, mode, options));
        // The dialog sits in the top layer of the window's overlay; nullptr comes back when there
        // is no layer or no CameraCaptureModal in it.
        auto *layer = tulvane::TulvaneOverlay::of(window()).topLayer();
        return layer ? qobject_cast<CameraCaptureModal *>(layer->content()) : nullptr;
    }
    void releaseInitialize()
    {
        // std::exchange empties the held reply, so a second call, or a call with nothing held,
        // does nothing.
        if (auto reply = std::exchange(_heldInitialize, {}))
            reply(MethodResult::success(QVariantMap {{QStringLiteral("textureId"), qint64(77)}}));
    }
    bool finished() const { return _finished; }
    const std::optional<CameraCaptureResult> &answer() const { return _answer; }

private:
    // Starts at 901 and rises by one per window, so no two windows' engines share an id.
    static qint64 nextId()
    {
        static qint64 id = 900;
        return ++id;
    }

    void join()
    {
        // Every window registers the multi-window plug-in and is then shown at 1000 × 680.
        MultiWindowPlugin::registerWith(PluginRegistrar(*_engine, QStringLiteral("multi_window")));
        window()->resize(1000, 680);
        window()->show();
    }

    // The answer is stored before _finished is set, so a test that sees finished() can read
    // answer().
    QCoro::Task<void> collect(QCoro::Task<std::optional<CameraCaptureResult>> task)
    {
        _answer = co_await std::move(task);
        _finished = true;
    }

    void answer(const MethodCall &call, const MethodChannel::ResultCallback &reply)
    {
        // Every method name is recorded in order, so tests can wait for a given call to have been
        // made.
        _calls.append(call.method);
        // listDevices always lists a single camera with id cam. initialize answers texture id 77
        // at once, unless holdInitialize keeps the reply for releaseInitialize. The other camera
        // calls answer with the script's values, and any other method with null.
        if (call.method == QLatin1String("listDevices"))
            reply(MethodResult::success(
                QVariantList {QVariantMap {{QStringLiteral("id"), QStringLiteral("cam")},
                                           {QStringLiteral("name"), QStringLiteral("Roteiro")}}}));
        else if (call.method == QLatin1String("initialize") && _script.holdInitialize)
            _heldInitialize = reply;
        else if (call.method == QLatin1String("initialize"))
            reply(MethodResult::success(QVariantMap {{QStringLiteral("textureId"), qint64(77)}}));
        else if (call.method == QLatin1String("takePicture"))
            reply(MethodResult::success(_script.picture));
        else if (call.method == QLatin1String("startRecording"))
            reply(MethodResult::success(_script.started));
        else if (call.method == QLatin1String("stopRecording"))
            reply(MethodResult::success(_script.stopped));
        else
            reply(MethodResult::success());
    }

    std::unique_ptr<Engine> _engine;
    std::unique_ptr<QWidget> _host;
    Script _script;
    std::unique_ptr<MethodChannel> _channel;
    // Set only by the factory in the cameras constructor.
    plugins::SyntheticCameraBackend *_backend = nullptr;
    QStringList _calls;
    // Empty unless an initialize call is being held.
    MethodChannel::ResultCallback _heldInitialize;
    std::optional<CameraCaptureResult> _answer;
    // No dialog open waits for its answer.
    bool _finished = true;
};

// Runs the facade's capture and writes the answer and the completion flag through the caller's
// pointers, which must stay valid until done is set.
QCoro::Task<void> captureInto(QWidget *window, ZorpCameraModeEnum mode, std::optional<Answer> *answer,
                              bool *done)
{
    *answer = co_await PlatformCameraService::instance().capture(window, mode);
    *done = true;
}

// Looks up a descendant by object name; findChild searches recursively by default.
template<typename T> T *child(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// False when the widget is missing or is not visible relative to the dialog.
bool shown(QWidget *dialog, const char *name)
{
    QWidget *widget = child<QWidget>(dialog, name);
    return widget && widget->isVisibleTo(dialog);
}

// If the button is missing or hidden, QVERIFY2 returns from this helper only: the failure is
// recorded, but the calling test goes on.
void click(QWidget *dialog, const char *name)
{
    auto *button = child<QAbstractButton>(dialog, name);
    QVERIFY2(button && button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestCameraCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void facadeOpensTheDialog_data();
    void facadeOpensTheDialog();
    void facadeIsOneDesktopInstance();
    void facadeOpensTheRealDialogInTheWindowsEngine();

    // QtTest calls initTestCase before any test function, whatever order the slots are declared
    // in, so the theme is installed before the facade tests too.
    void initTestCase();
    void photoTakenReviewedAndSent();
    void videoRecordedWaitsOneSecondAndIsSent();
    void recordingStopsItselfAtThreeMinutes();
    void retryDiscardsTheCapture();
    void closingGivesNothingAndReleasesTheCamera_data();
    void closingGivesNothingAndReleasesTheCamera();
    void engineGoingBeforeItsWindowGivesNothing_data();
    void engineGoingBeforeItsWindowGivesNothing();
    void chooserOnlyWithTwoCameras();
    void modeSwitchReopensTheCamera();
    void photoBeforeTheCameraIsReadyDoesNothing();
    void scriptedCameraFailures_data();
    void scriptedCameraFailures();
};

void TestCameraCapture::facadeOpensTheDialog_data()
{
    // The mode is carried as an int and cast back to ZorpCameraModeEnum in the test.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("openedInVideo");
    QTest::newRow("photo opens in photo mode") << int(ZorpCameraModeEnum::photo) << "photo" << false;
    QTest::newRow("video opens in video mode") << int(ZorpCameraModeEnum::video) << "video" << true;
    // Opened in video mode but answered with a photo: the result must stay a photo.
    QTest::newRow("a photo after switching from video stays a photo")
        << int(ZorpCameraModeEnum::video) << "photo" << true;
    // The default answer is kept here: success with no result.
    QTest::newRow("closing gives nothing") << int(ZorpCameraModeEnum::photo) << "closed" << false;
    QTest::newRow("a failure passes through") << int(ZorpCameraModeEnum::video) << "failure" << true;
}

void TestCameraCapture::facadeOpensTheDialog()
{
    QFETCH(int, mode);
    QFETCH(QString, user);
    QFETCH(bool, openedInVideo);
    // For the closed row the dialog's default answer is left in place.
    ScriptedDialog dialog;
    const QByteArray jpeg("\xFF\xD8\xFF\xE0jpeg");
    if (user == QLatin1String("photo"))
        dialog.answer = Answer::success(PlatformCameraResult {std::nullopt, jpeg, false});
    else if (user == QLatin1String("video"))
        dialog.answer = Answer::success(
            PlatformCameraResult {QStringLiteral("/tmp/zorp_video_1.mp4"), std::nullopt, true});
    else if (user == QLatin1String("failure"))
        dialog.answer = Answer::failure(QStringLiteral("câmera ocupada"));
    // The service calls the scripted opener instead of the real dialog.
    DesktopCameraService service(dialog.opener());
    // A null parent is enough here, since the scripted opener ignores its widget.
    const auto answer = waitTask(service.capture(nullptr, ZorpCameraModeEnum(mode)));
    QVERIFY(answer);
    // The opener was called once, with its video flag taken from the mode asked for rather than
    // from the answer.
    QCOMPARE(dialog.openedInVideo, QList<bool> {openedInVideo});
    if (user == QLatin1String("failure")) {
        QVERIFY(!answer->ok());
        QCOMPARE(answer->error(), QStringLiteral("câmera ocupada"));
        return;
    }
    QVERIFY(answer->ok());
    if (user == QLatin1String("closed")) {
        QVERIFY(!answer->value().has_value());
        return;
    }
    // For a success with a value, exactly one of bytes and path is set, chosen by isVideo.
    const PlatformCameraResult result = *answer->value();
    QCOMPARE(result.isVideo, user == QLatin1String("video"));
    QCOMPARE(result.bytes.has_value(), !result.isVideo);
    QCOMPARE(result.path.has_value(), result.isVideo);
    if (!result.isVideo)
        QCOMPARE(*result.bytes, jpeg);
}

void TestCameraCapture::facadeIsOneDesktopInstance()
{
    // instance() returns the same object each time, and that object is a DesktopCameraService.
    PlatformCameraService &first = PlatformCameraService::instance();
    QVERIFY(dynamic_cast<DesktopCameraService *>(&first));
    QCOMPARE(&PlatformCameraService::instance(), &first);
    // toString gives the enum's type-qualified names.
    QCOMPARE(toString(ZorpCameraModeEnum::photo), QStringLiteral("ZorpCameraModeEnum.photo"));
    QCOMPARE(toString(ZorpCameraModeEnum::video), QStringLiteral("ZorpCameraModeEnum.video"));
}

void TestCameraCapture::initTestCase()
{
    tulvane::TulvaneTheme::install();
}

void TestCameraCapture::facadeOpensTheRealDialogInTheWindowsEngine()
{
    // The default window, with one synthetic camera.
    CameraWindow rig;
    std::optional<Answer> answer;
    bool done = false;
    // captureInto runs until the dialog answers. The dialog is already in the overlay when the
    // call returns, since it is looked up below without waiting.
    captureInto(rig.window(), ZorpCameraModeEnum::video, &answer, &done);
    auto *layer = tulvane::TulvaneOverlay::of(rig.window()).topLayer();
    QVERIFY(layer);
    auto *dialog = qobject_cast<CameraCaptureModal *>(layer->content());
    QVERIFY(dialog);
    QCOMPARE(dialog->mode(), CameraCaptureMode::video);
    QCOMPARE(dialog->titleText(), QStringLiteral("Câmera • Gravar Vídeo"));
    click(dialog, "cameraClose");
    QTRY_VERIFY(done);
    QVERIFY(answer->ok());
    // Closing gives success with no value.
    QVERIFY(!answer->value());

    // A widget of no engine's window: no camera to open.
    QWidget stray;
    // A plain widget belongs to no engine's window, so capture fails instead of opening a dialog.
    const auto refused
        = waitTask(PlatformCameraService::instance().capture(&stray, ZorpCameraModeEnum::photo));
    QVERIFY(refused && !refused->ok());
}

void TestCameraCapture::photoTakenReviewedAndSent()
{
    CameraWindow rig;
    CameraCaptureModal *dialog = rig.open(CameraCaptureMode::photo);
    QVERIFY(dialog);
    // The camera must be open and the live view must have drawn a picture before the status and
    // the screenshot are checked.
    QTRY_VERIFY(dialog->previewReady());
    auto *live = child<CameraPreviewView>(dialog, "cameraLivePreview");
    QVERIFY(live);
    QTRY_VERIFY(live->hasPicture());
    QCOMPARE(dialog->statusText(), QStringLiteral("Enquadre e capture"));
    // With one camera both tabs show and the chooser stays hidden.
    QVERIFY(shown(dialog, "photoTab") && shown(dialog, "videoTab"));
    QVERIFY(!shown(dialog, "cameraChooser"));
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(rig.window(), QStringLiteral("camera_preview"))
                 .isEmpty());

    // After the shutter the photo is held for review: the tabs and the shutter hide, and retry and
    // send show.
    click(dialog, "cameraShutter");
    QTRY_VERIFY(dialog->holdsCapture());
    QVERIFY(!dialog->isBusy());
    QCOMPARE(dialog->statusText(), QStringLiteral("Revise antes de enviar"));
    QVERIFY(!shown(dialog, "photoTab"));
    QVERIFY(!shown(dialog, "cameraShutter"));
    QVERIFY(shown(dialog, "cameraRetry") && shown(dialog, "cameraSend"));
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(rig.window(), QStringLiteral("camera_photo_review"))
                 .isEmpty());

    // Sending gives a photo result with bytes and no path, and the camera is closed afterwards, so
    // openDevice is empty.
    click(dialog, "cameraSend");
    QTRY_VERIFY(rig.finished());
    QVERIFY(rig.answer());
    QVERIFY(!rig.answer()->isVideo);
    QVERIFY(!rig.answer()->videoPath);
    QVERIFY(rig.answer()->photoBytes && rig.answer()->photoBytes->startsWith("\xFF\xD8"));
    QTRY_VERIFY(rig.backend()->openDevice().isEmpty());
}

void TestCameraCapture::videoRecordedWaitsOneSecondAndIsSent()
{
    CameraWindow rig;
    CameraCaptureModal *dialog = rig.open(CameraCaptureMode::video);
    QTRY_VERIFY(dialog->previewReady());
    // The first shutter click starts recording; the status starts at 00:00 and the tabs are hidden
    // while recording.
    click(dialog, "cameraShutter");
    QTRY_VERIFY(dialog->isRecording());
    QElapsedTimer sinceStart;
    sinceStart.start();
    QCOMPARE(dialog->statusText(), QStringLiteral("Gravando (00:00)..."));
    QVERIFY(!shown(dialog, "photoTab") && !shown(dialog, "videoTab"));
    QVERIFY(shown(dialog, "recordingBadge"));
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(rig.window(), QStringLiteral("camera_recording"))
                 .isEmpty());

    // Pressed at once: the stop waits until a second after the start.
    click(dialog, "cameraShutter");
    // The second click makes the dialog busy at once, while the stop waits.
    QVERIFY(dialog->isBusy());
    QTRY_VERIFY(dialog->holdsCapture());
    // 900 ms rather than 1000 leaves a margin on the one-second wait; the elapsed time is printed
    // on failure.
    QVERIFY2(sinceStart.elapsed() >= 900, qPrintable(QString::number(sinceStart.elapsed())));
    QVERIFY(!dialog->isRecording());
    QVERIFY(!dialog->errorText());

    click(dialog, "cameraSend");
    QTRY_VERIFY(rig.finished());
    QVERIFY(rig.answer() && rig.answer()->isVideo && !rig.answer()->photoBytes);
    const QString path = rig.answer()->videoPath.value_or(QString());
    // The sent video must be a non-empty file whose name starts with zorp_video_; it is removed so
    // runs leave no files.
    QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    QVERIFY(QFileInfo(path).fileName().startsWith(QLatin1String("zorp_video_")));
    QFile::remove(path);
}

void TestCameraCapture::recordingStopsItselfAtThreeMinutes()
{
    CameraWindow rig;
    // With tickMs set to 5, the test relies on the kMaxSeconds limit being reached within the 10 s
    // wait below.
    CameraCaptureModal *dialog = rig.open(CameraCaptureMode::video, {.tickMs = 5});
    QTRY_VERIFY(dialog->previewReady());
    click(dialog, "cameraShutter");
    QTRY_VERIFY_WITH_TIMEOUT(dialog->holdsCapture(), 10000);
    // The held video lasts exactly kMaxSeconds, shown as 03:00.
    QCOMPARE(dialog->seconds(), CameraCaptureModal::kMaxSeconds);
    QCOMPARE(child<CameraCaptureStage>(dialog, "cameraStage")->heldVideoText(),
             QStringLiteral("Duração: 03:00"));
    QCOMPARE(dialog->statusText(), QStringLiteral("Revise antes de enviar"));
    // Closing while a capture is held still gives nothing.
    click(dialog, "cameraClose");
    QTRY_VERIFY(rig.finished());
    QVERIFY(!rig.answer());
}

void TestCameraCapture::retryDiscardsTheCapture()
{
    CameraWindow rig;
    CameraCaptureModal *dialog = rig.open(CameraCaptureMode::photo);
    QTRY_VERIFY(dialog->previewReady());
    click(dialog, "cameraShutter");
    QTRY_VERIFY(dialog->holdsCapture());
    // Kept only to compare pointers after the retry.
    const CameraPreviewView *first = child<CameraPreviewView>(dialog, "cameraLivePreview");

    // Retry drops the capture at once, with no wait, and puts back the shutter and the tabs.
    click(dialog, "cameraRetry");
    QVERIFY(!dialog->holdsCapture());
    QVERIFY(shown(dialog, "cameraShutter") && shown(dialog, "photoTab"));
    QVERIFY(!shown(dialog, "cameraRetry"));
    // A fresh preview opens the camera again, and a second photo can be taken.
    QTRY_VERIFY(dialog->previewReady());
    // A different preview widget, and the same synthetic device opened again.
    QVERIFY(child<CameraPreviewView>(dialog, "cameraLivePreview") != first);
    QCOMPARE(rig.backend()->openDevice(), plugins::SyntheticCameraBackend::kDeviceId);
    click(dialog, "cameraShutter");
    QTRY_VERIFY(dialog->holdsCapture());
}

void TestCameraCapture::closingGivesNothingAndReleasesTheCamera_data()
{
    // The ways a dialog can be closed without sending.
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "button";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("click outside") << "barrier";
    QTest::newRow("close while recording") << "recording";
    QTest::newRow("the window goes") << "window";
}

void TestCameraCapture::closingGivesNothingAndReleasesTheCamera()
{
    QFETCH(QString, how);
    CameraWindow rig;
    // Opened in video mode so that the recording row can start a recording.
    CameraCaptureModal *dialog = rig.open(CameraCaptureMode::video);
    QTRY_VERIFY(dialog->previewReady());
    QVERIFY(!rig.backend()->openDevice().isEmpty());
    if (how == QLatin1String("recording")) {
        click(dialog, "cameraShutter");
        QTRY_VERIFY(dialog->isRecording());
    }
    // Esc goes to the dialog itself. The barrier row clicks the modal layer enclosing the dialog
    // at (5, 5). The window row deletes the engine's view, which the dialog sits on.
    if (how == QLatin1String("escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (how == QLatin1String("barrier"))
        QTest::mouseClick(tulvane::TulvaneModalLayer::enclosing(dialog), Qt::LeftButton, {}, QPoint(5, 5));
    else if (how == QLatin1String("window"))
        delete rig.window();
    else
        click(dialog, "cameraClose");
    // Every way gives no answer, and the synthetic backend has no device open afterwards.
    QTRY_VERIFY(rig.finished());
    QVERIFY(!rig.answer());
    QTRY_VERIFY(rig.backend()->openDevice().isEmpty());
}

void TestCameraCapture::engineGoingBeforeItsWindowGivesNothing_data()
{
    // The dialog's state at the moment the engine goes.
    QTest::addColumn<QString>("state");
    QTest::newRow("preview running") << "preview";
    QTest::newRow("camera still opening") << "opening";
    QTest::newRow("recording") << "recording";
    QTest::newRow("photo held for review") << "photo";
}

// Quitting with the dialog up: the window lets its engine go before the dialog, which then closes with
// nothing left to release.
void TestCameraCapture::engineGoingBeforeItsWindowGivesNothing()
{
    QFETCH(QString, state);
    // Only the opening row uses the scripted channel, whose held initialize keeps the camera
    // opening.
    CameraWindow::Script opening;
    opening.holdInitialize = true;
    // std::optional lets each row pick a constructor, while the window is still destroyed at the
    // end of the test.
    std::optional<CameraWindow> rig;
    if (state == QLatin1String("opening"))
        rig.emplace(opening);
    else
        rig.emplace();
    // Hosted, so the engine can be dropped while its window stays.
    rig->host();
    // Recording needs video mode; the other states open in photo mode.
    CameraCaptureModal *dialog = rig->open(state == QLatin1String("recording") ? CameraCaptureMode::video
                                                                               : CameraCaptureMode::photo);
    QVERIFY(dialog);
    if (state == QLatin1String("opening")) {
        // In the opening row the wait is only for initialize to have been called, since its reply
        // is held.
        QTRY_VERIFY(rig->calls().contains(QStringLiteral("initialize")));
    } else {
        QTRY_VERIFY(dialog->previewReady());
        if (state != QLatin1String("preview"))
            click(dialog, "cameraShutter");
        if (state == QLatin1String("recording"))
            QTRY_VERIFY(dialog->isRecording());
        else if (state == QLatin1String("photo"))
            QTRY_VERIFY(dialog->holdsCapture());
    }
    // Drops the engine, then the window; the dialog must then answer with nothing.
    rig->closeEngineFirst();
    QTRY_VERIFY(rig->finished());
    QVERIFY(!rig->answer());
}

void TestCameraCapture::chooserOnlyWithTwoCameras()
{
    // Two synthetic devices, synthetic-0 and synthetic-1.
    CameraWindow rig(2);
    CameraCaptureModal *dialog = rig.open(CameraCaptureMode::photo);
    QTRY_VERIFY(dialog->previewReady());
    auto *chooser = child<QComboBox>(dialog, "cameraChooser");
    QVERIFY(shown(dialog, "cameraChooser"));
    QCOMPARE(chooser->count(), 2);
    QCOMPARE(chooser->itemText(1), QStringLiteral("Câmera sintética 2"));
    // The first device is the one opened by default.
    QCOMPARE(rig.backend()->openDevice(), QStringLiteral("synthetic-0"));

    // Choosing the camera in use changes nothing; the other one is opened by a fresh preview.
    Q_EMIT chooser->activated(0);
    // No QTRY here: choosing the camera already in use leaves the preview ready straight away.
    QVERIFY(dialog->previewReady());
    // The index and the signal are set together, as a user's pick would set them.
    chooser->setCurrentIndex(1);
    Q_EMIT chooser->activated(1);
    // The chosen id and the reopened preview are waited for, because opening is asynchronous.
    QTRY_COMPARE(dialog->chosenCameraId(), std::optional<QString>(QStringLiteral("synthetic-1")));
    QTRY_VERIFY(dialog->previewReady());
    QCOMPARE(rig.backend()->openDevice(), QStringLiteral("synthetic-1"));

    click(dialog, "cameraShutter");
    QTRY_VERIFY(dialog->holdsCapture());
    // Once a photo is held, the chooser hides.
    QVERIFY(!shown(dialog, "cameraChooser"));
}

void TestCameraCapture::modeSwitchReopensTheCamera()
{
    CameraWindow rig;
    CameraCaptureModal *dialog = rig.open(CameraCaptureMode::photo);
    QTRY_VERIFY(dialog->previewReady());
    // Switching tabs reopens the same device in video mode, and the title and the shutter tooltip
    // follow the mode.
    click(dialog, "videoTab");
    QTRY_COMPARE(dialog->mode(), CameraCaptureMode::video);
    QTRY_VERIFY(dialog->previewReady());
    QVERIFY(!dialog->isBusy());
    QCOMPARE(dialog->titleText(), QStringLiteral("Câmera • Gravar Vídeo"));
    QCOMPARE(child<QAbstractButton>(dialog, "cameraShutter")->toolTip(), QStringLiteral("Gravar vídeo"));
    QCOMPARE(rig.backend()->openDevice(), plugins::SyntheticCameraBackend::kDeviceId);
    // The current tab asks nothing.
    click(dialog, "videoTab");
    // Clicking the current tab must not make the dialog busy.
    QVERIFY(!dialog->isBusy());
}

void TestCameraCapture::photoBeforeTheCameraIsReadyDoesNothing()
{
    // An 8 × 8 picture encoded as JPEG, so the later takePicture reply is a real image.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg = fakes::encodedPicture(picture, "JPEG");
    CameraWindow::Script script;
    script.picture = jpeg;
    // initialize is held, so the camera stays opening after the devices are listed.
    script.holdInitialize = true;
    CameraWindow rig(script);
    CameraCaptureModal *dialog = rig.open(CameraCaptureMode::photo);
    QTRY_VERIFY(rig.calls().contains(QStringLiteral("initialize")));
    QVERIFY(dialog->devicesListed() && !dialog->previewReady());
    // A shutter click before the preview is ready does not make the dialog busy. As checked after
    // the release, it also never calls takePicture.
    click(dialog, "cameraShutter");
    QVERIFY(!dialog->isBusy());

    // Answers the held initialize with texture id 77.
    rig.releaseInitialize();
    QTRY_VERIFY(dialog->previewReady());
    QVERIFY(!rig.calls().contains(QStringLiteral("takePicture")));
    click(dialog, "cameraShutter");
    QTRY_VERIFY(dialog->holdsCapture());
}

void TestCameraCapture::scriptedCameraFailures_data()
{
    // action names which scripted reply is changed: the picture, the start answer or the stop
    // answer.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("reply");
    QTest::addColumn<QString>("error");

    // A null or empty picture leaves nothing held and shows no error.
    QTest::newRow("no picture") << "photo" << QVariant() << QString();
    QTest::newRow("empty picture") << "photo" << QVariant(QByteArray()) << QString();
    // A refused start shows no error either.
    QTest::newRow("recording refused") << "start" << QVariant(false) << QString();
    // A stop with no path, or with a path to no file, shows the save error.
    QTest::newRow("stopped recording without a file")
        << "stop" << QVariant()
        << QStringLiteral("Falha ao salvar vídeo: o arquivo do vídeo está vazio ou não existe");
    QTest::newRow("stopped recording names a missing file")
        << "stop" << QVariant(QStringLiteral("/nonexistent/zorp_video_1.mp4"))
        << QStringLiteral("Falha ao salvar vídeo: o arquivo do vídeo está vazio ou não existe");
}

void TestCameraCapture::scriptedCameraFailures()
{
    QFETCH(QString, action);
    QFETCH(QVariant, reply);
    QFETCH(QString, error);
    CameraWindow::Script script;
    // Only the reply for this action is changed; every other reply keeps the Script defaults.
    if (action == QLatin1String("photo"))
        script.picture = reply;
    else if (action == QLatin1String("start"))
        script.started = reply;
    else
        script.stopped = reply;
    CameraWindow rig(script);
    // Photo mode for the picture rows, video mode for the start and stop rows.
    CameraCaptureModal *dialog
        = rig.open(action == QLatin1String("photo") ? CameraCaptureMode::photo : CameraCaptureMode::video);
    QTRY_VERIFY(dialog->previewReady());
    click(dialog, "cameraShutter");
    // A stop needs a recording first, so the shutter is clicked twice, the second time once
    // recording has started.
    if (action == QLatin1String("stop")) {
        QTRY_VERIFY(dialog->isRecording());
        click(dialog, "cameraShutter");
    }
    // The camera method each action ends in; the checks below run only after that call has been
    // made.
    const char *method = action == QLatin1String("photo") ? "takePicture"
        : action == QLatin1String("start")                ? "startRecording"
                                                          : "stopRecording";
    QTRY_VERIFY(rig.calls().contains(QLatin1String(method)));
    // Once the failed call is done, the dialog is idle, holds nothing and is not recording.
    QTRY_VERIFY(!dialog->isBusy());
    QVERIFY(!dialog->holdsCapture());
    QVERIFY(!dialog->isRecording());
    // With no error, errorText is compared as an empty string, so rows without an error text
    // require no error at all.
    QCOMPARE(dialog->errorText().value_or(QString()), error);
    QCOMPARE(shown(dialog, "cameraError"), !error.isEmpty());
    // The dialog stays usable: the shutter is there again.
    QVERIFY(shown(dialog, "cameraShutter"));
    // Screenshots are saved only for the rows that fail to save.
    if (!error.isEmpty())
        QVERIFY(
            !testsupport::ScreenArtifacts::saveScreenshot(rig.window(), QStringLiteral("camera_save_failed"))
                 .isEmpty());
}

QTEST_MAIN(TestCameraCapture)
#include "tst_camera_capture.moc"
