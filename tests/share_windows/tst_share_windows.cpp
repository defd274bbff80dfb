// Guards the remote-screen viewer and the presenter overlay: their launch arguments, the frames and
// strokes of the viewer (sent to the main window only when there is one), and the overlay's strokes,
// pruning and size announcements.

#include "app_entry.h"
#include "core/ordered_json.h"
#include "engine/remote_screen_socket.h"
#include "fakes/demo_seed.h"
#include "fakes/demo_service.h"
#include "fakes/encoded_picture.h"
#include "fakes/fake_engine_environment.h"
#include "fakes/fake_frame_server.h"
#include "fakes/task_wait.h"
#include "features/call/domain/call_status.h"
#include "features/call/presentation/widgets/floating_annotation_toolbar.h"
#include "features/call/presentation/widgets/laser_canvas_overlay.h"
#include "features/chat/presentation/cubit/call_control_window_driver.h"
#include "features/chat/presentation/windows/call_control_bar.h"
#include "features/chat/presentation/windows/call_control_bar_content.h"
#include "features/chat/presentation/windows/call_control_preview_area.h"
#include "features/chat/presentation/windows/call_control_window_app.h"
#include "features/chat/presentation/windows/call_control_window_manager.h"
#include "features/chat/presentation/windows/call_control_window_model.h"
#include "features/chat/presentation/windows/call_person_card.h"
#include "features/chat/presentation/windows/frame_stream_view.h"
#include "features/chat/presentation/windows/presenter_broadcasting_card.h"
#include "features/chat/presentation/windows/presenter_overlay_window_app.h"
#include "features/chat/presentation/windows/presenter_overlay_window_manager.h"
#include "features/chat/presentation/windows/remote_screen_window_app.h"
#include "features/chat/presentation/windows/remote_screen_window_manager.h"
#include "features/chat/presentation/windows/screen_preview.h"
#include "runtime/engine.h"
#include "runtime/method_channel.h"
#include "runtime/multi_window.h"
#include "sub_window_sizing.h"
#include "support/call_windows/call_window_rig.h"
#include "support/demo_client.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_colors.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <memory>

using namespace vesk;
using vesk::testsupport::ScreenArtifacts;
using vesk::testsupport::ScreenChecks;

namespace {

constexpr qint64 kMain = 3000;

QByteArray jpeg(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(size.width() / 10, size.height() / 10, size.width() / 2, size.height() / 8),
                     QColor(0x1E, 0x3A, 0x8A));
    painter.end();
    return fakes::encodedPicture(image, "JPG", 85);
}

// What the secondary windows announced on the sizing channel, by window id; the host answers as
// the program's would.
QHash<qint64, QList<QVariantMap>> &announcements()
{
    static QHash<qint64, QList<QVariantMap>> seen;
    return seen;
}

std::vector<std::unique_ptr<MethodChannel>> &sizingChannels()
{
    static std::vector<std::unique_ptr<MethodChannel>> channels;
    return channels;
}

void onWindowCreated(Engine &engine)
{
    host::SubWindowSizing::instance().onSubWindowCreated(engine);
    QWidget *window = engine.topLevelWindow();
    const qint64 id = engine.windowId();
    auto channel
        = std::make_unique<MethodChannel>(host::SubWindowSizing::kChannelName, engine.platformMessenger());
    channel->setMethodCallHandler([window, id](const MethodCall &call, MethodChannel::ResultCallback reply) {
        announcements()[id].append(call.arguments.toMap());
        reply(host::SubWindowSizing::instance().handleSizingCall(window, call));
    });
    sizingChannels().push_back(std::move(channel));
}

int entry(Engine *engine, int, const char *const *)
{
    return runAppEntry(*engine);
}

// The main window: records what the secondary windows send it.
struct MainWindow
{
    MainWindow()
        : engine(kMain, QString())
    {
        MultiWindowPlugin::registerWith(PluginRegistrar(engine, QStringLiteral("MultiWindowPlugin")));
        MultiWindowPlugin::instance().setMethodHandler(
            kMain, [this](qint64, const MethodCall &call, MethodChannel::ResultCallback reply) {
                calls.append(call);
                reply(MethodResult::success());
            });
    }
    QStringList methods() const
    {
        QStringList names;
        for (const MethodCall &call : calls)
            names << call.method;
        return names;
    }
    Engine engine;
    QList<MethodCall> calls;
};

QString launch(const QJsonObject &argument)
{
    return QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
}

Engine *engineOf(qint64 id)
{
    return MultiWindowPlugin::instance().engine(id);
}

template<typename App> App *appOf(qint64 id)
{
    Engine *engine = engineOf(id);
    return engine ? engine->findChild<App *>() : nullptr;
}

void drag(QWidget *canvas, QPoint from, QPoint to)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

// What painting `image` straight into a view of `view` size gives: black, then the picture smoothly
// scaled into its place.
QImage paintedDirectly(const QImage &image, QSizeF view, qreal ratio, FrameFit fit)
{
    QImage painted((view * ratio).toSize(), QImage::Format_RGB32);
    painted.setDevicePixelRatio(ratio);
    painted.fill(tulvane::colors::previewBlack);
    QPainter painter(&painted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FrameStreamRendering::target(image.size(), view, fit), image,
                      FrameStreamRendering::source(image.size(), view, fit));
    painter.end();
    painted.setDevicePixelRatio(1);
    return painted;
}

