// A stand-in for the call engine: speaks its JSON-lines protocol on stdin/stdout, serves JPEG frames on
// loopback ports and reads pushed camera frames. Two of them carry media to each other: the session
// descriptions an engine makes name a loopback port of its own, and given the peer's description it
// connects there (FakePeerLink). A screen shared or a camera turned on at one end makes the other end
// announce a remote screen or camera and serve a moving 1280 x 720 picture with the sender's name and a
// clock; stopping it, a hang-up or a peer that goes away ends it. The name is VESK_FAKE_ENGINE_NAME, else
// the login name. Once the link to the peer is up the engine reports the connection as connected.
// Tests shape its behaviour through the environment (the client passes it on only when a test
// injects it):
//   VESK_FAKE_ENGINE_BREAK  comma-separated method=mode, mode one of
//       refuse        answer with an error
//       silent        never answer
//       malformed     answer with a payload that is not an object
//       empty         answer with an empty payload (no sdp, no port, no lists)
//       slow:<ms>     answer after a delay
//       held          do the work at once, but hold the answer until "fake.release" names the method
//       exit:<code>   exit at once with that code
//       crash         abort at once
//       garbage       write undecodable lines before the answer
//       deaf          stop reading standard input after this request (a stuck engine)
//   VESK_FAKE_ENGINE_STATS_MS  interval of "call.frame_stats" events (none when unset)
//   VESK_FAKE_ENGINE_CONNECTS  when "1", a negotiation that completes (an answer created, or a remote
//       answer set) reports "call.state_change" {"connection_state": "connected"} without waiting for
//       the link
// Test-only requests: "fake.emit" {event, payload} writes that event; "fake.remote_screen" and
// "fake.remote_camera" {active} start or stop serving frames and announce them; "fake.release" {method}
// writes the answers held for that method and says how many ("released"); "fake.received"
// answers with the requests received so far (pushes only counted, and the largest push's bytes), the ids
// answered before it and the camera frames read.

#include "encoded_picture.h"
#include "fakes/fake_frame_server.h"
#include "fakes/fake_peer_link.h"
#include "fakes/fake_remote_stream.h"
#include "fakes/synthetic_picture.h"

#include <QColor>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <utility>

using vesk::fakes::encodedPicture;
using vesk::fakes::FakeFrameServer;
using vesk::fakes::FakePeerLink;
using vesk::fakes::FakeRemoteStream;
using vesk::fakes::SyntheticPicture;

