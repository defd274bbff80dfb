/*
 * Runs the call engine as a child process and talks to it in newline-terminated JSON lines over
 * its standard input and output. boot finds and starts the program once and lets every caller wait
 * for that same start. sendCommand writes a request with a fresh numeric id and parks a
 * PendingEngineRequest under that id until handleResponse finishes it, its deadline passes, or the
 * process ends. Other lines are events, turned into signals or, for remote screen and camera, into
 * probe sockets tracked per kind by a generation counter. Standard error is only logged, redacted.
 */
#include "call_bridge.h"

#include "core/json_values.h"
#include "core/log.h"
#include "core/ordered_json.h"
#include "engine/call_binary_locator.h"
#include "engine/engine_lines.h"
#include "engine/engine_log_redactor.h"
#include "engine/pending_engine_request.h"
#include "engine/remote_screen_socket.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace vesk {

namespace {

// An engine line longer than this is broken output; it is dropped rather than buffered further.
constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;

// The failure given to commands sent with no process. It is also given to requests still waiting
// when the bridge is destroyed or the engine fails to start.
const QString kNotRunning = QStringLiteral("Engine process is not running");

// Carries only the error of a JSON result over to an Outcome of another value type.
template<typename T> Outcome<T> failedWith(const Outcome<QJsonObject> &result)
{
    return Outcome<T>::failure(result.error());
}

// Kept out of the coroutines: g++ 12 miscompiles a conditional whose result is a class temporary there.
Outcome<Done> doneOrFailed(const Outcome<QJsonObject> &result)
{
    if (result.ok())
        return Outcome<Done>::success({});
    return failedWith<Done>(result);
}

} // namespace

CallBridge::CallBridge(QObject *parent)
    : CallBridge(Options {}, parent)
{ }

CallBridge::CallBridge(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
{ }

CallBridge::~CallBridge()
{
    // Whoever still waits for an answer gets a failure instead of waiting forever.
    failAllPending(kNotRunning);
    if (!_process)
        return;
    // Disconnected first, so a finished signal emitted during the wait below cannot reach the
    // handlers of a bridge being destroyed.
    _process->disconnect(this);
    // The engine ends with its standard input; a short wait lets it go before it would be killed.
    _process->closeWriteChannel();
    _process->waitForFinished(1000);
}

QCoro::Task<bool> CallBridge::boot()
{
    // A call after the process exists returns the known outcome, or waits on the same bootFinished
    // signal as the first caller. If the bridge is destroyed during the wait, the result is false.
    if (_process) {
        if (_bootOutcome)
            co_return *_bootOutcome;
        QPointer<CallBridge> self(this);
        const auto running = co_await qCoro(this, &CallBridge::bootFinished);
        co_return self &&running;
    }
    // An empty executableDir means the application's own folder.
    const QString program = _options.executableDir.isEmpty()
        ? CallBinaryLocator::findBinary()
        : CallBinaryLocator::findBinary(_options.executableDir);
    if (program.isEmpty()) {
        logLine("CallBridge", QStringLiteral("corvanek_call_engine binary not found."));
        co_return false;
    }
    startProcess(program);
    // Checked in case starting has already settled the outcome; otherwise the wait below waits for
    // started or a failure to start.
    if (_bootOutcome)
        co_return *_bootOutcome;
    QPointer<CallBridge> self(this);
    const auto running = co_await qCoro(this, &CallBridge::bootFinished);
    co_return self &&running;
}

void CallBridge::startProcess(const QString &program)
{
    const QString codec = _options.executableDir.isEmpty()
        ? CallBinaryLocator::findOpenH264Library()
        : CallBinaryLocator::findOpenH264Library(_options.executableDir);
    if (codec.isEmpty())
        logLine(
            "CallBridge",
            QStringLiteral("OpenH264 library not found — screen sharing will be unavailable this session."));
    const QStringList arguments = CallBinaryLocator::engineArguments(codec);
    logLine("CallBridge", QStringLiteral("Spawning engine at: ") + program + u' ' + arguments.join(u' '));

    // A new process starts with no outcome, so boot waits for this process's start or failure.
    _bootOutcome.reset();
    _process = new QProcess(this);
    _process->setProgram(program);
    _process->setArguments(arguments);
    // With no environment given, the child inherits this process's environment.
    if (!_options.environment.isEmpty())
        _process->setEnvironment(_options.environment);
    connect(_process, &QProcess::readyReadStandardOutput, this, &CallBridge::onStdout);
    connect(_process, &QProcess::readyReadStandardError, this, &CallBridge::onStderr);
    connect(_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { onProcessFinished(exitCode, status); });
    connect(_process, &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) { onProcessError(error); });
    connect(_process, &QProcess::started, this, [this] {
        // Set before the signal, so callers that arrive later return at once.
        _bootOutcome = true;
        Q_EMIT bootFinished(true);
    });
    // Started directly, never through a shell.
    _process->start(QIODevice::ReadWrite);
}

