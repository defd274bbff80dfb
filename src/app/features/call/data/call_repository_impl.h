/*
 * Declares the repository implementation that keeps a CallBridge reference and overrides every
 * CallRepository operation, with no state of its own beyond that reference.
 */
#pragma once

#include "features/call/domain/call_repository.h"

namespace vesk {

class CallBridge;

// Forwards every operation and event to the window's call-engine bridge, unchanged.
class CallRepositoryImpl : public CallRepository
{
    Q_OBJECT

public:
    // Only a reference to the bridge is kept, so the bridge must outlive this repository.
    explicit CallRepositoryImpl(CallBridge &bridge, QObject *parent = nullptr);

    QCoro::Task<bool> bootEngine() override;
    QCoro::Task<Outcome<QString>> createOffer() override;
    QCoro::Task<Outcome<QString>> createAnswer(QString remoteOfferSdp) override;
    QCoro::Task<Outcome<Done>> setRemoteAnswer(QString remoteAnswerSdp) override;
    QCoro::Task<Outcome<QString>> sfuJoin() override;
    QCoro::Task<Outcome<QString>> sfuRenegotiate(QString serverSdp) override;
    QCoro::Task<Outcome<Done>> addICECandidate(QString candidate, std::optional<qint64> sdpMLineIndex,
                                               std::optional<QString> sdpMid) override;
    QCoro::Task<Outcome<QList<DisplayInfo>>> listDisplays() override;
    QCoro::Task<Outcome<QList<WindowInfo>>> listWindows() override;
    QCoro::Task<Outcome<Done>> startScreenShare(qint64 targetId, QString targetKind) override;
    QCoro::Task<Outcome<Done>> stopScreenShare() override;
    QCoro::Task<Outcome<quint16>> startCameraVideo() override;
    QCoro::Task<Outcome<Done>> stopCameraVideo() override;
    // The one override returning no task: audio is pushed, not requested.
    void pushPcmChunk(const QByteArray &pcm) override;
    QCoro::Task<void> hangup() override;

private:
    // A reference member: it is bound once in the constructor and never reseated.
    CallBridge &_bridge;
};

} // namespace vesk
