// Frame-socket and engine-request throughput. Every figure is printed with its ratio to a baseline
// measured in the same run, so machines of different speed compare:
//   (a) framing: 1280 x 720 RGBA frames read through RemoteScreenSocket vs a bare QTcpSocket read of
//       the same bytes (goal: ratio >= 0.8);
//   (b) remote screen: JPEG frames reassembled and decoded to QImage, frames per second (goal >= 60
//       on 2 cores), against decoding the same frames from memory;
//   (c) camera push: raw 1280 x 720 frames through CameraPushSocket with its back-pressure, against a
//       bare socket that writes a frame whenever its buffer has drained;
//   (d) JSON-lines request round trip to the fake engine through CallBridge (median, p99), against
//       the same request written to the same engine on a bare QProcess.
// The load generators run on their own threads with blocking sockets, so they do not share the
// measured event loop. A part whose frames or answers do not all arrive fails the bench.

#include "../bench_verdict.h"
#include "core/outcome.h"
#include "engine/call_bridge.h"
#include "engine/camera_push_socket.h"
#include "engine/remote_screen_socket.h"
#include "fakes/encoded_picture.h"
#include "fakes/task_wait.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>

using namespace vesk;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr qsizetype kRawFrameBytes = qsizetype(kWidth) * kHeight * 4;

QByteArray prefixed(const QByteArray &payload)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), header.data());
    return header + payload;
}

// Serves `frames` copies of `payload` to the first client on its own thread, then closes.
class FrameWriter
{
public:
    FrameWriter(QByteArray payload, int frames)
        : _thread(QThread::create([this, payload = std::move(payload), frames] { run(payload, frames); }))
    {
        _thread->start();
        while (_port.load() == 0)
            QThread::msleep(1);
    }
    ~FrameWriter()
    {
        _thread->wait();
        delete _thread;
    }
    quint16 port() const { return _port.load(); }

private:
    void run(const QByteArray &payload, int frames)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        _port.store(server.serverPort());
        if (!server.waitForNewConnection(30000))
            return;
        QTcpSocket *socket = server.nextPendingConnection();
        const QByteArray frame = prefixed(payload);
        for (int i = 0; i < frames; ++i) {
            socket->write(frame);
            while (socket->bytesToWrite() > 4 * frame.size())
                socket->waitForBytesWritten(1000);
        }
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(1000)) { }
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(5000);
    }

    std::atomic<quint16> _port {0};
    QThread *_thread;
};

// Reads and counts length-prefixed frames from the first client on its own thread.
class FrameReader
{
public:
    FrameReader()
        : _thread(QThread::create([this] { run(); }))
    {
        _thread->start();
        while (_port.load() == 0)
            QThread::msleep(1);
    }
    ~FrameReader()
    {
        _stop.store(true);
        _thread->wait();
        delete _thread;
    }
    quint16 port() const { return _port.load(); }
    qint64 frames() const { return _frames.load(); }

private:
    void run()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        _port.store(server.serverPort());
        if (!server.waitForNewConnection(30000))
            return;
        QTcpSocket *socket = server.nextPendingConnection();
        qint64 pending = -1;
        QByteArray buffer;
        while (!_stop.load()) {
            if (!socket->waitForReadyRead(50) && socket->state() != QAbstractSocket::ConnectedState)
                break;
            buffer += socket->readAll();
            for (;;) {
                if (pending < 0 && buffer.size() >= 4) {
                    pending = qFromBigEndian<quint32>(buffer.constData());
                    buffer.remove(0, 4);
                }
                if (pending < 0 || buffer.size() < pending)
                    break;
                buffer.remove(0, pending);
                pending = -1;
                _frames.fetch_add(1);
            }
        }
    }

    std::atomic<quint16> _port {0};
    std::atomic<qint64> _frames {0};
    std::atomic<bool> _stop {false};
    QThread *_thread;
};

void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs a task to its end without the fixed sleeps of the test helpers, which would swamp a round trip;
// nothing when it did not end within 15 s.
template<typename T> std::optional<T> runTask(QCoro::Task<T> task)
{
    QObject context;
    std::optional<T> result;
    QCoro::connect(std::move(task), &context, [&result](const T &value) { result = value; });
    waitUntil([&result] { return result.has_value(); }, 15000);
    return result;
}

void printRatio(const char *label, double value, const char *unit, double baseline, const char *goal,
                bool met = true)
{
    std::printf("%-44s %10.1f %-6s baseline %10.1f  ratio %.2f  %s%s\n", label, value, unit, baseline,
                baseline > 0 ? value / baseline : 0.0, goal, verdict(met));
}