QCoro::Task<Outcome<QJsonObject>> CallBridge::sendCommand(QString method)
{
    return sendCommand(method, OrderedJsonObject());
}

QCoro::Task<Outcome<QJsonObject>> CallBridge::sendCommand(QString method, OrderedJsonObject payload)
{
    // Commands sent before boot, or after the engine has ended, fail at once.
    if (!_process)
        co_return Outcome<QJsonObject>::failure(kNotRunning);
    const QString id = nextId();
    // For example, {"id":"7","type":"request","method":"screen.stop","payload":{}} followed by a
    // newline. Ids come from nextId and never repeat within one bridge.
    OrderedJsonObject request;
    request.add(QStringLiteral("id"), id)
        .add(QStringLiteral("type"), QStringLiteral("request"))
        .add(QStringLiteral("method"), method)
        .add(QStringLiteral("payload"), payload);
    // A write error fails the command before it is registered, so nothing waits for an answer.
    if (_process->write(request.toJson() + '\n') < 0)
        co_return Outcome<QJsonObject>::failure(QStringLiteral("stdio is not connected"));

    // Registered only after the line is written. Its timeout removes it from the map first, so a
    // late response finds no id and is dropped.
    auto *pending = new PendingEngineRequest(method, _options.requestTimeoutMs, this);
    _pending.insert(id, pending);
    connect(pending, &PendingEngineRequest::deadlinePassed, this, [this, id, method] {
        // take returns null when a response or failAllPending has already finished this request.
        PendingEngineRequest *expired = _pending.take(id);
        if (!expired)
            return;
        expired->finish(Outcome<QJsonObject>::failure(
            QStringLiteral("Request ") + method + QStringLiteral(" (") + id + QStringLiteral(") timed out")));
        expired->deleteLater();
    });
    // Only the request object is touched after the wait; the bridge may be gone by then.
    co_return co_await pending->result();
}

void CallBridge::pushPcmChunk(const QByteArray &pcm)
{
    // Pushes are fire-and-forget. No request is registered, so the engine's answer matches no id
    // and handleResponse drops it.
    if (!_process)
        return;
    // About one second of 48 kHz mono 16-bit audio as base64 lines: more than that unwritten means the
    // engine stopped reading, and what waits would only pile up.
    constexpr qint64 maxUnwrittenAudio = 48'000 * 2 * 4 / 3 + 4096;
    if (_process->bytesToWrite() > maxUnwrittenAudio) {
        if (!_droppingAudio)
            logLine("CallBridge",
                    QStringLiteral("Engine is not reading its input; microphone audio is dropped"));
        // Logged once per run of dropped chunks. The flag clears with the next chunk that is
        // written.
        _droppingAudio = true;
        return;
    }
    _droppingAudio = false;
    // Built by hand, since base64 and a decimal id hold no character JSON needs escaped.
    const QByteArray line = "{\"id\":\"" + nextId().toLatin1()
        + "\",\"type\":\"request\",\"method\":\"audio.push_pcm\",\"payload\":{\"pcm\":\"" + pcm.toBase64()
        + "\"}}\n";
    _process->write(line);
}

