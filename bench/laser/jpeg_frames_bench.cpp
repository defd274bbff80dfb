// The remote-screen viewer under a live stream: a 960 × 600 viewer fed 1280 × 720 JPEG frames at 30
// frames a second for four seconds by a frame server on its own thread. Prints the GUI thread's CPU
// time per painted frame as a ratio to decoding the same frames alone (goal at most 1.3) and the
// frames painted per second (goal at least 29), and the CPU time of all threads per painted frame.

#include "../bench_cpu_time.h"
#include "../bench_verdict.h"
#include "app_entry.h"
#include "fakes/encoded_picture.h"
#include "fakes/fake_frame_server.h"
#include "features/chat/presentation/windows/frame_stream_view.h"
#include "features/chat/presentation/windows/remote_screen_window_app.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "sub_window_sizing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace vesk;

namespace {

constexpr int kFrameIntervalMs = 33;
constexpr int kRunMs = 4000;
constexpr int kDistinctFrames = 30;

// Slides with a moving block and some text, as a shared screen changes from frame to frame.
QList<QByteArray> frames()
{
    QList<QByteArray> list;
    for (int i = 0; i < kDistinctFrames; ++i) {
        QImage image(1280, 720, QImage::Format_RGB32);
        image.fill(QColor(0xF1, 0xF5, 0xF9));
        QPainter painter(&image);
        painter.fillRect(QRect(40 + i * 30, 120, 300, 200), QColor(0x1E, 0x3A, 0x8A));
        painter.setFont(QFont(QStringLiteral("sans"), 28));
        painter.drawText(QRect(60, 30, 1160, 60), QStringLiteral("Roteiro do trimestre %1").arg(i));
        for (int line = 0; line < 8; ++line)
            painter.drawText(QRect(60, 360 + line * 40, 1160, 40),
                             QStringLiteral("Item %1 da lista de entregas da semana").arg(line));
        painter.end();
        QByteArray bytes = fakes::encodedPicture(image, "JPG", 80);
        list.append(bytes);
    }
    return list;
}

int windowEntry(Engine *engine, int, const char *const *)
{
    return runAppEntry(*engine);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<QByteArray> payloads = frames();

    // Decoding alone, on this thread: the baseline.
    const double decodeStart = threadCpuMs();
    for (int round = 0; round < 4; ++round) {
        for (const QByteArray &payload : payloads) {
            if (FrameStreamRendering::decode(payload).isNull())
                return notMeasured("bench_jpeg_frames", "a frame did not decode");
        }
    }
    const double decodeMs = (threadCpuMs() - decodeStart) / (4 * payloads.size());

    // The server writes from its own thread so that its work is not counted as the viewer's.
    QThread serverThread;
    serverThread.start();
    auto *server = new fakes::FakeFrameServer;
    server->moveToThread(&serverThread);
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server, [server, &port] { port = server->listen() ? server->port() : 0; },
        Qt::BlockingQueuedConnection);
    if (!port)
        return notMeasured("bench_jpeg_frames", "the frame server could not listen");

    Engine mainWindow(1, QString());
    MultiWindowPlugin::registerWith(PluginRegistrar(mainWindow, QStringLiteral("MultiWindowPlugin")));
    MultiWindowPlugin::instance().setAppEntry(&windowEntry, {});
    MultiWindowPlugin::instance().setWindowCreatedCallback(
        [](Engine &created) { host::SubWindowSizing::instance().onSubWindowCreated(created); });
    const QJsonObject argument {{QStringLiteral("kind"), QStringLiteral("remote_screen")},
                                {QStringLiteral("port"), port}};
    const qint64 id = MultiWindowPlugin::instance().createWindow(
        QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact)));
    Engine *engine = MultiWindowPlugin::instance().engine(id);
    auto *viewer = engine ? engine->findChild<RemoteScreenWindowApp *>() : nullptr;
    if (!viewer)
        return notMeasured("bench_jpeg_frames", "the viewer did not open");
    MultiWindowPlugin::instance().show(id);
    if (!QTest::qWaitFor([&] { return server->clientCount() == 1; }, 5000))
        return notMeasured("bench_jpeg_frames", "the viewer did not connect");

    // Painted frames are counted at the view's paint events after each decode.
    FrameStreamView *view = viewer->frames();
    qint64 painted = 0;
    qint64 lastPaintedDecode = 0;
    struct PaintCounter : QObject
    {
        std::function<void()> onPaint;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                onPaint();
            return false;
        }
    } counter;
    counter.onPaint = [&] {
        if (view->decodedFrames() != lastPaintedDecode) {
            lastPaintedDecode = view->decodedFrames();
            ++painted;
        }
    };
    view->installEventFilter(&counter);

    int next = 0;
    QMetaObject::invokeMethod(
        server,
        [&] {
            auto *sender = new QTimer(server);
            QObject::connect(sender, &QTimer::timeout, server,
                             [&] { server->broadcastFrame(payloads.at(next++ % payloads.size())); });
            sender->start(kFrameIntervalMs);
        },
        Qt::BlockingQueuedConnection);

    const double guiStart = threadCpuMs();
    const double processStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    const qint64 paintedBefore = painted;
    QEventLoop run;
    QTimer::singleShot(kRunMs, &run, &QEventLoop::quit);
    run.exec();
    const double guiMs = threadCpuMs() - guiStart;
    const double processMs = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    const qint64 shown = painted - paintedBefore;
    const double seconds = wall.nsecsElapsed() / 1e9;

    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    delete engine->topLevelWindow();

    if (shown == 0)
        return notMeasured("bench_jpeg_frames", "no frame was painted");
    const double perFrame = guiMs / shown;
    const double ratio = perFrame / decodeMs;
    const double fps = shown / seconds;
    std::printf(
        "JPEG frames, 1280 x 720 at 30 fps into a 960 x 600 viewer: decoding alone %.2f ms, GUI thread"
        " %.2f ms per painted frame, ratio %.2f (goal <= 1.3)%s; %.1f frames painted per second"
        " (goal >= 29)%s\n",
        decodeMs, perFrame, ratio, verdict(ratio <= 1.3), fps, verdict(fps >= 29));
    // Decoding and scaling run on pool threads: the whole process's time shows what they cost.
    std::printf("  all threads (viewer, its decoding pool and the frame server): %.2f ms per painted frame\n",
                processMs / shown);
    return benchStatus();
}
