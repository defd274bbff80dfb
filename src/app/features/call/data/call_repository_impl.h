#pragma once

#include "features/call/domain/call_repository.h"

namespace vesk {

class CallBridge;

// Forwards every operation and event to the window's call-engine bridge, unchanged.
class CallRepositoryImpl : public CallRepository
{
    Q_OBJECT

public:
    explicit CallRepositoryImpl(CallBridge &bridge, QObject *parent = nullptr);

    QCoro::Task<bool> bootEngine() override;
    QCoro::Task<CallResult<QString>> createOffer() override;
    QCoro::Task<CallResult<QString>> createAnswer(QString remoteOfferSdp) override;
    QCoro::Task<CallResult<NoValue>> setRemoteAnswer(QString remoteAnswerSdp) override;
    QCoro::Task<CallResult<QString>> sfuJoin() override;
    QCoro::Task<CallResult<QString>> sfuRenegotiate(QString serverSdp) override;
    QCoro::Task<CallResult<NoValue>> addICECandidate(QString candidate, std::optional<qint64> sdpMLineIndex,
                                                     std::optional<QString> sdpMid) override;
    QCoro::Task<CallResult<QList<DisplayInfo>>> listDisplays() override;
    QCoro::Task<CallResult<QList<WindowInfo>>> listWindows() override;
    QCoro::Task<CallResult<NoValue>> startScreenShare(qint64 targetId, QString targetKind) override;
    QCoro::Task<CallResult<NoValue>> stopScreenShare() override;
    QCoro::Task<CallResult<quint16>> startCameraVideo() override;
    QCoro::Task<CallResult<NoValue>> stopCameraVideo() override;
    void pushPcmChunk(const QByteArray &pcm) override;
    QCoro::Task<void> hangup() override;

private:
    CallBridge &_bridge;
};

} // namespace vesk
