#pragma once

#include "core/cubit.h"
#include "core/outcome.h"
#include "features/call/domain/audio_input_device.h"
#include "features/call/domain/display_info.h"
#include "features/call/domain/window_info.h"
#include "features/call/presentation/call_state.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <functional>
#include <optional>

namespace vesk {

class AudioRecorder;
class CallRepository;
class Engine;
class PreferencesStore;
class RemoteScreenWindowManager;

// The media side of calls and huddles in the main window: boots the call engine, produces and takes
// the session descriptions, relays ICE candidates, hangs up, and follows the engine's events. It also
// streams the microphone to the engine, and chooses and switches the screen share and the camera.
// Signalling with the chat server is the chat controller's business.
class CallCubit : public Cubit<CallState>
{
    Q_OBJECT

public:
    // The microphone watchdog: how often it looks, and how long a silence it accepts.
    struct MicTimings
    {
        int watchdogIntervalMs = 3000;
        qint64 silenceLimitMs = 3000;
    };

    CallCubit(CallRepository &repository, PreferencesStore &preferences, QObject *parent = nullptr);
    CallCubit(CallRepository &repository, PreferencesStore &preferences, MicTimings timings,
              QObject *parent = nullptr);
    ~CallCubit() override;

    CallRepository &repository() const { return _repository; }
    std::optional<quint16> remoteScreenPort() const { return _remoteScreenPort; }
    std::optional<quint16> remoteCameraPort() const { return _remoteCameraPort; }
    std::optional<quint16> cameraPushPort() const { return _cameraPushPort; }
    const std::optional<DisplayInfo> &selectedDisplay() const { return _selectedDisplay; }
    const std::optional<WindowInfo> &selectedWindow() const { return _selectedWindow; }
    const std::optional<AudioInputDevice> &selectedMicDevice() const { return _selectedMicDevice; }
    RemoteScreenWindowManager &remoteScreenWindowManager() const { return *_remoteScreenWindowManager; }

    QCoro::Task<void> bootEngine();
    // Each yields the description to send to the other side, or nothing after a failure (the state
    // then holds the error).
    QCoro::Task<std::optional<QString>> startCall(QString calleeId);
    QCoro::Task<std::optional<QString>> answerCall(QString offerSdp, QString callerId);
    QCoro::Task<std::optional<QString>> joinHuddleSFU(QString huddleId);
    QCoro::Task<void> acceptRemoteAnswer(QString answerSdp);
    QCoro::Task<void> addRemoteICECandidate(QString candidate, std::optional<qint64> sdpMLineIndex,
                                            std::optional<QString> sdpMid);
    QCoro::Task<std::optional<QString>> renegotiateSFU(QString serverSdp);
    QCoro::Task<void> hangup();
    void close() override;

    // Microphone. One capture serves the call and a huddle recording: whichever comes second shares the
    // running stream (no gap, no second capture), and it closes when neither needs it any more. Only
    // the call's chunks are pushed to the engine.
    // The call needs the microphone: capture starts unless it already runs.
    QCoro::Task<void> startMicStreaming();
    // The call no longer needs it: capture stops unless a recording still holds it.
    QCoro::Task<void> stopMicStreaming();
    // A recording holds the microphone; true when capture runs (else the recording holds nothing).
    QCoro::Task<bool> holdMicForRecording();
    // The recording lets go: capture stops unless a call still needs it.
    QCoro::Task<void> releaseMicForRecording();
    // Milliseconds of silence the capture has put, so far, where the microphone gave nothing.
    qint64 micMissingMs() const;
    void toggleMic();
    QList<AudioInputDevice> listInputDevices() const;
    std::optional<AudioInputDevice> loadPreferredMic() const;
    QCoro::Task<void> switchMicDevice(AudioInputDevice device);

    // Screen-share target.
    QCoro::Task<Outcome<QList<DisplayInfo>>> listDisplays();
    QCoro::Task<Outcome<QList<WindowInfo>>> listWindows();
    void switchDisplay(const DisplayInfo &display);
    void switchWindow(const WindowInfo &window);
    QCoro::Task<void> toggleScreenShare();

    // Camera. The own camera is tried through the camera plug-in of the window `engine` gives (the
    // main window's): the engine's camera is started only once that plug-in has opened (and released)
    // the camera the call window will show, so a camera that cannot start is never announced. Without
    // it the engine's camera starts unasked.
    void setCameraEngine(std::function<Engine *()> engine);
    QCoro::Task<void> toggleCameraVideo();
    QCoro::Task<void> stopCamera();
    void requestCameraOnConnect();

    // Remote screen: opens (or shows again) the viewer of the announced remote screen; nothing before
    // one was announced.
    QCoro::Task<void> expandScreenView(QString userId, QString userName);

Q_SIGNALS:
    // Every captured chunk, muted or not (the huddle recorder keeps the local voice).
    void onMicPcmChunk(const QByteArray &chunk);
    void onFrameStats(const QJsonObject &payload);
    void onRemoteParticipantAudio(const QJsonObject &payload);
    void onRemoteParticipantVideo(const QJsonObject &payload);
    // A microphone start has finished, whatever its result; a stop waits for it.
    void micStartSettled();

private:
    void initListeners();
    void initCameraListeners();
    void updateSession(const std::function<void(CallSessionEntity &)> &change);
    void onEngineExited(int exitCode);
    void onRemoteScreenPort(std::optional<quint16> port);
    // The shared course of placing a call, answering one and joining a huddle.
    struct Negotiation
    {
        QString operation;
        QString argument;
        QString creating;
        QString created;
        QString failurePrefix;
        bool setsOffering;
        bool setsPeer;
    };
    QCoro::Task<std::optional<QString>> negotiate(Negotiation steps,
                                                  std::function<QCoro::Task<Outcome<QString>>()> request);

    // Opens (or reopens) capture, single flight; and closes it, waiting for a start under way.
    QCoro::Task<void> startCapture();
    QCoro::Task<void> startCaptureImpl();
    QCoro::Task<void> stopCapture();
    void onPcmChunk(const QByteArray &chunk);
    void onRecorderStateChanged(const QString &state);
    void onWatchdogTick();
    QCoro::Task<Outcome<qint64>> primaryDisplayId();
    // Why the own camera cannot start (none listed, or the first one does not open), or nothing.
    QCoro::Task<std::optional<QString>> unavailableCamera();

    CallRepository &_repository;
    PreferencesStore &_preferences;
    MicTimings _timings;
    AudioRecorder *_recorder;

    std::optional<quint16> _remoteScreenPort;
    std::optional<quint16> _remoteCameraPort;
    std::optional<quint16> _cameraPushPort;
    std::optional<DisplayInfo> _selectedDisplay;
    std::optional<WindowInfo> _selectedWindow;
    bool _cameraOnConnectRequested = false;
    std::function<Engine *()> _cameraEngine;
    // Calls and huddles begun so far: a hang-up whose answer comes after a newer one began leaves it be.
    quint64 _callsBegun = 0;
    RemoteScreenWindowManager *_remoteScreenWindowManager;

    std::optional<AudioInputDevice> _selectedMicDevice;
    bool _micMuted = false;
    bool _micForCall = false;
    bool _micForRecording = false;
    bool _micStreamWanted = false;
    bool _micStartInFlight = false;
    bool _micSubscribed = false;
    std::optional<QString> _micFailure;
    // Raised by every stop: a start that was waiting when a stop came gives up, so a stop wins.
    quint64 _micGeneration = 0;
    QElapsedTimer _lastMicChunkAt;
    qint64 _micChunkCount = 0;
    QTimer *_micWatchdog = nullptr;
};

} // namespace vesk