QString CallBridge::nextId()
{
    // Starts at 1 and is shared by commands and audio pushes.
    return QString::number(++_counter);
}

void CallBridge::onStdout()
{
    if (!_process)
        return;
    _stdoutBuffer += _process->readAllStandardOutput();
    // takeEngineLines removes the complete lines and leaves a trailing partial line in the buffer.
    const QList<QByteArray> lines = takeEngineLines(_stdoutBuffer);
    QPointer<CallBridge> self(this);
    for (const QByteArray &line : lines) {
        handleStdoutLine(line);
        // A handler's signal may destroy the bridge. The loop then stops without touching members.
        if (!self)
            return;
    }
    // Only the unfinished remainder is left by now, so this size is a single line still without
    // its end.
    if (_stdoutBuffer.size() > kMaxLineBytes) {
        logLine("CallBridge",
                QStringLiteral("Engine stdout error: line longer than %1 bytes dropped").arg(kMaxLineBytes));
        _stdoutBuffer.clear();
    }
}

void CallBridge::onStderr()
{
    if (!_process)
        return;
    _stderrBuffer += _process->readAllStandardError();
    // The added newline ends the overlong partial line, so it is taken out and logged below
    // instead of growing.
    if (_stderrBuffer.size() > kMaxLineBytes)
        _stderrBuffer.append('\n');
    for (const QByteArray &bytes : takeEngineLines(_stderrBuffer)) {
        // Bytes that are not valid UTF-8 are logged as a placeholder.
        const QString line = EngineLogRedactor::errorStreamLine(
            decodeStrictUtf8(bytes).value_or(QStringLiteral("<invalid UTF-8>")));
        logLine("CallBridge:STDERR", line);
        qInfo().noquote() << QStringLiteral("[STDERR] ") + line;
    }
}

void CallBridge::handleStdoutLine(const QByteArray &bytes)
{
    const EngineLine line = decodeEngineLine(bytes);
    switch (line.kind) {
    case EngineLine::Kind::Blank:
        return;
    case EngineLine::Kind::Unreadable:
        logLine("CallBridge", line.error);
        return;
    case EngineLine::Kind::Response:
        handleResponse(line);
        return;
    case EngineLine::Kind::Event:
        handleEvent(line);
        return;
    case EngineLine::Kind::Other:
        qInfo().noquote() << EngineLogRedactor::summary(line.message, {});
        return;
    }
}

void CallBridge::handleResponse(const EngineLine &line)
{
    // Unknown ids are pushes, whose answers are not wanted, or requests that already timed out.
    PendingEngineRequest *pending = _pending.take(line.name);
    if (!pending)
        return;
    // Logged as a redacted summary, named by the method the request was sent with.
    qInfo().noquote() << EngineLogRedactor::summary(line.message, pending->method());
    const Outcome<QJsonObject> result = engineResponseResult(line.message, pending->method());
    // engineResponseResult gives the malformed text for an answer it cannot read. Only that case
    // gets the extra log line.
    if (!result.ok() && result.error() == malformedResponseText(pending->method()))
        logLine("CallBridge", QStringLiteral("Malformed engine response to ") + pending->method());
    pending->finish(result);
    pending->deleteLater();
}