// Bytes per second of a bare socket reading `frames` raw frames; nothing when not all of them came.
std::optional<double> bareRead(const QByteArray &payload, int frames)
{
    FrameWriter writer(payload, frames);
    QTcpSocket socket;
    qint64 received = 0;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll().size(); });
    QElapsedTimer timer;
    timer.start();
    socket.connectToHost(QHostAddress::LocalHost, writer.port());
    const qint64 total = qint64(frames) * (payload.size() + 4);
    waitUntil([&] { return received >= total; }, 60000);
    if (received < total)
        return std::nullopt;
    return received / (timer.nsecsElapsed() / 1e9);
}

// Frames per second through RemoteScreenSocket, `onFrame` seeing every payload; nothing when not all of
// them came.
std::optional<double> framedRead(const QByteArray &payload, int frames,
                                 const std::function<void(const QByteArray &)> &onFrame)
{
    FrameWriter writer(payload, frames);
    RemoteScreenSocket socket;
    int received = 0;
    QObject::connect(&socket, &RemoteScreenSocket::frameReceived, [&](const QByteArray &frame) {
        onFrame(frame);
        ++received;
    });
    QElapsedTimer timer;
    timer.start();
    if (vesk::fakes::waitTask(socket.connectToPort(writer.port())) != true)
        return std::nullopt;
    waitUntil([&] { return received >= frames; }, 120000);
    if (received < frames)
        return std::nullopt;
    return received / (timer.nsecsElapsed() / 1e9);
}

QByteArray rawFrame()
{
    QByteArray frame(kRawFrameBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < frame.size(); ++i)
        frame[i] = char(i * 31 % 251);
    return frame;
}

QByteArray jpegFrame()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kWidth, kHeight);
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(200, 180, 40));
    painter.fillRect(image.rect(), gradient);
    painter.setFont(QFont(QStringLiteral("Sans"), 28));
    for (int y = 40; y < kHeight; y += 48)
        painter.drawText(20, y,
                         QStringLiteral("Planilha trimestral — linha %1: 1234,56  7890,12  3456,78").arg(y));
    painter.end();
    return fakes::encodedPicture(image, "JPEG", 80);
}

// Each part answers why it measured nothing, or nullptr.
const char *framing()
{
    const QByteArray frame = rawFrame();
    const int frames = 120;
    const std::optional<double> bare = bareRead(frame, frames);
    if (!bare)
        return "(a) the bare socket did not receive every frame";
    const std::optional<double> fps = framedRead(frame, frames, [](const QByteArray &) {});
    if (!fps)
        return "(a) RemoteScreenSocket did not deliver every frame";
    const double rate = *fps * (frame.size() + 4) / 1e6;
    printRatio("(a) framing, 1280x720 RGBA frames", rate, "MB/s", *bare / 1e6, "goal ratio >= 0.8",
               rate / (*bare / 1e6) >= 0.8);
    return nullptr;
}

const char *remoteScreen()
{
    const QByteArray jpeg = jpegFrame();
    const int frames = 300;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i)
        QImage::fromData(jpeg, "JPEG");
    const double decodeOnly = frames / (timer.nsecsElapsed() / 1e9);
    int bad = 0;
    const std::optional<double> fps = framedRead(
        jpeg, frames, [&bad](const QByteArray &payload) { bad += QImage::fromData(payload).isNull(); });
    if (!fps)
        return "(b) RemoteScreenSocket did not deliver every JPEG frame";
    if (bad > 0)
        return "(b) a reassembled JPEG frame did not decode";
    std::printf("    JPEG frame %lld bytes, every frame decoded\n", qlonglong(jpeg.size()));
    printRatio("(b) remote screen, JPEG reassembled+decoded", *fps, "fps", decodeOnly,
               "goal >= 60 fps on 2 cores", *fps >= 60);
    return nullptr;
}

double pushFor(int durationMs, const std::function<bool(const QByteArray &)> &push, const FrameReader &reader,
               qint64 *skipped)
{
    const QByteArray frame = rawFrame();
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!push(frame))
            ++*skipped;
    });
    tick.start();
    waitUntil([&] { return timer.elapsed() >= durationMs; }, durationMs + 1000);
    tick.stop();
    const qint64 frames = reader.frames();
    return frames / (timer.nsecsElapsed() / 1e9);
}