// Whether the stroke's cyan shows in the few pixel rows around `point` (its white core and
// translucent glow blend with it on either side).
bool cyanNear(QWidget *view, QPoint point)
{
    const QImage shot = view->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    for (int dy = -6; dy <= 6; ++dy) {
        const QColor colour = shot.pixelColor((QPointF(point + QPoint(0, dy)) * scale).toPoint());
        if (colour.green() > 150 && colour.blue() > 150 && colour.red() < colour.green() - 60)
            return true;
    }
    return false;
}

// Waits for a call from `from` to the main window to arrive: calls arrive in order, so whatever the
// window sent before has arrived too.
bool roundTrip(MainWindow &main, qint64 from)
{
    const qsizetype before = main.calls.size();
    MultiWindowPlugin::instance().invokeMethod(from, kMain, QStringLiteral("sentinel"), {});
    return QTest::qWaitFor(
        [&] { return main.calls.size() > before && main.calls.last().method == QLatin1String("sentinel"); },
        5000);
}

} // namespace

class TestShareWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void viewerLaunch_data();
    void viewerLaunch();
    void viewerWithoutMainWindowKeepsItsStrokes();
    void viewerSendsAndReceivesStrokes();
    void undecodableFrameKeepsThePicture();
    void framePictureMatchesDirectPainting_data();
    void framePictureMatchesDirectPainting();
    void resizedViewShowsTheFrameAtItsNewSize();
    void resizeKeepsTheSizeTheFrameWasSentAt();
    void socketChangeDropsAPictureUnderWay();
    void overlayAnnouncesAndShowsStrokes();
    void overlayPrunesExpiredStrokes();
    void wholeShareBetweenTwoClients();
    void huddleOfTwoCarriesTheScreen();

private:
    QList<qint64> _windows;
    std::unique_ptr<MainWindow> _main;
};

void TestShareWindows::initTestCase()
{
    MultiWindowPlugin::instance().setWindowCreatedCallback(&onWindowCreated);
    MultiWindowPlugin::instance().setAppEntry(&entry, {});
}

void TestShareWindows::cleanup()
{
    for (qint64 id : std::as_const(_windows)) {
        if (Engine *engine = engineOf(id))
            delete engine->topLevelWindow();
    }
    _windows.clear();
    _main.reset();
}

void TestShareWindows::viewerLaunch_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("author");
    QTest::newRow("whole") << QStringLiteral(
        R"({"port":40123,"mainWindowId":"7","currentUserName":"Bruno","currentUserId":"bruno@vesk.local"})")
                           << 40123 << QStringLiteral("7") << QStringLiteral("Bruno");
    QTest::newRow("no main window, no user")
        << QStringLiteral(R"({"port":40123})") << 40123 << QString() << QString();
    QTest::newRow("numeric main window id is none")
        << QStringLiteral(R"({"port":40123,"mainWindowId":7})") << 40123 << QString() << QString();
    QTest::newRow("fractional port") << QStringLiteral(R"({"port":40123.5})") << -1 << QString() << QString();
    QTest::newRow("port 0") << QStringLiteral(R"({"port":0})") << -1 << QString() << QString();
    QTest::newRow("port out of range") << QStringLiteral(R"({"port":65536})") << -1 << QString() << QString();
    QTest::newRow("text port") << QStringLiteral(R"({"port":"40123"})") << -1 << QString() << QString();
}

void TestShareWindows::viewerLaunch()
{
    QFETCH(QString, argument);
    QFETCH(int, port);
    QFETCH(QString, main);
    QFETCH(QString, author);
    const auto read = RemoteScreenWindowApp::readLaunch(QJsonDocument::fromJson(argument.toUtf8()).object());
    QCOMPARE(read.has_value(), port > 0);
    if (!read)
        return;
    QCOMPARE(int(read->port), port);
    QCOMPARE(read->mainWindowId ? QString::number(*read->mainWindowId) : QString(), main);
    QCOMPARE(read->currentUserName.value_or(QString()), author);
}

