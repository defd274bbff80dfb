#pragma once

#include "engine/remote_screen_socket.h"
#include "features/call/domain/display_info.h"
#include "features/call/domain/laser_stroke.h"
#include "features/call/domain/window_info.h"
#include "runtime/method_result.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <variant>

class QWidget;

namespace vesk {

class Engine;

// A share target offered by the call-control window's picker.
using FloatingShareTarget = std::variant<DisplayInfo, WindowInfo>;

// What "listShareTargets" answered, read.
struct FloatingShareTargets
{
    QList<FloatingShareTarget> items;
    std::optional<qint64> selectedDisplayId;
    std::optional<qint64> selectedWindowId;

    // Nothing when the reply is not a map of the documented form.
    static std::optional<FloatingShareTargets> fromReply(const QVariant &reply);
    bool isSelected(const FloatingShareTarget &target) const;
};

// The state of the floating call-control window, apart from its screens: the latest snapshot from the
// main window, the strokes, the frame sockets that follow the snapshot's ports, the user's actions
// sent back to the main window, and the share flow. It answers the main window's calls whether the
// window is shown or hidden.
class CallControlWindowModel : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;
    static inline const QString kSizingChannel = QStringLiteral("corvanek_zorp/sub_window_sizing");

    CallControlWindowModel(Engine &engine, qint64 mainWindowId, QVariantMap initialState,
                           QObject *parent = nullptr);
    ~CallControlWindowModel() override;

    // Announces the size, installs the inbox and opens the sockets of the initial snapshot.
    void start();
    void setClock(Clock clock) { _clock = std::move(clock); }

    Engine &engine() const { return _engine; }
    const QVariantMap &snapshot() const { return _snapshot; }
    // Counts the snapshots received: each push replaces the whole snapshot, equal or not.
    quint64 snapshotRevision() const { return _snapshotRevision; }
    QString title() const;
    QString peerName() const;
    bool isScreenSharing() const;
    const QList<LaserStroke> &strokes() const { return _strokes; }
    bool overlayOnScreen() const { return _overlayOnScreen; }
    bool laserEnabled() const { return _laserEnabled; }
    quint32 laserColor() const { return _laserColor; }
    bool showStats() const { return _showStats; }
    bool ownCameraOnLeft() const { return _ownCameraOnLeft; }

    // The snapshot's camera push port while the own camera is on, else none.
    std::optional<quint16> ownCameraPort() const;
    // Why the own camera did not start, while it is off; empty otherwise.
    QString ownCameraFailure() const;
    std::optional<quint16> screenPort() const { return _screenPort; }
    std::optional<quint16> cameraPort() const { return _cameraPort; }
    RemoteScreenSocket *screenSocket() const { return _screenSocket; }
    RemoteScreenSocket *cameraSocket() const { return _cameraSocket; }
    // User id → the port its camera socket was opened for.
    QHash<QString, quint16> groupCameraPorts() const;
    RemoteScreenSocket *groupCameraSocket(const QString &userId) const;

    // The main window's calls, as the inbox runs them.
    MethodResult handleCall(const MethodCall &call);

    // User actions.
    void toggleMic();
    void toggleCameraVideo();
    void hangup();
    void toggleHuddleRecording();
    void expandScreenView();
    void finishStroke(const LaserStroke &stroke);
    void toggleCameraLayout();
    void setLaserEnabled(bool enabled);
    void setLaserColor(quint32 argb);
    void clearStrokes();
    void toggleStats();
    void toggleOwnCameraSide();
    // The share flow: stop a running share, else offer the targets under `anchor` and start the chosen.
    QCoro::Task<void> handleScreenSharePressed(QWidget *anchor);

Q_SIGNALS:
    void changed();
    // The main window asks for a failure notice here, where the user acted.
    void noticeRequested(const QString &text);

private:
    void announceSize();
    void send(const QString &method, const QVariant &arguments = {});
    void syncSockets();
    void syncScreenSocket();
    void syncCameraSocket();
    void syncGroupCameraSockets();
    static RemoteScreenSocket *openSocket(quint16 port, QObject *parent);

    Engine &_engine;
    qint64 _mainWindowId;
    QVariantMap _snapshot;
    quint64 _snapshotRevision = 0;
    Clock _clock;
    QList<LaserStroke> _strokes;
    bool _overlayOnScreen = false;
    bool _laserEnabled = true;
    quint32 _laserColor = LaserStroke::kDefaultColor;
    bool _showStats = false;
    bool _ownCameraOnLeft = true;

    QPointer<RemoteScreenSocket> _screenSocket;
    std::optional<quint16> _screenPort;
    QPointer<RemoteScreenSocket> _cameraSocket;
    std::optional<quint16> _cameraPort;
    struct GroupSocket
    {
        QPointer<RemoteScreenSocket> socket;
        quint16 port = 0;
    };
    QHash<QString, GroupSocket> _groupSockets;
};

} // namespace vesk