namespace {

QString candidate(quint16 port)
{
    return QStringLiteral("candidate:1 1 tcp 2122260223 127.0.0.1 %1 typ host").arg(port);
}

// The session description names this engine's own link port, where the peer connects.
QString sdp(const QString &kind, quint16 port)
{
    return QStringLiteral("v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                          "a=group:BUNDLE 0\r\nm=audio %2 TCP/RTP/SAVPF 111\r\nc=IN IP4 127.0.0.1\r\n"
                          "a=ice-ufrag:fake\r\na=ice-pwd:fakepasswordfakepassword\r\n"
                          "a=fingerprint:sha-256 00:11:22:33\r\na=setup:%1\r\na=mid:0\r\na=sendrecv\r\n"
                          "a=rtpmap:111 opus/48000/2\r\n%3\r\n")
        .arg(kind == QStringLiteral("answer") ? QStringLiteral("active") : QStringLiteral("actpass"))
        .arg(port)
        .arg(candidate(port));
}

QString engineName()
{
    for (const char *variable : {"VESK_FAKE_ENGINE_NAME", "USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Vesk");
}

QJsonArray displays()
{
    return {QJsonObject {{QStringLiteral("id"), 1},
                         {QStringLiteral("name"), QStringLiteral("Monitor lateral")},
                         {QStringLiteral("width"), 1920},
                         {QStringLiteral("height"), 1080},
                         {QStringLiteral("is_primary"), false}},
            QJsonObject {{QStringLiteral("id"), 2},
                         {QStringLiteral("name"), QStringLiteral("Monitor principal")},
                         {QStringLiteral("width"), 2560},
                         {QStringLiteral("height"), 1440},
                         {QStringLiteral("is_primary"), true}}};
}

QJsonArray windows()
{
    return {QJsonObject {{QStringLiteral("id"), 4101},
                         {QStringLiteral("title"), QStringLiteral("Planilha")},
                         {QStringLiteral("owner_name"), QStringLiteral("Calc")},
                         {QStringLiteral("width"), 1200},
                         {QStringLiteral("height"), 800}},
            QJsonObject {{QStringLiteral("id"), 4102},
                         {QStringLiteral("title"), QStringLiteral("Terminal")},
                         {QStringLiteral("owner_name"), QJsonValue()},
                         {QStringLiteral("width"), 800},
                         {QStringLiteral("height"), 600}}};
}

// What a share shows the peer: the display's name or the window's title.
QString shareCaption(const QJsonObject &start)
{
    const bool window = start.value(QStringLiteral("target_kind")).toString() == QStringLiteral("window");
    const int id = start.value(QStringLiteral("display_id")).toInt();
    for (const QJsonValue &target : window ? windows() : displays()) {
        if (target.toObject().value(QStringLiteral("id")).toInt() == id)
            return target.toObject()
                .value(window ? QStringLiteral("title") : QStringLiteral("name"))
                .toString();
    }
    return window ? QStringLiteral("Janela") : QStringLiteral("Tela inteira");
}

int framesPerSecond(const QJsonObject &payload)
{
    return std::clamp(payload.value(QStringLiteral("fps")).toInt(15), 15, 30);
}

class FakeEngine : public QObject
{
public:
    FakeEngine()
        : _stdin(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
        , _link(engineName())
    {
        _link.listen();
        connect(&_link, &FakePeerLink::linked, this, [this] {
            if (!_connects)
                event(QStringLiteral("call.state_change"),
                      {{QStringLiteral("connection_state"), QStringLiteral("connected")}});
        });
        connect(&_link, &FakePeerLink::peerStream, this,
                [this](const QString &stream, const QString &peer, const FakePeerLink::Stream &state) {
                    serveFromPeer(stream == QStringLiteral("screen"), peer, state);
                });
        for (const QString &item :
             qEnvironmentVariable("VESK_FAKE_ENGINE_BREAK").split(u',', Qt::SkipEmptyParts)) {
            const qsizetype eq = item.indexOf(u'=');
            if (eq > 0)
                _breaks.insert(item.left(eq).trimmed(), item.mid(eq + 1).trimmed());
        }
        connect(_stdin, &QSocketNotifier::activated, this, [this] { readInput(); });
        _connects = qEnvironmentVariable("VESK_FAKE_ENGINE_CONNECTS") == QStringLiteral("1");
        const int statsMs = qEnvironmentVariableIntValue("VESK_FAKE_ENGINE_STATS_MS");
        if (statsMs > 0) {
            auto *stats = new QTimer(this);
            connect(stats, &QTimer::timeout, this, [this] { emitStats(); });
            stats->start(statsMs);
        }
        std::fprintf(stderr, "fake engine: started\n");
        std::fflush(stderr);
        event(QStringLiteral("engine.ready"), {{QStringLiteral("version"), QStringLiteral("fake-1")}});
    }

private:
    void readInput()
    {
        char chunk[65536];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            // The client went away: an engine ends with its stdin.
            QCoreApplication::exit(0);
            _stdin->setEnabled(false);
            return;
        }
        _input.append(chunk, n);
        qsizetype newline;
        while ((newline = _input.indexOf('\n')) >= 0) {
            const QByteArray line = _input.left(newline);
            _input.remove(0, newline + 1);
            handle(line);
        }
    }

    void write(const QByteArray &line)
    {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    void event(const QString &name, const QJsonObject &payload)
    {
        write(QJsonDocument(QJsonObject {{QStringLiteral("type"), QStringLiteral("event")},
                                         {QStringLiteral("event"), name},
                                         {QStringLiteral("payload"), payload}})
                  .toJson(QJsonDocument::Compact));
    }

    void respond(const QString &id, const QJsonValue &payload, const QString &error = {})
    {
        QJsonObject response {{QStringLiteral("type"), QStringLiteral("response")},
                              {QStringLiteral("id"), id}};
        response.insert(QStringLiteral("payload"), payload);
        if (!error.isEmpty())
            response.insert(QStringLiteral("error"), QJsonObject {{QStringLiteral("message"), error}});
        const QByteArray line = QJsonDocument(response).toJson(QJsonDocument::Compact);
        if (const QString method = _holding.take(id); !method.isEmpty()) {
            _held[method].append({id, line});
            return;
        }
        write(line);
        _answered.append(id);
    }

    // The answers held for `method`, written now; how many there were.
    int release(const QString &method)
    {
        const QList<std::pair<QString, QByteArray>> held = _held.take(method);
        for (const auto &[id, line] : held) {
            write(line);
            _answered.append(id);
        }
        return int(held.size());
    }

    void handle(const QByteArray &line)
    {
        const QJsonObject request = QJsonDocument::fromJson(line).object();
        const QString id = request.value(QStringLiteral("id")).toString();
        const QString method = request.value(QStringLiteral("method")).toString();
        const QJsonObject payload = request.value(QStringLiteral("payload")).toObject();
        if (_breaks.value(method) == QStringLiteral("deaf"))
            _stdin->setEnabled(false);
        if (method == QStringLiteral("audio.push_pcm")) {
            const qint64 bytes
                = QByteArray::fromBase64(payload.value(QStringLiteral("pcm")).toString().toLatin1()).size();
            ++_pushedPcm;
            _pushedPcmBytes += bytes;
            _largestPcmPush = std::max(_largestPcmPush, bytes);
            respond(id, QJsonObject {});
            return;
        }
        _received.append(QJsonObject {{QStringLiteral("id"), id},
                                      {QStringLiteral("method"), method},
                                      {QStringLiteral("payload"), payload},
                                      {QStringLiteral("line"), QString::fromUtf8(line)}});
        const QString mode = _breaks.value(method);
        if (mode == QStringLiteral("silent"))
            return;
        if (mode.startsWith(QStringLiteral("exit:"))) {
            std::fflush(stdout);
            ::_exit(mode.mid(5).toInt());
        }
        if (mode == QStringLiteral("crash"))
            std::abort();
        if (mode == QStringLiteral("garbage")) {
            write("this is not json");
            write("[1,2,3]");
            write("\xff\xfe{\"type\":\"event\"}");
            write(R"({"type":"event","event":"call.state_change","payload":"connected"})");
            write(R"({"type":"response","id":"999999","payload":{}})");
        }
        if (mode == QStringLiteral("refuse")) {
            respond(id, QJsonObject {}, QStringLiteral("refused: ") + method);
            return;
        }
        if (mode == QStringLiteral("malformed")) {
            respond(id, QStringLiteral("not an object"));
            return;
        }
        if (mode == QStringLiteral("empty")) {
            respond(id, QJsonObject {});
            return;
        }
        if (mode == QStringLiteral("held"))
            _holding.insert(id, method);
        if (mode.startsWith(QStringLiteral("slow:"))) {
            QTimer::singleShot(mode.mid(5).toInt(), this,
                               [this, id, method, payload] { answer(id, method, payload); });
            return;
        }
        answer(id, method, payload);
    }

    void answer(const QString &id, const QString &method, const QJsonObject &payload)
    {
        const QString inSdp = payload.value(QStringLiteral("sdp")).toString();
        if (method == QStringLiteral("call.create_offer") || method == QStringLiteral("call.sfu_join")) {
            std::fprintf(stderr, "negotiating a=ice-pwd:fakepasswordfakepassword\n");
            std::fflush(stderr);
            respond(id, QJsonObject {{QStringLiteral("sdp"), sdp(QStringLiteral("offer"), _link.port())}});
            announceCandidate();
        } else if (method == QStringLiteral("call.create_answer")
                   || method == QStringLiteral("call.sfu_renegotiate")) {
            if (inSdp.isEmpty()) {
                respond(id, QJsonObject {}, QStringLiteral("missing sdp"));
            } else {
                respond(id,
                        QJsonObject {{QStringLiteral("sdp"), sdp(QStringLiteral("answer"), _link.port())}});
                announceCandidate();
                _link.connectToPeer(inSdp);
                reportConnected();
            }
        } else if (method == QStringLiteral("call.set_answer")) {
            respond(id, QJsonObject {}, inSdp.isEmpty() ? QStringLiteral("missing sdp") : QString());
            if (!inSdp.isEmpty()) {
                _link.connectToPeer(inSdp);
                reportConnected();
            }
        } else if (method == QStringLiteral("screen.list_displays")) {
            respond(id, QJsonObject {{QStringLiteral("displays"), displays()}});
        } else if (method == QStringLiteral("screen.list_windows")) {
            respond(id, QJsonObject {{QStringLiteral("windows"), windows()}});
        } else if (method == QStringLiteral("screen.start") || method == QStringLiteral("screen.stop")) {
            FakePeerLink::Stream share;
            share.active = method == QStringLiteral("screen.start");
            share.fps = framesPerSecond(payload);
            share.caption = shareCaption(payload);
            _link.setSending(QStringLiteral("screen"), share);
            respond(id, QJsonObject {});
        } else if (method == QStringLiteral("call.hangup")) {
            _link.hangUp();
            respond(id, QJsonObject {});
        } else if (method == QStringLiteral("camera.start")) {
            _camera.reset(new FakeFrameServer);
            _camera->listen();
            respond(id, QJsonObject {{QStringLiteral("port"), _camera->port()}});
            FakePeerLink::Stream camera;
            camera.active = true;
            camera.fps = framesPerSecond(payload);
            camera.caption = QStringLiteral("Câmera ligada");
            _link.setSending(QStringLiteral("camera"), camera);
        } else if (method == QStringLiteral("camera.stop")) {
            if (_camera)
                _cameraFramesBefore += _camera->receivedFrames();
            _camera.reset();
            _link.setSending(QStringLiteral("camera"), {});
            respond(id, QJsonObject {});
        } else if (method == QStringLiteral("fake.emit")) {
            event(payload.value(QStringLiteral("event")).toString(),
                  payload.value(QStringLiteral("payload")).toObject());
            respond(id, QJsonObject {});
        } else if (method == QStringLiteral("fake.remote_screen")
                   || method == QStringLiteral("fake.remote_camera")) {
            serveRemote(method.endsWith(QStringLiteral("screen")),
                        payload.value(QStringLiteral("active")).toBool());
            respond(id, QJsonObject {});
        } else if (method == QStringLiteral("fake.release")) {
            const int released = release(payload.value(QStringLiteral("method")).toString());
            respond(id, QJsonObject {{QStringLiteral("released"), released}});
        } else if (method == QStringLiteral("fake.received")) {
            respond(id,
                    QJsonObject {{QStringLiteral("requests"), _received},
                                 {QStringLiteral("answered"), _answered},
                                 {QStringLiteral("pushed_pcm"), _pushedPcm},
                                 {QStringLiteral("pushed_pcm_bytes"), _pushedPcmBytes},
                                 {QStringLiteral("largest_pcm_push"), _largestPcmPush},
                                 {QStringLiteral("camera_frames"),
                                  _cameraFramesBefore + (_camera ? _camera->receivedFrames() : 0)}});
        } else if (method.startsWith(QStringLiteral("call."))
                   || method.startsWith(QStringLiteral("screen."))) {
            respond(id, QJsonObject {});
        } else {
            respond(id, QJsonObject {}, QStringLiteral("unknown method ") + method);
        }
    }

    void reportConnected()
    {
        if (_connects)
            event(QStringLiteral("call.state_change"),
                  {{QStringLiteral("connection_state"), QStringLiteral("connected")}});
    }

    void announceCandidate()
    {
        event(QStringLiteral("call.ice_candidate"),
              {{QStringLiteral("candidate"), candidate(_link.port())},
               {QStringLiteral("sdp_mid"), QStringLiteral("0")},
               {QStringLiteral("sdp_mline_index"), 0}});
    }

    // The test-only stream: small frames that change colour, 20 a second.
    void serveRemote(bool screen, bool active)
    {
        if (!active) {
            stopServing(screen);
            return;
        }
        startServing(screen, std::make_unique<FakeRemoteStream>([this] { return jpegFrame(); }, 50));
    }

    // What the peer sends, as its picture with its name and a clock.
    void serveFromPeer(bool screen, const QString &peer, const FakePeerLink::Stream &state)
    {
        if (!state.active) {
            stopServing(screen);
            return;
        }
        auto picture = std::make_shared<SyntheticPicture>(
            screen ? SyntheticPicture::Kind::screen : SyntheticPicture::Kind::camera, peer, state.caption);
        startServing(
            screen,
            std::make_unique<FakeRemoteStream>(
                [picture] { return picture->frame(QDateTime::currentDateTime()); }, 1000 / state.fps));
    }

    void startServing(bool screen, std::unique_ptr<FakeRemoteStream> stream)
    {
        std::unique_ptr<FakeRemoteStream> &served = screen ? _remoteScreen : _remoteCamera;
        served = std::move(stream);
        served->listen();
        event(screen ? QStringLiteral("call.remote_screen_available")
                     : QStringLiteral("call.remote_camera_available"),
              {{QStringLiteral("port"), served->port()}});
    }

    void stopServing(bool screen)
    {
        std::unique_ptr<FakeRemoteStream> &served = screen ? _remoteScreen : _remoteCamera;
        served.reset();
        event(screen ? QStringLiteral("call.remote_screen_stopped")
                     : QStringLiteral("call.remote_camera_stopped"),
              {});
    }

    QByteArray jpegFrame()
    {
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(int(_frameNumber++ * 7 % 360), 160, 200));
        return encodedPicture(image, "JPEG", 80);
    }

    void emitStats()
    {
        const QJsonObject video {
            {QStringLiteral("fps"), 15},           {QStringLiteral("width"), 1280},
            {QStringLiteral("height"), 720},       {QStringLiteral("captured_frames"), 0},
            {QStringLiteral("dropped_frames"), 0}, {QStringLiteral("encoded_bytes"), 0}};
        event(QStringLiteral("call.frame_stats"),
              {{QStringLiteral("screen"), video},
               {QStringLiteral("camera"), video},
               {QStringLiteral("audio"),
                QJsonObject {{QStringLiteral("sample_rate"), 48000},
                             {QStringLiteral("pushed_frames"), _pushedPcm},
                             {QStringLiteral("encode_errors"), 0},
                             {QStringLiteral("write_errors"), 0},
                             {QStringLiteral("encoded_bytes"), _pushedPcmBytes}}}});
    }

    QSocketNotifier *_stdin;
    QByteArray _input;
    QHash<QString, QString> _breaks;
    bool _connects = false;
    QJsonArray _received;
    QJsonArray _answered;
    // Requests whose answers wait for "fake.release", by id, and the answers waiting, by method.
    QHash<QString, QString> _holding;
    QHash<QString, QList<std::pair<QString, QByteArray>>> _held;
    qint64 _pushedPcm = 0;
    qint64 _pushedPcmBytes = 0;
    qint64 _largestPcmPush = 0;
    qint64 _cameraFramesBefore = 0;
    qint64 _frameNumber = 0;
    std::unique_ptr<FakeFrameServer> _camera;
    FakePeerLink _link;
    std::unique_ptr<FakeRemoteStream> _remoteScreen;
    std::unique_ptr<FakeRemoteStream> _remoteCamera;
};

} // namespace

int main(int argc, char **argv)
{
    // Pictures are drawn with fonts, which need the GUI module; the engine never shows a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    FakeEngine engine;
    return app.exec();
}