void TestShareWindows::viewerWithoutMainWindowKeepsItsStrokes()
{
    _main = std::make_unique<MainWindow>();
    fakes::FakeFrameServer screen;
    QVERIFY(screen.listen());
    const qint64 id = MultiWindowPlugin::instance().createWindow(
        launch({{QStringLiteral("kind"), QStringLiteral("remote_screen")},
                {QStringLiteral("port"), screen.port()}}));
    QVERIFY(id > 0);
    _windows << id;
    QWidget *window = engineOf(id)->topLevelWindow();
    // The host's defaults: no announcement from this window.
    QCOMPARE(window->windowTitle(), QStringLiteral("Tela compartilhada - Vesk"));
    QCOMPARE(window->size(), QSize(960, 600));
    MultiWindowPlugin::instance().show(id);
    RemoteScreenWindowApp *app = appOf<RemoteScreenWindowApp>(id);
    QVERIFY(app);
    QTRY_COMPARE(screen.clientCount(), 1);
    // Canvas and toolbar are there before the first frame; a stroke drawn now stays.
    QVERIFY(app->canvas()->isVisible() && app->toolbar()->isVisible());
    drag(app->canvas(), QPoint(300, 300), QPoint(500, 320));
    QCOMPARE(app->strokes().size(), 1);
    QCOMPARE(app->strokes().first().userId, QStringLiteral("local"));
    QCOMPARE(app->strokes().first().userName, QStringLiteral("Você"));

    screen.broadcastFrame(jpeg(QSize(1280, 720), QColor(0xF1, 0xF5, 0xF9)));
    QTRY_VERIFY(app->frames()->hasFrame());
    QVERIFY(roundTrip(*_main, id));
    QCOMPARE(_main->methods(), QStringList {QStringLiteral("sentinel")});
    QVERIFY(announcements().value(id).isEmpty());
}

void TestShareWindows::viewerSendsAndReceivesStrokes()
{
    _main = std::make_unique<MainWindow>();
    fakes::FakeFrameServer screen;
    QVERIFY(screen.listen());
    const qint64 id = MultiWindowPlugin::instance().createWindow(
        launch({{QStringLiteral("kind"), QStringLiteral("remote_screen")},
                {QStringLiteral("port"), screen.port()},
                {QStringLiteral("mainWindowId"), QString::number(kMain)},
                {QStringLiteral("currentUserName"), QStringLiteral("Bruno Costa")},
                {QStringLiteral("currentUserId"), QStringLiteral("bruno@vesk.local")}}));
    QVERIFY(id > 0);
    _windows << id;
    QWidget *window = engineOf(id)->topLevelWindow();
    MultiWindowPlugin::instance().show(id);
    RemoteScreenWindowApp *app = appOf<RemoteScreenWindowApp>(id);
    QTRY_COMPARE(screen.clientCount(), 1);

    // A stroke before the first frame is sent like any other.
    drag(app->canvas(), QPoint(200, 200), QPoint(400, 260));
    QTRY_COMPARE(_main->methods(), QStringList {QStringLiteral("drawStroke")});
    const QVariantMap sent = _main->calls.first().arguments.toMap();
    QCOMPARE(sent.value(QStringLiteral("user_id")).toString(), QStringLiteral("bruno@vesk.local"));
    QCOMPARE(sent.value(QStringLiteral("user_name")).toString(), QStringLiteral("Bruno Costa"));

    screen.broadcastFrame(jpeg(QSize(1600, 1200), QColor(0xF1, 0xF5, 0xF9)));
    QTRY_VERIFY(app->frames()->hasFrame());
    // A 4:3 picture is letterboxed in the 16:10 window, never cropped.
    const QRectF target = app->frames()->imageTarget();
    QCOMPARE(target.height(), qreal(window->height()));
    QVERIFY(std::abs(target.width() / target.height() - 4.0 / 3.0) < 0.01);

    // The main window's strokes arrive; a call that is no map fails and changes nothing.
    LaserStroke peer = LaserStroke::fromJson({{QStringLiteral("user_name"), QStringLiteral("Ana Ribeiro")},
                                              {QStringLiteral("color"), qint64(0xFFFFD600)}},
                                             0);
    peer.points = {{0.2, 0.7}, {0.5, 0.8}, {0.8, 0.7}};
    std::optional<MethodResult> answer;
    MultiWindowPlugin::instance().invokeMethod(kMain, id, QStringLiteral("remoteStroke"), peer.toVariantMap(),
                                               [&answer](const MethodResult &result) { answer = result; });
    QTRY_VERIFY(answer && answer->isSuccess());
    QCOMPARE(app->strokes().size(), 2);
    answer.reset();
    MultiWindowPlugin::instance().invokeMethod(kMain, id, QStringLiteral("remoteStroke"), QStringLiteral("x"),
                                               [&answer](const MethodResult &result) { answer = result; });
    QTRY_VERIFY(answer && answer->isError());
    QCOMPARE(app->strokes().size(), 2);
    ScreenChecks::verifyDesign(engineOf(id)->view());
    QVERIFY(!ScreenArtifacts::saveScreenshot(window, QStringLiteral("remote_screen_with_strokes")).isEmpty());

    // Esc: navigation; the pointer passes through.
    QTest::keyClick(app->toolbar()->laserButton(), Qt::Key_Escape);
    QVERIFY(!app->laserEnabled());
    QVERIFY(app->canvas()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Clearing removes own and remote strokes and tells no one.
    QTest::mouseClick(app->toolbar()->clearButton(), Qt::LeftButton);
    QVERIFY(app->strokes().isEmpty());
    QVERIFY(roundTrip(*_main, id));
    QCOMPARE(_main->methods(), (QStringList {QStringLiteral("drawStroke"), QStringLiteral("sentinel")}));

    // Resized small, the toolbar stays whole.
    window->resize(200, 100);
    QVERIFY(window->width() >= app->toolbar()->width());
    QVERIFY(engineOf(id)->view()->rect().contains(app->toolbar()->geometry()));
}

void TestShareWindows::undecodableFrameKeepsThePicture()
{
    fakes::FakeFrameServer server;
    QVERIFY(server.listen());
    RemoteScreenSocket socket;
    FrameStreamView view(FrameStreamView::Fit::cover, 14);
    view.resize(130, 98);
    view.setSocket(&socket);
    view.show();
    QVERIFY(QCoro::waitFor(socket.connectToPort(server.port())));
    server.broadcastFrame(jpeg(QSize(640, 480), QColor(0x22, 0xC5, 0x5E)));
    QTRY_COMPARE(view.decodedFrames(), qint64(1));
    const QImage first = view.image();
    server.broadcastFrame("not a picture");
    server.broadcastFrame(jpeg(QSize(320, 240), QColor(0x1E, 0x3A, 0x8A)));
    QTRY_COMPARE(view.decodedFrames(), qint64(2));
    QCOMPARE(view.frameSize(), QSize(320, 240));
    QVERIFY(view.image() != first);
    // Covering: the 4:3 picture is cropped to the view's shape.
    QCOMPARE(view.imageTarget(), QRectF(view.rect()));
    QVERIFY(view.imageSource().width() < view.image().width());

    // A hidden view decodes nothing; shown again it paints the newest frame only.
    view.hide();
    QSignalSpy arrived(&socket, &RemoteScreenSocket::frameReceived);
    server.broadcastFrame(jpeg(QSize(160, 120), QColor(0x1E, 0x3A, 0x8A)));
    server.broadcastFrame(jpeg(QSize(200, 150), QColor(0x1E, 0x3A, 0x8A)));
    QTRY_COMPARE(arrived.size(), 2);
    QCOMPARE(view.decodedFrames(), qint64(2));
    view.show();
    QTRY_COMPARE(view.frameSize(), QSize(200, 150));
    QCOMPARE(view.decodedFrames(), qint64(3));
}

void TestShareWindows::framePictureMatchesDirectPainting_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSizeF>("view");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<FrameFit>("fit");
    QTest::newRow("16:9 letterboxed in 16:10")
        << QSize(1280, 720) << QSizeF(960, 600) << 1.0 << FrameFit::letterbox;
    QTest::newRow("at a fractional offset")
        << QSize(640, 480) << QSizeF(333, 187) << 1.0 << FrameFit::letterbox;
    QTest::newRow("decoded at a quarter")
        << QSize(1600, 1200) << QSizeF(300, 200) << 1.0 << FrameFit::letterbox;
    QTest::newRow("cropped to cover") << QSize(640, 480) << QSizeF(130, 98) << 1.0 << FrameFit::cover;
    QTest::newRow("at 1.5 device pixels")
        << QSize(1280, 720) << QSizeF(401, 301) << 1.5 << FrameFit::letterbox;
}

