/*
 * Drives one call or huddle session for the UI. It keeps the session as a CallSessionEntity inside
 * CallState and publishes every change as a new state. Engine events from the repository reach it
 * through connections made at construction and are folded into the session by updateSession. User
 * actions run as coroutines that await the repository and then check a QPointer to see whether the
 * cubit still exists. Placing, answering and joining all go through negotiate, which boots the
 * engine, opens the microphone and then requests the SDP. A count of calls begun lets a slow
 * hang-up notice a newer call and leave it alone.
 */
#include "call_cubit.h"

#include "core/log.h"
#include "core/preferences_store.h"
#include "features/call/data/audio_recorder.h"
#include "features/call/domain/call_repository.h"
#include "features/chat/presentation/windows/remote_screen_window_manager.h"

#include <QPointer>

namespace vesk {

namespace {

const char *const kCallCubitLog = "CallCubit";

} // namespace

CallCubit::CallCubit(CallRepository &repository, PreferencesStore &preferences, QObject *parent)
    : CallCubit(repository, preferences, MicTimings {}, parent)
{ }

CallCubit::CallCubit(CallRepository &repository, PreferencesStore &preferences, MicTimings timings,
                     QObject *parent)
    : Cubit<CallState>(CallState {}, parent)
    , _repository(repository)
    , _preferences(preferences)
    , _timings(timings)
    , _recorder(new AudioRecorder(this))
    , _remoteScreenWindowManager(new RemoteScreenWindowManager(this))
{
    connect(_recorder, &AudioRecorder::pcmChunk, this, &CallCubit::onPcmChunk);
    // The watchdog watches the device itself: audio it handed over early still comes out while it stalls.
    connect(_recorder, &AudioRecorder::captureArrived, this, [this] {
        if (_micSubscribed)
            _lastMicChunkAt.start();
    });
    connect(_recorder, &AudioRecorder::recordStateChanged, this, &CallCubit::onRecorderStateChanged);
    connect(_recorder, &AudioRecorder::interrupted, this, [this] {
        // An interruption while no stream is wanted is ignored. Otherwise capture starts again at
        // once, unlike after the open failure below.
        if (!_micStreamWanted)
            return;
        logLine(kCallCubitLog,
                QStringLiteral("mic stopped unexpectedly after %1 chunks — restarting capture")
                    .arg(_micChunkCount));
        startCapture();
    });
    // Not restarted at once: a device that cannot be opened would be asked again and again; the
    // watchdog tries it again.
    connect(_recorder, &AudioRecorder::openFailed, this, [this](const QString &reason) {
        logLine(kCallCubitLog, QStringLiteral("failed to start mic stream: ") + reason);
    });
    // The repository connections made in initListeners are passed to own(). The recorder
    // connections above are cut by close instead.
    initListeners();
    initCameraListeners();
}

CallCubit::~CallCubit() = default;

void CallCubit::initListeners()
{
    // The engine's ready event can arrive after a call has already moved on (offering, connected):
    // it only ends the boot, it never takes a running call back to "ready".
    own(connect(&_repository, &CallRepository::onReady, this, [this] {
        updateSession([](CallSessionEntity &s) {
            if (s.status == CallStatus::engineBooting)
                s.status = CallStatus::ready;
        });
    }));
    own(connect(&_repository, &CallRepository::onStateChange, this, [this](const CallStateChange &change) {
        const QString &value = change.connectionState;
        // Only these four strings change the status. Any other reported state, such as "unknown",
        // leaves the session as it is.
        if (value == QStringLiteral("connected")) {
            updateSession([](CallSessionEntity &s) { s.status = CallStatus::connected; });
            // A camera asked for before the call connected starts here, once. The flag is cleared
            // first so a repeated "connected" report does not toggle the camera a second time.
            if (_cameraOnConnectRequested) {
                _cameraOnConnectRequested = false;
                toggleCameraVideo();
            }
        } else if (value == QStringLiteral("disconnected") || value == QStringLiteral("failed")
                   || value == QStringLiteral("closed")) {
            updateSession([](CallSessionEntity &s) { s.status = CallStatus::idle; });
        }
    }));
    own(connect(&_repository, &CallRepository::onDataMessage, this, [this](const CallDataMessage &message) {
        updateSession([&message](CallSessionEntity &s) {
            // Only the latest message is kept; each new one replaces the text of the one before.
            s.lastMessage = message.label + QStringLiteral(": ") + message.payload;
        });
    }));
    own(connect(&_repository, &CallRepository::onRemoteScreenActiveChanged, this, [this](bool active) {
        updateSession([active](CallSessionEntity &s) { s.isReceivingScreen = active; });
    }));
    own(connect(&_repository, &CallRepository::onRemoteScreenPortChanged, this,
                [this](std::optional<quint16> port) { onRemoteScreenPort(port); }));
    own(connect(&_repository, &CallRepository::onEngineExited, this, &CallCubit::onEngineExited));
    own(connect(&_repository, &CallRepository::onFrameStats, this, &CallCubit::onFrameStats));
    own(connect(&_repository, &CallRepository::onRemoteParticipantAudio, this,
                &CallCubit::onRemoteParticipantAudio));
    own(connect(&_repository, &CallRepository::onRemoteParticipantVideo, this,
                &CallCubit::onRemoteParticipantVideo));
}

// Each change edits a copy of the whole state, so one emit carries every field changed together.
void CallCubit::updateSession(const std::function<void(CallSessionEntity &)> &change)
{
    CallState next = state();
    change(next.session);
    emit(std::move(next));
}

void CallCubit::onEngineExited(int exitCode)
{
    // The engine took the shares and the camera with it; its probes already reported the remote side.
    _cameraPushPort.reset();
    updateSession([exitCode](CallSessionEntity &s) {
        // An exit during offering or connected is shown as an error with the exit code. An exit
        // while idle, booting, ready or already in error just returns to idle.
        const bool inCall = s.status == CallStatus::offering || s.status == CallStatus::connected;
        s.isScreenSharing = false;
        s.isCameraOn = false;
        s.isReceivingScreen = false;
        s.isReceivingCamera = false;
        if (inCall) {
            s.status = CallStatus::error;
            s.errorMessage
                = QStringLiteral("A Corvanek Call Engine foi encerrada inesperadamente (código %1).")
                      .arg(exitCode);
        } else {
            s.status = CallStatus::idle;
        }
    });
}

QCoro::Task<void> CallCubit::bootEngine()
{
    QPointer<CallCubit> self(this);
    // Booting is shown before the await. On success the status is left for the engine's ready
    // event, which moves engineBooting to ready.
    updateSession([](CallSessionEntity &s) { s.status = CallStatus::engineBooting; });
    const bool running = co_await _repository.bootEngine();
    if (!self || running)
        co_return;
    updateSession([](CallSessionEntity &s) {
        s.status = CallStatus::error;
        s.errorMessage = QStringLiteral("Não foi possível inicializar a Corvanek Call Engine.");
    });
}

QCoro::Task<std::optional<QString>>
CallCubit::negotiate(Negotiation steps, std::function<QCoro::Task<Outcome<QString>>()> request)
{
    QPointer<CallCubit> self(this);
    // Counted before any await, so a hang-up that is already waiting sees this call as newer and
    // does not end it.
    ++_callsBegun;
    // A new call starts clean: the text of an earlier failure would describe the wrong call.
    updateSession([](CallSessionEntity &s) { s.errorMessage.reset(); });
    logLine(kCallCubitLog, steps.operation + u'(' + steps.argument + QStringLiteral("): booting engine"));
    co_await bootEngine();
    if (!self)
        co_return std::nullopt;
    logLine(kCallCubitLog, steps.operation + QStringLiteral(": starting mic stream"));
    // Awaited before the SDP is requested. Whether it worked is read afterwards from _micFailure.
    co_await startMicStreaming();
    if (!self)
        co_return std::nullopt;
    // The call goes on without local audio when the microphone could not be opened.
    QString micOutcome = QStringLiteral(": mic stream started, creating ");
    if (_micFailure)
        micOutcome = QStringLiteral(": no mic stream, creating ");
    logLine(kCallCubitLog, steps.operation + micOutcome + steps.creating);
    updateSession([&steps](CallSessionEntity &s) {
        if (steps.setsOffering)
            s.status = CallStatus::offering;
        if (steps.setsPeer)
            s.peerId = steps.argument;
    });
    // On failure the status becomes error, with this call's prefix and the engine's text, and the
    // caller gets nothing.
    const Outcome<QString> sdp = co_await request();
    if (!self)
        co_return std::nullopt;
    if (!sdp.ok()) {
        logLine(kCallCubitLog, steps.operation + QStringLiteral(" failed: ") + sdp.error());
        updateSession([&](CallSessionEntity &s) {
            s.status = CallStatus::error;
            s.errorMessage = steps.failurePrefix + sdp.error();
        });
        co_return std::nullopt;
    }
    logLine(kCallCubitLog,
            steps.operation + QStringLiteral(": ") + steps.created
                + QStringLiteral(" created (%1 chars)").arg(sdp.value().size()));
    // The SDP text goes back to the caller, which must deliver it to the other side; negotiate
    // itself sends nothing.
    co_return sdp.value();
}

QCoro::Task<std::optional<QString>> CallCubit::startCall(QString calleeId)
{
    // The fields are given in this order: operation name, argument, what is being created for the
    // log, the created item's log name, the failure prefix, then the two flags.
    return negotiate({QStringLiteral("startCall"), calleeId, QStringLiteral("offer"), QStringLiteral("offer"),
                      QStringLiteral("Erro ao iniciar chamada: "), true, true},
                     [this] { return _repository.createOffer(); });
}

QCoro::Task<std::optional<QString>> CallCubit::answerCall(QString offerSdp, QString callerId)
{
    // offerSdp is captured by value, so the request still holds it when negotiate runs it after
    // booting and opening the mic.
    return negotiate({QStringLiteral("answerCall"), callerId, QStringLiteral("answer"),
                      QStringLiteral("answer"), QStringLiteral("Erro ao responder chamada: "), false, true},
                     [this, offerSdp] { return _repository.createAnswer(offerSdp); });
}

QCoro::Task<std::optional<QString>> CallCubit::joinHuddleSFU(QString huddleId)
{
    return negotiate({QStringLiteral("joinHuddleSFU"), huddleId, QStringLiteral("sfu offer"),
                      QStringLiteral("offer"), QStringLiteral("Erro ao entrar na sala: "), true, false},
                     [this] { return _repository.sfuJoin(); });
}

QCoro::Task<void> CallCubit::acceptRemoteAnswer(QString answerSdp)
{
    // A failure is only logged, and the session status stays as it was.
    const auto result = co_await _repository.setRemoteAnswer(answerSdp);
    if (!result.ok())
        logLine(kCallCubitLog, QStringLiteral("failed to set remote answer: ") + result.error());
}

QCoro::Task<void> CallCubit::addRemoteICECandidate(QString candidate, std::optional<qint64> sdpMLineIndex,
                                                   std::optional<QString> sdpMid)
{
    const auto result = co_await _repository.addICECandidate(candidate, sdpMLineIndex, sdpMid);
    if (!result.ok())
        logLine(kCallCubitLog, QStringLiteral("failed to add remote ICE candidate: ") + result.error());
}

QCoro::Task<std::optional<QString>> CallCubit::renegotiateSFU(QString serverSdp)
{
    // Returns the repository's text result, or nothing after logging a failure. The session is not
    // touched.
    const auto result = co_await _repository.sfuRenegotiate(serverSdp);
    if (!result.ok()) {
        logLine(kCallCubitLog, QStringLiteral("renegotiateSFU failed: ") + result.error());
        co_return std::nullopt;
    }
    co_return result.value();
}

QCoro::Task<void> CallCubit::hangup()
{
    QPointer<CallCubit> self(this);
    // A call placed, answered or joined while this one is hung up is not this hang-up's to touch.
    const quint64 call = _callsBegun;
    // The microphone stops first, then the mute is reset so the next call starts unmuted.
    co_await stopMicStreaming();
    if (!self)
        co_return;
    _micMuted = false;
    _cameraOnConnectRequested = false;
    updateSession([](CallSessionEntity &s) { s.isMicMuted = false; });
    // A share left running would keep sending the screen after the call ended.
    if (state().session.isScreenSharing) {
        const auto stopped = co_await _repository.stopScreenShare();
        if (!self)
            co_return;
        if (!stopped.ok())
            logLine(kCallCubitLog,
                    QStringLiteral("failed to stop screen share on hang-up: ") + stopped.error());
        // The share is shown as stopped even when the engine reported that it could not stop it.
        updateSession([](CallSessionEntity &s) { s.isScreenSharing = false; });
    }
    if (state().session.isCameraOn) {
        co_await stopCamera();
        if (!self)
            co_return;
    }
    // The engine is on the newer call already: hanging up now would end that one.
    if (_callsBegun != call)
        co_return;
    co_await _repository.hangup();
    if (!self)
        co_return;
    // Checked again because a call can begin while the engine's hang-up is being awaited.
    if (_callsBegun != call) {
        logLine(kCallCubitLog,
                QStringLiteral("hang-up answered after a new call began; that call keeps its state"));
        co_return;
    }
    // The session goes back to ready, not idle, and the camera failure text is cleared with the
    // rest.
    updateSession([](CallSessionEntity &s) {
        s.status = CallStatus::ready;
        s.isScreenSharing = false;
        s.isMicMuted = false;
        s.isCameraOn = false;
        s.isReceivingCamera = false;
        s.cameraFailure.reset();
    });
}

void CallCubit::close()
{
    // Every reason to keep the mic is cleared and the watchdog stopped before the recorder's
    // signals are disconnected, so no recorder event reaches the cubit after it closes.
    _micForCall = false;
    _micForRecording = false;
    _micStreamWanted = false;
    _micSubscribed = false;
    ++_micGeneration;
    if (_micWatchdog)
        _micWatchdog->stop();
    _recorder->disconnect(this);
    Cubit<CallState>::close();
}

} // namespace vesk