const char *cameraPush()
{
    const int durationMs = 3000;
    qint64 bareSkipped = 0;
    double bare = 0;
    {
        FrameReader reader;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, reader.port());
        socket.waitForConnected(5000);
        bare = pushFor(
            durationMs,
            [&socket](const QByteArray &frame) {
                if (socket.bytesToWrite() > 0)
                    return false;
                socket.write(prefixed(frame));
                return true;
            },
            reader, &bareSkipped);
    }
    qint64 skipped = 0;
    double fps = 0;
    {
        FrameReader reader;
        CameraPushSocket socket;
        if (vesk::fakes::waitTask(socket.connectToPort(reader.port())) != true)
            return "(c) CameraPushSocket did not connect";
        fps = pushFor(
            durationMs, [&socket](const QByteArray &frame) { return socket.pushFrame(frame); }, reader,
            &skipped);
    }
    if (bare <= 0)
        return "(c) the bare socket delivered no frame";
    if (fps <= 0)
        return "(c) CameraPushSocket delivered no frame";
    std::printf("    skipped by back-pressure: %lld (bare socket held back %lld)\n", qlonglong(skipped),
                qlonglong(bareSkipped));
    printRatio("(c) camera push, raw 1280x720 frames", fps, "fps", bare, "back-pressure on");
    return nullptr;
}

struct Percentiles
{
    double median;
    double p99;
};

Percentiles percentiles(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

// The id of the engine's response on `line`, or nothing for any other line.
QByteArray responseId(const QByteArray &line)
{
    if (!line.contains("\"type\":\"response\""))
        return {};
    const qsizetype at = line.indexOf("\"id\":\"");
    if (at < 0)
        return {};
    const qsizetype from = at + 6;
    return line.mid(from, line.indexOf('"', from) - from);
}

const char *roundTrip()
{
    const int requests = 2000;
    const QString engine = QStringLiteral(VESK_BIN_DIR) + QStringLiteral("/corvanek_call_engine_linux_amd64");
    std::vector<double> bare;
    {
        QProcess process;
        process.start(engine, {});
        if (!process.waitForStarted(5000))
            return "(d) the engine did not start";
        QByteArray buffer;
        int lines = 0;
        QByteArray answered;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
            buffer += process.readAllStandardOutput();
            const qsizetype end = buffer.lastIndexOf('\n');
            for (const QByteArray &line : buffer.left(end).split('\n')) {
                ++lines;
                if (const QByteArray id = responseId(line); !id.isEmpty())
                    answered = id;
            }
            buffer = buffer.mid(end + 1);
        });
        waitUntil([&] { return lines >= 1; }, 5000);
        for (int i = 0; i < requests; ++i) {
            const QByteArray id = QByteArray::number(i);
            QElapsedTimer timer;
            timer.start();
            process.write("{\"id\":\"" + id
                          + "\",\"type\":\"request\",\"method\":\"screen.stop\",\"payload\":{}}\n");
            waitUntil([&] { return answered == id; }, 5000);
            if (answered != id)
                return "(d) the engine did not answer a request written to it";
            bare.push_back(timer.nsecsElapsed() / 1e3);
        }
        process.closeWriteChannel();
        process.waitForFinished(3000);
    }
    std::vector<double> bridged;
    {
        CallBridge::Options options;
        options.executableDir = QStringLiteral(VESK_BIN_DIR);
        CallBridge bridge(options);
        if (runTask(bridge.boot()) != true)
            return "(d) CallBridge did not start the engine";
        for (int i = 0; i < requests; ++i) {
            QElapsedTimer timer;
            timer.start();
            const std::optional<Outcome<Done>> outcome = runTask(bridge.stopScreenCapture());
            if (!outcome || !outcome->ok())
                return "(d) the engine did not answer a request sent through CallBridge";
            bridged.push_back(timer.nsecsElapsed() / 1e3);
        }
    }
    const Percentiles b = percentiles(bare);
    const Percentiles m = percentiles(bridged);
    printRatio("(d) request round trip, median", m.median, "us", b.median, "lower is better");
    printRatio("(d) request round trip, p99", m.p99, "us", b.p99, "lower is better");
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Keep the engine's own log lines out of the figures.
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}"));
    std::printf("bench_frames on %d cores\n", QThread::idealThreadCount());
    for (const auto part : {framing, remoteScreen, cameraPush, roundTrip}) {
        if (const char *why = part())
            return notMeasured("bench_frames", why);
    }
    return benchStatus();
}