// The picture made on the pool is copied as it is: it must hold exactly the pixels that painting the
// frame into the view directly would.
void TestShareWindows::framePictureMatchesDirectPainting()
{
    QFETCH(QSize, frame);
    QFETCH(QSizeF, view);
    QFETCH(qreal, ratio);
    QFETCH(FrameFit, fit);
    FrameStreamRendering::Job job;
    job.payload = jpeg(frame, QColor(0xF1, 0xF5, 0xF9));
    job.viewSize = view;
    job.devicePixelRatio = ratio;
    job.fit = fit;
    const FrameStreamRendering made = FrameStreamRendering::make(job);
    QCOMPARE(made.frameSize, frame);
    QVERIFY(!made.shown.isNull());
    const QImage direct = paintedDirectly(made.decoded, view, ratio, fit);
    QVERIFY(direct.rect().contains(made.shownRect));
    QImage shown = made.shown;
    shown.setDevicePixelRatio(1);
    QCOMPARE(shown, direct.copy(made.shownRect));
}

void TestShareWindows::resizedViewShowsTheFrameAtItsNewSize()
{
    RemoteScreenSocket socket;
    FrameStreamView view(FrameStreamView::Fit::letterbox, 14);
    view.resize(400, 300);
    view.setSocket(&socket);
    view.show();
    Q_EMIT socket.frameReceived(jpeg(QSize(640, 360), QColor(0xF1, 0xF5, 0xF9)));
    QTRY_COMPARE(view.decodedFrames(), qint64(1));
    // Scaled again for the new size, from the picture already decoded: no new frame.
    view.resize(250, 260);
    QThreadPool::globalInstance()->waitForDone();
    const QImage direct = paintedDirectly(view.image(), view.size(), 1, FrameFit::letterbox);
    QTRY_COMPARE(view.grab().toImage().convertToFormat(QImage::Format_RGB32), direct);
    QCOMPARE(view.decodedFrames(), qint64(1));
}

