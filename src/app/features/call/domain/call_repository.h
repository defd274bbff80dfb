/*
 * Declares the abstract interface through which the call feature reaches the call engine. Each
 * request is a pure virtual coroutine returning a QCoro task, most of them an Outcome that carries
 * either the result or an error text. The results are SDP text, display and window lists, a camera
 * port, or Done. pushPcmChunk is the only synchronous operation, and hangup yields no result.
 * Engine events come back as Qt signals, some with parsed records and some with raw JSON payloads;
 * the cubit holds an implementation by reference and connects to them.
 */
#pragma once

#include "core/outcome.h"
#include "features/call/domain/call_data_message.h"
#include "features/call/domain/call_state_change.h"
#include "features/call/domain/display_info.h"
#include "features/call/domain/window_info.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <optional>

namespace vesk {

// The call feature's way to the call engine: its requests as operations, its events as signals.
class CallRepository : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~CallRepository() override;

    virtual QCoro::Task<bool> bootEngine() = 0;
    virtual QCoro::Task<Outcome<QString>> createOffer() = 0;
    virtual QCoro::Task<Outcome<QString>> createAnswer(QString remoteOfferSdp) = 0;
    virtual QCoro::Task<Outcome<Done>> setRemoteAnswer(QString remoteAnswerSdp) = 0;
    virtual QCoro::Task<Outcome<QString>> sfuJoin() = 0;
    virtual QCoro::Task<Outcome<QString>> sfuRenegotiate(QString serverSdp) = 0;
    virtual QCoro::Task<Outcome<Done>> addICECandidate(QString candidate, std::optional<qint64> sdpMLineIndex,
                                                       std::optional<QString> sdpMid)
        = 0;
    virtual QCoro::Task<Outcome<QList<DisplayInfo>>> listDisplays() = 0;
    virtual QCoro::Task<Outcome<QList<WindowInfo>>> listWindows() = 0;
    virtual QCoro::Task<Outcome<Done>> startScreenShare(qint64 targetId, QString targetKind) = 0;
    virtual QCoro::Task<Outcome<Done>> stopScreenShare() = 0;
    virtual QCoro::Task<Outcome<quint16>> startCameraVideo() = 0;
    virtual QCoro::Task<Outcome<Done>> stopCameraVideo() = 0;
    virtual void pushPcmChunk(const QByteArray &pcm) = 0;
    virtual QCoro::Task<void> hangup() = 0;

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
    // The cubit puts exitCode into its error text when the engine ends during a call, and returns
    // to idle on any other exit.
    void onEngineExited(int exitCode);
};

} // namespace vesk