void CallBridge::handleEvent(const EngineLine &line)
{
    qInfo().noquote() << EngineLogRedactor::summary(line.message, {});
    const QString &name = line.name;
    const QJsonObject &payload = line.payload;
    const auto malformed = [&name] {
        logLine("CallBridge", QStringLiteral("Failed to parse engine message: bad payload of ") + name);
    };

    // Events with names not listed here are only logged.
    if (name == QStringLiteral("engine.ready")) {
        Q_EMIT onReady(payload);
    } else if (name == QStringLiteral("call.state_change")) {
        // A payload that does not parse is logged and not emitted.
        if (const auto change = CallStateChange::fromJson(payload))
            Q_EMIT onStateChange(*change);
        else
            malformed();
    } else if (name == QStringLiteral("datachannel.message")) {
        if (const auto data = CallDataMessage::fromJson(payload))
            Q_EMIT onDataMessage(*data);
        else
            malformed();
    } else if (name == QStringLiteral("call.ice_candidate")) {
        Q_EMIT onICECandidate(payload);
    } else if (name == QStringLiteral("call.remote_screen_available")
               || name == QStringLiteral("call.remote_camera_available")) {
        std::optional<quint16> port;
        // readEnginePort fails on a malformed port. An absent port is accepted and opens no probe.
        // For example, call.remote_camera_available with a port connects the camera probe.
        if (!readEnginePort(payload, port))
            malformed();
        else if (port)
            connectProbe(name.contains(QStringLiteral("screen")) ? Probe::Screen : Probe::Camera, *port);
    } else if (name == QStringLiteral("call.remote_screen_stopped")) {
        dropProbe(Probe::Screen);
    } else if (name == QStringLiteral("call.remote_camera_stopped")) {
        dropProbe(Probe::Camera);
    } else if (name == QStringLiteral("call.frame_stats")) {
        Q_EMIT onFrameStats(payload);
    } else if (name == QStringLiteral("call.remote_participant_audio")) {
        Q_EMIT onRemoteParticipantAudio(payload);
    } else if (name == QStringLiteral("call.remote_participant_video")) {
        Q_EMIT onRemoteParticipantVideo(payload);
    }
}

QCoro::Task<void> CallBridge::connectProbe(Probe probe, quint16 port)
{
    // Dropping first closes any earlier socket of this kind and advances the generation. The new
    // value then identifies this attempt.
    dropProbe(probe);
    const int generation = ++_probeGeneration[int(probe)];
    QPointer<CallBridge> self(this);
    QPointer<RemoteScreenSocket> socket = new RemoteScreenSocket(this);
    const bool connected = co_await socket->connectToPort(port);
    if (!self || !socket)
        co_return;
    // A drop or another connect during the wait changed the generation, so this socket is stale
    // and is deleted without signals. For example, if available takes generation 3 and stopped
    // arrives before the connect ends, it makes 4, and since 3 ≠ 4 nothing is announced.
    if (_probeGeneration[int(probe)] != generation || !connected) {
        // Only a failure of the current attempt is logged.
        if (!connected && _probeGeneration[int(probe)] == generation) {
            QString kind = QStringLiteral("camera");
            if (probe == Probe::Screen)
                kind = QStringLiteral("screen");
            logLine("CallBridge",
                    QStringLiteral("Failed to connect to remote %1 socket on port %2").arg(kind).arg(port));
        }
        socket->deleteLater();
        co_return;
    }
    // The frames are only parsed here; the windows that show them open their own connections. The port
    // goes first: followers read it when the active flag changes the state.
    if (probe == Probe::Screen) {
        _screenProbe = socket;
        Q_EMIT onRemoteScreenPortChanged(port);
        Q_EMIT onRemoteScreenActiveChanged(true);
    } else {
        _cameraProbe = socket;
        Q_EMIT onRemoteCameraPortChanged(port);
        Q_EMIT onRemoteCameraActiveChanged(true);
    }
}

void CallBridge::dropProbe(Probe probe)
{
    // Advanced even when nothing is held, so a connect still in progress turns stale.
    ++_probeGeneration[int(probe)];
    QPointer<RemoteScreenSocket> &held = probe == Probe::Screen ? _screenProbe : _cameraProbe;
    if (!held)
        return;
    RemoteScreenSocket *socket = held;
    held = nullptr;
    socket->close();
    socket->deleteLater();
    // The signals go out only when a socket was held, so listeners see active false once per
    // stream.
    if (probe == Probe::Screen) {
        Q_EMIT onRemoteScreenPortChanged(std::nullopt);
        Q_EMIT onRemoteScreenActiveChanged(false);
    } else {
        Q_EMIT onRemoteCameraPortChanged(std::nullopt);
        Q_EMIT onRemoteCameraActiveChanged(false);
    }
}