// A frame decoded at an eighth and scaled again for a new size still reports the size it was sent at.
void TestShareWindows::resizeKeepsTheSizeTheFrameWasSentAt()
{
    RemoteScreenSocket socket;
    FrameStreamView view(FrameStreamView::Fit::letterbox, 14);
    view.resize(150, 100);
    view.setSocket(&socket);
    view.show();
    Q_EMIT socket.frameReceived(jpeg(QSize(1280, 720), QColor(0xF1, 0xF5, 0xF9)));
    QTRY_COMPARE(view.decodedFrames(), qint64(1));
    QCOMPARE(view.image().size(), QSize(160, 90));
    view.resize(120, 80);
    // The picture for the new size is made on the pool and handed back on the next turn.
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(view.decodedFrames(), qint64(1));
    QCOMPARE(view.frameSize(), QSize(1280, 720));
}

void TestShareWindows::socketChangeDropsAPictureUnderWay()
{
    RemoteScreenSocket first;
    RemoteScreenSocket second;
    FrameStreamView view(FrameStreamView::Fit::cover, 14);
    view.resize(130, 98);
    view.setSocket(&first);
    view.show();
    Q_EMIT first.frameReceived(jpeg(QSize(320, 240), QColor(0x22, 0xC5, 0x5E)));
    // The decoding starts on the next turn; the socket changes before its picture is back.
    QCoreApplication::processEvents();
    view.setSocket(&second);
    QThreadPool::globalInstance()->waitForDone();
    // The second socket's frame is shown; the first socket's picture never is.
    Q_EMIT second.frameReceived(jpeg(QSize(200, 150), QColor(0x1E, 0x3A, 0x8A)));
    QTRY_COMPARE(view.decodedFrames(), qint64(1));
    QCOMPARE(view.frameSize(), QSize(200, 150));
}

void TestShareWindows::overlayAnnouncesAndShowsStrokes()
{
    _main = std::make_unique<MainWindow>();
    const qint64 id = MultiWindowPlugin::instance().createWindow(
        launch({{QStringLiteral("kind"), QStringLiteral("presenter_overlay")},
                {QStringLiteral("mainWindowId"), QString::number(kMain)}}));
    QVERIFY(id > 0);
    _windows << id;
    QWidget *window = engineOf(id)->topLevelWindow();
    const QVariantMap nulls {{QStringLiteral("kind"), QStringLiteral("presenter_overlay")},
                             {QStringLiteral("displayId"), QVariant()},
                             {QStringLiteral("displayIndex"), QVariant()}};
    QTRY_COMPARE(announcements().value(id), QList<QVariantMap> {nulls});
    QCOMPARE(window->windowTitle(), QStringLiteral("Tela compartilhada - Vesk"));
    QCOMPARE(window->size(), QSize(960, 600));
    // An ordinary titled window.
    QVERIFY(!(window->windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)));
    QVERIFY(!window->testAttribute(Qt::WA_TranslucentBackground));
    MultiWindowPlugin::instance().show(id);

    auto call = [id](const QString &method, const QVariant &arguments) {
        std::optional<MethodResult> answer;
        MultiWindowPlugin::instance().invokeMethod(
            kMain, id, method, arguments, [&answer](const MethodResult &result) { answer = result; });
        return QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000) ? *answer
                                                                               : MethodResult::error({}, {});
    };
    PresenterOverlayWindowApp *app = appOf<PresenterOverlayWindowApp>(id);
    QVERIFY(app);
    QVERIFY(!app->canvas()->drawingEnabled());
    LaserStroke stroke = LaserStroke::fromJson(
        {{QStringLiteral("user_name"), QStringLiteral("Bruno Costa")}, {QStringLiteral("fade_ms"), 10000}},
        0);
    stroke.points = {{0.25, 0.5}, {0.75, 0.5}};
    QVERIFY(call(QStringLiteral("remoteStroke"), stroke.toVariantMap()).isSuccess());
    QCOMPARE(app->strokes().size(), 1);
    // Mapped onto the whole window: no letterbox.
    QCOMPARE(app->canvas()->imageRect(), QRectF(engineOf(id)->view()->rect()));
    // Stroke-coloured pixels where the points map: the middle of the window.
    QWidget *view = engineOf(id)->view();
    QVERIFY(cyanNear(view, QPoint(view->width() / 2, view->height() / 2)));
    QVERIFY(
        !ScreenArtifacts::saveScreenshot(window, QStringLiteral("presenter_overlay_with_stroke")).isEmpty());

    QVERIFY(call(QStringLiteral("remoteStroke"), 5).isError());
    QVERIFY(call(QStringLiteral("clearStrokes"), {}).isSuccess());
    QVERIFY(app->strokes().isEmpty());
    QVERIFY(call(QStringLiteral("updateDisplay"), {}).isSuccess());
    QVERIFY(call(QStringLiteral("updateDisplay"),
                 QVariantMap {{QStringLiteral("displayId"), 2}, {QStringLiteral("displayIndex"), QVariant()}})
                .isSuccess());
    QVariantMap second = nulls;
    second.insert(QStringLiteral("displayId"), qint64(2));
    QTRY_COMPARE(announcements().value(id), (QList<QVariantMap> {nulls, nulls, second}));
    QCOMPARE(window->size(), QSize(960, 600));
}

