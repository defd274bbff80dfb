#pragma once

#include "core/ordered_json.h"
#include "core/outcome.h"
#include "features/call/domain/call_data_message.h"
#include "features/call/domain/call_state_change.h"
#include "features/call/domain/display_info.h"
#include "features/call/domain/window_info.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

class QProcess;

namespace vesk {

struct EngineLine;
class PendingEngineRequest;
class RemoteScreenSocket;

// The main window's client of the call engine: starts it as a child process, speaks JSON lines on its
// standard streams (requests matched to responses by id, events turned into signals), copies its
// output into the diagnostic log, and probes the frame ports it announces.
class CallBridge : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // Where the engine is looked for; empty means the running program's folder.
        QString executableDir;
        // The engine's environment as "KEY=value" entries; an empty one inherits the client's.
        QStringList environment;
        int requestTimeoutMs = 10000;
    };

    explicit CallBridge(QObject *parent = nullptr);
    explicit CallBridge(Options options, QObject *parent = nullptr);
    ~CallBridge() override;

    // True once an engine runs; concurrent calls share one start.
    QCoro::Task<bool> boot();
    bool isRunning() const { return !_process.isNull(); }

    QCoro::Task<Outcome<QJsonObject>> sendCommand(QString method, OrderedJsonObject payload);
    QCoro::Task<Outcome<QJsonObject>> sendCommand(QString method);
    // Fire and forget: the audio path never waits on the engine.
    void pushPcmChunk(const QByteArray &pcm);

    QCoro::Task<Outcome<QString>> createOffer();
    QCoro::Task<Outcome<QString>> createAnswer(const QString &remoteOfferSdp);
    QCoro::Task<Outcome<Done>> setRemoteAnswer(const QString &remoteAnswerSdp);
    QCoro::Task<Outcome<QString>> sfuJoin();
    QCoro::Task<Outcome<QString>> sfuRenegotiate(const QString &serverSdp);
    QCoro::Task<Outcome<Done>> addICECandidate(const QString &candidate, std::optional<qint64> sdpMLineIndex,
                                               const std::optional<QString> &sdpMid);
    QCoro::Task<Outcome<QList<DisplayInfo>>> listDisplays();
    QCoro::Task<Outcome<QList<WindowInfo>>> listWindows();
    QCoro::Task<Outcome<Done>> startScreenCapture(qint64 targetId, const QString &targetKind);
    QCoro::Task<Outcome<Done>> stopScreenCapture();
    // The loopback port the engine takes the local camera's frames on.
    QCoro::Task<Outcome<quint16>> startCameraCapture();
    QCoro::Task<Outcome<Done>> stopCameraCapture();
    // Never fails; a missing engine included.
    QCoro::Task<void> hangup();

Q_SIGNALS:
    void onReady(const QJsonObject &payload);
    void onStateChange(const vesk::CallStateChange &change);
    void onDataMessage(const vesk::CallDataMessage &message);
    void onICECandidate(const QJsonObject &payload);
    void onRemoteScreenActiveChanged(bool active);
    void onRemoteScreenPortChanged(std::optional<quint16> port);
    void onRemoteCameraActiveChanged(bool active);
    void onRemoteCameraPortChanged(std::optional<quint16> port);
    void onFrameStats(const QJsonObject &payload);
    void onRemoteParticipantAudio(const QJsonObject &payload);
    void onRemoteParticipantVideo(const QJsonObject &payload);
    // The engine ended (exit code, or -1 after a crash); every pending request has failed.
    void onEngineExited(int exitCode);
    void bootFinished(bool running);

private:
    enum class Probe { Screen, Camera };

    void startProcess(const QString &program);
    void onStdout();
    void onStderr();
    // Exit status and error as QProcess gives them (its enumerations stay out of this header).
    void onProcessFinished(int exitCode, int status);
    void onProcessError(int error);
    void dropProcess();
    void handleStdoutLine(const QByteArray &line);
    void handleResponse(const EngineLine &line);
    void handleEvent(const EngineLine &line);
    void failAllPending(const QString &text);
    QString nextId();
    QCoro::Task<void> connectProbe(Probe probe, quint16 port);
    void dropProbe(Probe probe);
    QCoro::Task<Outcome<QString>> requestSdp(QString method, OrderedJsonObject payload);

    Options _options;
    QPointer<QProcess> _process;
    std::optional<bool> _bootOutcome;
    quint64 _counter = 0;
    // Audio is being dropped because the engine stopped reading its input.
    bool _droppingAudio = false;
    QHash<QString, PendingEngineRequest *> _pending;
    QByteArray _stdoutBuffer;
    QByteArray _stderrBuffer;
    QPointer<RemoteScreenSocket> _screenProbe;
    QPointer<RemoteScreenSocket> _cameraProbe;
    int _probeGeneration[2] = {0, 0};
};

} // namespace vesk
