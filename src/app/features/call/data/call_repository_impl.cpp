/*
 * Implements the call repository by handing each request to the CallBridge it holds by reference
 * and relaying the bridge's signals as the repository's own. The constructor wires each bridge
 * signal it lists to the repository signal of the same name, so listeners only need the
 * repository. Each coroutine method returns the bridge's task as it is, so results, failures and
 * timing all come from the bridge.
 */
#include "call_repository_impl.h"

#include "engine/call_bridge.h"

namespace vesk {

CallRepositoryImpl::CallRepositoryImpl(CallBridge &bridge, QObject *parent)
    : CallRepository(parent)
    , _bridge(bridge)
{
    // Signal-to-signal connections pass the arguments through unchanged; Qt drops them when either
    // object is destroyed.
    connect(&bridge, &CallBridge::onReady, this, &CallRepository::onReady);
    connect(&bridge, &CallBridge::onStateChange, this, &CallRepository::onStateChange);
    connect(&bridge, &CallBridge::onDataMessage, this, &CallRepository::onDataMessage);
    connect(&bridge, &CallBridge::onICECandidate, this, &CallRepository::onICECandidate);
    connect(&bridge, &CallBridge::onRemoteScreenActiveChanged, this,
            &CallRepository::onRemoteScreenActiveChanged);
    connect(&bridge, &CallBridge::onRemoteScreenPortChanged, this,
            &CallRepository::onRemoteScreenPortChanged);
    connect(&bridge, &CallBridge::onRemoteCameraActiveChanged, this,
            &CallRepository::onRemoteCameraActiveChanged);
    connect(&bridge, &CallBridge::onRemoteCameraPortChanged, this,
            &CallRepository::onRemoteCameraPortChanged);
    connect(&bridge, &CallBridge::onFrameStats, this, &CallRepository::onFrameStats);
    connect(&bridge, &CallBridge::onRemoteParticipantAudio, this, &CallRepository::onRemoteParticipantAudio);
    connect(&bridge, &CallBridge::onRemoteParticipantVideo, this, &CallRepository::onRemoteParticipantVideo);
    connect(&bridge, &CallBridge::onEngineExited, this, &CallRepository::onEngineExited);
}

// Returns the bridge's task without awaiting it, so its result is the bridge's boot result.
QCoro::Task<bool> CallRepositoryImpl::bootEngine()
{
    return _bridge.boot();
}

QCoro::Task<Outcome<QString>> CallRepositoryImpl::createOffer()
{
    return _bridge.createOffer();
}

QCoro::Task<Outcome<QString>> CallRepositoryImpl::createAnswer(QString remoteOfferSdp)
{
    return _bridge.createAnswer(remoteOfferSdp);
}

QCoro::Task<Outcome<Done>> CallRepositoryImpl::setRemoteAnswer(QString remoteAnswerSdp)
{
    return _bridge.setRemoteAnswer(remoteAnswerSdp);
}

QCoro::Task<Outcome<QString>> CallRepositoryImpl::sfuJoin()
{
    return _bridge.sfuJoin();
}

QCoro::Task<Outcome<QString>> CallRepositoryImpl::sfuRenegotiate(QString serverSdp)
{
    return _bridge.sfuRenegotiate(serverSdp);
}

// Both optional fields reach the bridge as given: an absent index or mid stays absent.
QCoro::Task<Outcome<Done>> CallRepositoryImpl::addICECandidate(QString candidate,
                                                               std::optional<qint64> sdpMLineIndex,
                                                               std::optional<QString> sdpMid)
{
    return _bridge.addICECandidate(candidate, sdpMLineIndex, sdpMid);
}

QCoro::Task<Outcome<QList<DisplayInfo>>> CallRepositoryImpl::listDisplays()
{
    return _bridge.listDisplays();
}

QCoro::Task<Outcome<QList<WindowInfo>>> CallRepositoryImpl::listWindows()
{
    return _bridge.listWindows();
}

// The repository's screen-share names map onto the bridge's capture calls; the target id and kind
// pass through unchecked.
QCoro::Task<Outcome<Done>> CallRepositoryImpl::startScreenShare(qint64 targetId, QString targetKind)
{
    return _bridge.startScreenCapture(targetId, targetKind);
}

QCoro::Task<Outcome<Done>> CallRepositoryImpl::stopScreenShare()
{
    return _bridge.stopScreenCapture();
}

// The quint16 in the Outcome is whatever the bridge's camera start yields.
QCoro::Task<Outcome<quint16>> CallRepositoryImpl::startCameraVideo()
{
    return _bridge.startCameraCapture();
}

QCoro::Task<Outcome<Done>> CallRepositoryImpl::stopCameraVideo()
{
    return _bridge.stopCameraCapture();
}

// The one synchronous operation: the chunk goes to the bridge at once, with no task to await.
void CallRepositoryImpl::pushPcmChunk(const QByteArray &pcm)
{
    _bridge.pushPcmChunk(pcm);
}

QCoro::Task<void> CallRepositoryImpl::hangup()
{
    return _bridge.hangup();
}

} // namespace vesk