void TestShareWindows::overlayPrunesExpiredStrokes()
{
    const qint64 id = MultiWindowPlugin::instance().createWindow(launch(
        {{QStringLiteral("kind"), QStringLiteral("presenter_overlay")}, {QStringLiteral("displayId"), 1}}));
    QVERIFY(id > 0);
    _windows << id;
    PresenterOverlayWindowApp *app = appOf<PresenterOverlayWindowApp>(id);
    qint64 now = 1'000'000;
    app->setClock([&now] { return now; });

    // Ticks with nothing to remove do not repaint.
    const int ticks = app->pruneTicks();
    QTRY_VERIFY(app->pruneTicks() >= ticks + 2);
    QCOMPARE(app->redraws(), 0);

    QVERIFY(app->handleCall({QStringLiteral("remoteStroke"),
                             QVariantMap {{QStringLiteral("fade_ms"), 200},
                                          {QStringLiteral("id"), QStringLiteral("a")}}})
                .isSuccess());
    QVERIFY(app->handleCall({QStringLiteral("remoteStroke"),
                             QVariantMap {{QStringLiteral("id"), QStringLiteral("b")}}})
                .isSuccess());
    QCOMPARE(app->redraws(), 2);
    // Not yet expired: the next tick keeps both and does not repaint.
    const int before = app->pruneTicks();
    QTRY_VERIFY(app->pruneTicks() > before);
    QCOMPARE(app->strokes().size(), 2);
    QCOMPARE(app->redraws(), 2);
    // The 200 ms stroke expires; the first tick after it removes it (at most one period late).
    now += 201;
    const int expiredAt = app->pruneTicks();
    QTRY_COMPARE(app->strokes().size(), 1);
    QCOMPARE(app->pruneTicks(), expiredAt + 1);
    QCOMPARE(app->redraws(), 3);
    QCOMPARE(app->strokes().first().id, QStringLiteral("b"));
    QCOMPARE(announcements().value(id).first().value(QStringLiteral("displayId")).toLongLong(), 1);
}

namespace {

CallControlWindowApp *callWindowOf(testing::DemoClient &client)
{
    const auto id = client.cubit.callControlWindowDriver()->callControlWindow().windowId();
    return id ? appOf<CallControlWindowApp>(*id) : nullptr;
}

QWidget *topOf(std::optional<qint64> id)
{
    Engine *engine = id ? engineOf(*id) : nullptr;
    return engine ? engine->topLevelWindow() : nullptr;
}

// A fake engine that carries media to the other one, sending under the person's name.
QStringList linkedEngine(const QString &name)
{
    return fakes::fakeEngineEnvironment() << QStringLiteral("VESK_FAKE_ENGINE_NAME=") + name;
}

// Ana and Bruno signed in to one local service, each in a main window of their own, with two fake engines:
// what one sends reaches the other over their own loopback link.
struct LinkedPair
{
    bool signIn()
    {
        return listening && ana.signIn(QStringLiteral("ana@vesk.local"))
            && bruno.signIn(QStringLiteral("bruno@vesk.local"));
    }

    testing::MainWindowEngine anaMain {1000};
    testing::MainWindowEngine brunoMain {1001};
    fakes::DemoService service;
    bool listening = service.listen({});
    testing::DemoClient ana {service.chat().baseUrl(), service.account().baseUrl(),
                             testing::mainWindowOptions(1000), linkedEngine(QStringLiteral("Ana"))};
    testing::DemoClient bruno {service.chat().baseUrl(), service.account().baseUrl(),
                               testing::mainWindowOptions(1001), linkedEngine(QStringLiteral("Bruno"))};
};

// Whether the frames a socket read are whole 1280 x 720 JPEG pictures that change from one to the next.
void checkMovingPictures(const QSignalSpy &frames)
{
    QVERIFY(frames.size() >= 2);
    const QByteArray first = frames.first().first().toByteArray();
    const QByteArray last = frames.last().first().toByteArray();
    QVERIFY(first.startsWith("\xff\xd8"));
    QCOMPARE(QImage::fromData(first, "JPEG").size(), QSize(1280, 720));
    QCOMPARE(QImage::fromData(last, "JPEG").size(), QSize(1280, 720));
    QVERIFY(first != last);
}

} // namespace