void CallBridge::onProcessFinished(int exitCode, int status)
{
    // The last events may reach a receiver that destroys the bridge.
    const QPointer<CallBridge> self(this);
    // Output still buffered is read first, so the last responses and events are handled before the
    // pending requests are failed.
    onStdout();
    if (!self)
        return;
    onStderr();
    // A crash reports -1, whatever the exit code.
    const int code = status == QProcess::CrashExit ? -1 : exitCode;
    const QString text = QStringLiteral("Engine process exited with code ") + QString::number(code);
    logLine("CallBridge", text);
    // The process is dropped before the failures and signals, so anything they start meets no
    // process and fails at once.
    dropProcess();
    failAllPending(text);
    dropProbe(Probe::Screen);
    dropProbe(Probe::Camera);
    Q_EMIT onEngineExited(code);
}

void CallBridge::onProcessError(int error)
{
    if (error != QProcess::FailedToStart) {
        // A crash is followed by finished(); read and write errors show up there too.
        return;
    }
    logLine("CallBridge",
            QStringLiteral("Failed to boot engine: ") + (_process ? _process->errorString() : QString()));
    dropProcess();
    failAllPending(kNotRunning);
    // Setting the outcome and emitting false lets every boot call waiting on this start return
    // false.
    _bootOutcome = false;
    Q_EMIT bootFinished(false);
}

void CallBridge::dropProcess()
{
    if (!_process)
        return;
    _process->disconnect(this);
    // deleteLater, since this can run inside one of the process's own signals.
    _process->deleteLater();
    _process = nullptr;
    _stdoutBuffer.clear();
    _stderrBuffer.clear();
}

void CallBridge::failAllPending(const QString &text)
{
    // The map is emptied before any request finishes, so code resumed by finish that sends new
    // commands does not meet these entries.
    const auto pending = std::exchange(_pending, {});
    for (PendingEngineRequest *request : pending) {
        request->finish(Outcome<QJsonObject>::failure(text));
        request->deleteLater();
    }
}

QCoro::Task<Outcome<QString>> CallBridge::requestSdp(QString method, OrderedJsonObject payload)
{
    const Outcome<QJsonObject> result = co_await sendCommand(method, payload);
    if (!result.ok())
        co_return failedWith<QString>(result);
    const QJsonValue sdp = result.value().value(QStringLiteral("sdp"));
    // For example, {"sdp":5} is malformed. {} passes here and is rejected below as no SDP, because
    // an absent value reads as an empty string.
    if (!absentOr(sdp, &QJsonValue::isString))
        co_return Outcome<QString>::failure(malformedResponseText(method));
    // An empty description can never be sent on as an offer or answer.
    if (sdp.toString().isEmpty())
        co_return Outcome<QString>::failure(QStringLiteral("Engine returned no SDP for ") + method);
    co_return Outcome<QString>::success(sdp.toString());
}

QCoro::Task<Outcome<QString>> CallBridge::createOffer()
{
    OrderedJsonObject payload;
    // An offer asks for audio, screen and camera together.
    payload.add(QStringLiteral("audio_enabled"), true)
        .add(QStringLiteral("screen_enabled"), true)
        .add(QStringLiteral("camera_enabled"), true);
    return requestSdp(QStringLiteral("call.create_offer"), payload);
}

QCoro::Task<Outcome<QString>> CallBridge::createAnswer(const QString &remoteOfferSdp)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("sdp"), remoteOfferSdp);
    return requestSdp(QStringLiteral("call.create_answer"), payload);
}

QCoro::Task<Outcome<Done>> CallBridge::setRemoteAnswer(const QString &remoteAnswerSdp)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("sdp"), remoteAnswerSdp);
    const auto result = co_await sendCommand(QStringLiteral("call.set_answer"), payload);
    co_return doneOrFailed(result);
}