void TestShareWindows::wholeShareBetweenTwoClients()
{
    LinkedPair pair;
    QVERIFY(pair.signIn());
    auto &[anaMain, brunoMain, service, listening, ana, bruno] = pair;
    const QString brunoId = *bruno.client.userId();

    // Ana calls Bruno; Bruno accepts: both call-control windows open at 80 % of the main window.
    WorkspaceMemberEntity brunoMember;
    brunoMember.id = brunoId;
    brunoMember.email = brunoId;
    brunoMember.username = QStringLiteral("bruno");
    brunoMember.name = QStringLiteral("Bruno");
    brunoMember.isOnline = true;
    QVERIFY(ana.cubit.initiateDirectCall(brunoMember));
    QTRY_VERIFY(bruno.state().incomingCallPeerId.has_value());
    bruno.cubit.acceptDirectCall();
    QTRY_COMPARE(ana.state().activeDirectCallPeerId, std::optional<QString>(brunoId));
    CallControlWindowApp *anaCall = callWindowOf(ana);
    CallControlWindowApp *brunoCall = callWindowOf(bruno);
    QVERIFY(anaCall && brunoCall);
    const auto anaCallId = ana.cubit.callControlWindowDriver()->callControlWindow().windowId();
    const auto brunoCallId = bruno.cubit.callControlWindowDriver()->callControlWindow().windowId();
    _windows << *anaCallId << *brunoCallId;
    QTRY_COMPARE(topOf(anaCallId)->size(), QSize(1024, 576));
    QTRY_COMPARE(topOf(brunoCallId)->size(), QSize(1024, 576));
    QVERIFY(topOf(anaCallId)->isVisible() && topOf(brunoCallId)->isVisible());
    // Each engine reached the other at the address of its session description.
    QTRY_COMPARE(ana.call.state().session.status, CallStatus::connected);
    QTRY_COMPARE(bruno.call.state().session.status, CallStatus::connected);

    // Ana shares "Monitor principal", chosen with the keyboard.
    QToolButton *share = anaCall->content().bar()->shareButton();
    QTest::mouseClick(share, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // The engine lists "Monitor lateral" first.
    QVERIFY(menu->actions().at(1)->text().contains(QStringLiteral("Monitor principal")));
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(anaCall->model().isScreenSharing());
    PresenterOverlayWindowManager &overlayManager = ana.cubit.callControlWindowDriver()->presenterOverlay();
    QTRY_VERIFY(overlayManager.windowId().has_value());
    const qint64 overlayId = *overlayManager.windowId();
    _windows << overlayId;
    QWidget *overlayWindow = topOf(overlayId);
    QTRY_VERIFY(overlayWindow->isVisible());
    QCOMPARE(overlayWindow->windowTitle(), QStringLiteral("Tela compartilhada - Vesk"));
    QCOMPARE(overlayWindow->size(), QSize(960, 600));
    CallControlPreviewArea *anaPreview = anaCall->content().preview();
    QTRY_VERIFY(anaPreview->presenterCard()->isVisible());

    // Ana's share reaches Bruno through the two engines: his preview goes from spinner to frame.
    ScreenPreview *brunoScreen = brunoCall->content().preview()->screenPreview();
    QTRY_VERIFY(brunoScreen->isVisible());
    QTRY_VERIFY(brunoScreen->frames()->hasFrame());
    QVERIFY(brunoScreen->expandButton()->isVisible());

    // "Ver em tela maior": the viewer shows the frames letterboxed, a moving picture of Ana's screen.
    QTest::mouseClick(brunoScreen->expandButton(), Qt::LeftButton);
    RemoteScreenWindowManager &viewerManager = bruno.call.remoteScreenWindowManager();
    QTRY_VERIFY(viewerManager.windowId().has_value());
    const qint64 viewerId = *viewerManager.windowId();
    _windows << viewerId;
    RemoteScreenWindowApp *viewer = appOf<RemoteScreenWindowApp>(viewerId);
    QVERIFY(viewer);
    QSignalSpy viewerFrames(viewer->socket(), &RemoteScreenSocket::frameReceived);
    QTRY_VERIFY(topOf(viewerId)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(viewerFrames.size() >= 10, 15000);
    checkMovingPictures(viewerFrames);
    QTRY_VERIFY(viewer->frames()->hasFrame());
    const QRectF fitted = viewer->frames()->imageTarget();
    QVERIFY(std::abs(fitted.width() / fitted.height() - 16.0 / 9.0) < 0.01);
    QVERIFY(fitted.height() < topOf(viewerId)->height());

    // Bruno draws on it: one "screen_annotation" reaches Ana's overlay and call-control window. The
    // two windows' clocks stand still, so the stroke is still whole when they are photographed.
    PresenterOverlayWindowApp *overlay = appOf<PresenterOverlayWindowApp>(overlayId);
    const qint64 frozen = QDateTime::currentMSecsSinceEpoch();
    viewer->setClock([frozen] { return frozen; });
    overlay->setClock([frozen] { return frozen; });
    const QRectF image = viewer->canvas()->imageRect();
    drag(viewer->canvas(), (image.topLeft() + QPointF(0.25 * image.width(), 0.5 * image.height())).toPoint(),
         (image.topLeft() + QPointF(0.75 * image.width(), 0.5 * image.height())).toPoint());
    QTRY_COMPARE(service.chat().receivedOfType(QStringLiteral("screen_annotation")).size(), 1);
    QTRY_COMPARE(overlay->strokes().size(), 1);
    QTRY_COMPARE(anaCall->model().strokes().size(), 1);
    QVERIFY(overlay->strokes().first().userName.startsWith(QStringLiteral("Bruno")));
    QCOMPARE(overlay->strokes().first().points, viewer->strokes().first().points);
    QWidget *overlayView = engineOf(overlayId)->view();
    QVERIFY(cyanNear(overlayView, QPoint(overlayView->width() / 2, overlayView->height() / 2)));
    QVERIFY(cyanNear(engineOf(viewerId)->view(), image.center().toPoint()));
    QVERIFY(!ScreenArtifacts::saveScreenshot(topOf(viewerId), QStringLiteral("two_clients_viewer_stroke"))
                 .isEmpty());
    QVERIFY(!ScreenArtifacts::saveScreenshot(overlayView, QStringLiteral("two_clients_overlay_stroke"))
                 .isEmpty());

    // Closed as its title-bar button does: the call goes on; the next expand opens a fresh viewer.
    QVERIFY(topOf(viewerId)->close());
    QTRY_VERIFY(!viewerManager.windowId().has_value());
    QVERIFY(topOf(brunoCallId) && bruno.state().activeDirectCallPeerId.has_value());
    QTest::mouseClick(brunoScreen->expandButton(), Qt::LeftButton);
    QTRY_VERIFY(viewerManager.windowId().has_value());
    const qint64 freshId = *viewerManager.windowId();
    _windows << freshId;
    QVERIFY(freshId != viewerId);
    QTRY_VERIFY(appOf<RemoteScreenWindowApp>(freshId)->frames()->hasFrame());

    // Ana turns her camera on: Bruno's engine serves it, and his window shows it in her card.
    QTest::mouseClick(anaCall->content().bar()->cameraButton(), Qt::LeftButton);
    QTRY_VERIFY(brunoCall->model().cameraSocket());
    QSignalSpy cameraFrames(brunoCall->model().cameraSocket(), &RemoteScreenSocket::frameReceived);
    QTRY_VERIFY_WITH_TIMEOUT(cameraFrames.size() >= 5, 15000);
    checkMovingPictures(cameraFrames);
    FrameStreamView *anaCard = brunoCall->content().preview()->peerCard()->streamView();
    QTRY_VERIFY(anaCard->isVisible() && anaCard->hasFrame());
    QCOMPARE(anaCard->frameSize(), QSize(1280, 720));

    // Ana stops sharing: her overlay hides; Bruno's engine ends the remote screen, which closes his
    // viewer and his preview's socket. Her camera goes on.
    QTest::mouseClick(anaPreview->presenterCard()->stopButton(), Qt::LeftButton);
    QTRY_VERIFY(!anaCall->model().isScreenSharing());
    QTRY_VERIFY(!overlayWindow->isVisible());
    QTRY_VERIFY(!brunoCall->model().screenSocket());
    QTRY_VERIFY(!topOf(freshId)->isVisible());
    QVERIFY(!brunoScreen->isVisible());
    QVERIFY(!bruno.call.remoteScreenPort());
    QVERIFY(brunoCall->model().cameraSocket());

    // Ana hangs up: both windows blank and hide, the camera is off and no frame socket stays open.
    QTest::mouseClick(anaCall->content().bar()->hangupButton(), Qt::LeftButton);
    QTRY_VERIFY(!topOf(anaCallId)->isVisible() && !topOf(brunoCallId)->isVisible());
    for (CallControlWindowApp *app : {anaCall, brunoCall}) {
        QTRY_COMPARE(app->model().title(), QStringLiteral("Chamada"));
        QVERIFY(!app->model().screenSocket() && !app->model().cameraSocket());
    }
    QTRY_VERIFY(!bruno.call.remoteCameraPort());
    QVERIFY(!ana.call.cameraPushPort() && !ana.call.remoteCameraPort() && !ana.call.remoteScreenPort());
    QVERIFY(!ana.engineRequests(QStringLiteral("camera.stop")).isEmpty());
}

void TestShareWindows::huddleOfTwoCarriesTheScreen()
{
    LinkedPair pair;
    QVERIFY(pair.signIn());
    auto &[anaMain, brunoMain, service, listening, ana, bruno] = pair;

    // Both in the room: the mesh of two links their engines.
    const QString room = fakes::DemoSeed::voiceRoomId();
    ana.cubit.toggleHuddle(room);
    QTRY_COMPARE(service.chat().huddleParticipants(room).size(), 1);
    bruno.cubit.toggleHuddle(room);
    QTRY_COMPARE(ana.call.state().session.status, CallStatus::connected);
    QTRY_COMPARE(bruno.call.state().session.status, CallStatus::connected);
    for (testing::DemoClient *client : {&ana, &bruno}) {
        const auto id = client->cubit.callControlWindowDriver()->callControlWindow().windowId();
        QVERIFY(id);
        _windows << *id;
    }

    // Ana's share reaches Bruno; Bruno leaving ends it on his side, and Ana's engine hangs up.
    fakes::waitVoidTask(ana.call.toggleScreenShare());
    QVERIFY(ana.call.state().session.isScreenSharing);
    QTRY_VERIFY(bruno.call.remoteScreenPort());
    QVERIFY(!ana.call.remoteScreenPort());
    bruno.cubit.leaveHuddle();
    QTRY_VERIFY(!bruno.call.remoteScreenPort());
    QTRY_VERIFY(!ana.engineRequests(QStringLiteral("call.hangup")).isEmpty());
}

QTEST_MAIN(TestShareWindows)
#include "tst_share_windows.moc"