QCoro::Task<Outcome<QString>> CallBridge::sfuJoin()
{
    OrderedJsonObject payload;
    // Joining through the server asks for audio alone.
    payload.add(QStringLiteral("audio_enabled"), true)
        .add(QStringLiteral("screen_enabled"), false)
        .add(QStringLiteral("camera_enabled"), false);
    return requestSdp(QStringLiteral("call.sfu_join"), payload);
}

QCoro::Task<Outcome<QString>> CallBridge::sfuRenegotiate(const QString &serverSdp)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("sdp"), serverSdp);
    return requestSdp(QStringLiteral("call.sfu_renegotiate"), payload);
}

QCoro::Task<Outcome<Done>> CallBridge::addICECandidate(const QString &candidate,
                                                       std::optional<qint64> sdpMLineIndex,
                                                       const std::optional<QString> &sdpMid)
{
    OrderedJsonObject payload;
    // A missing mid or line index is sent as JSON null.
    payload.add(QStringLiteral("candidate"), candidate)
        .add(QStringLiteral("sdp_mid"), orNull(sdpMid))
        .add(QStringLiteral("sdp_mline_index"), orNull(sdpMLineIndex));
    const auto result = co_await sendCommand(QStringLiteral("call.add_ice"), payload);
    co_return doneOrFailed(result);
}

QCoro::Task<Outcome<QList<DisplayInfo>>> CallBridge::listDisplays()
{
    const QString method = QStringLiteral("screen.list_displays");
    const auto result = co_await sendCommand(method);
    co_return readEngineRecords<DisplayInfo>(result, QStringLiteral("displays"), method);
}

QCoro::Task<Outcome<QList<WindowInfo>>> CallBridge::listWindows()
{
    const QString method = QStringLiteral("screen.list_windows");
    const auto result = co_await sendCommand(method);
    co_return readEngineRecords<WindowInfo>(result, QStringLiteral("windows"), method);
}

QCoro::Task<Outcome<Done>> CallBridge::startScreenCapture(qint64 targetId, const QString &targetKind)
{
    OrderedJsonObject payload;
    // The target id goes in display_id whatever the target kind, and capture is asked at 15 frames
    // a second.
    payload.add(QStringLiteral("target_kind"), targetKind)
        .add(QStringLiteral("display_id"), targetId)
        .add(QStringLiteral("fps"), 15);
    const auto result = co_await sendCommand(QStringLiteral("screen.start"), payload);
    co_return doneOrFailed(result);
}

QCoro::Task<Outcome<Done>> CallBridge::stopScreenCapture()
{
    const auto result = co_await sendCommand(QStringLiteral("screen.stop"));
    co_return doneOrFailed(result);
}

QCoro::Task<Outcome<quint16>> CallBridge::startCameraCapture()
{
    OrderedJsonObject payload;
    // The camera is asked for 1280×720 at 15 frames a second.
    payload.add(QStringLiteral("width"), 1280)
        .add(QStringLiteral("height"), 720)
        .add(QStringLiteral("fps"), 15);
    const auto result = co_await sendCommand(QStringLiteral("camera.start"), payload);
    if (!result.ok())
        co_return failedWith<quint16>(result);
    std::optional<quint16> port;
    if (!readEnginePort(result.value(), port))
        co_return Outcome<quint16>::failure(QStringLiteral("Malformed response to camera.start"));
    // Without a port the camera could never deliver a frame; that is not a started camera.
    if (!port)
        co_return Outcome<quint16>::failure(QStringLiteral("camera.start answered without a port"));
    co_return Outcome<quint16>::success(*port);
}

QCoro::Task<Outcome<Done>> CallBridge::stopCameraCapture()
{
    const auto result = co_await sendCommand(QStringLiteral("camera.stop"));
    co_return doneOrFailed(result);
}

QCoro::Task<void> CallBridge::hangup()
{
    // The outcome is ignored, so hangup completes whether or not the engine answered.
    co_await sendCommand(QStringLiteral("call.hangup"));
}

} // namespace vesk
