#pragma once

#include "features/call/domain/laser_stroke.h"
#include "runtime/method_result.h"

#include <QJsonObject>
#include <QObject>
#include <functional>
#include <optional>

namespace vesk {

class Engine;
class FloatingAnnotationToolbar;
class FrameStreamView;
class LaserCanvasOverlay;
class RemoteScreenSocket;

// The remote-screen viewer: the peer's shared screen, large and resizable, letterboxed on black, with
// the laser canvas and the annotation toolbar over it. Own strokes go to the main window as
// "drawStroke"; the main window's "remoteStroke" adds the others'. Without a main window the viewer
// shows frames and keeps its strokes to itself.
class RemoteScreenWindowApp : public QObject
{
    Q_OBJECT

public:
    struct Launch
    {
        quint16 port = 0;
        std::optional<qint64> mainWindowId;
        std::optional<QString> currentUserName;
        std::optional<QString> currentUserId;
    };
    using Clock = std::function<qint64()>;

    RemoteScreenWindowApp(Engine &engine, Launch launch);
    ~RemoteScreenWindowApp() override;

    // The launch argument's fields, or nothing (logged) without a whole-number port in range.
    static std::optional<Launch> readLaunch(const QJsonObject &argument);

    void setClock(Clock clock);
    const QList<LaserStroke> &strokes() const { return _strokes; }
    bool laserEnabled() const { return _laserEnabled; }
    quint32 laserColor() const { return _laserColor; }
    RemoteScreenSocket *socket() const { return _socket; }
    FrameStreamView *frames() const { return _frames; }
    LaserCanvasOverlay *canvas() const { return _canvas; }
    FloatingAnnotationToolbar *toolbar() const { return _toolbar; }

    MethodResult handleCall(const MethodCall &call);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onStrokeCompleted(const LaserStroke &stroke);
    void setLaserEnabled(bool enabled);
    void setLaserColor(quint32 argb);
    void clearStrokes();
    void render();
    void place();

    Engine &_engine;
    Launch _launch;
    Clock _clock;
    QList<LaserStroke> _strokes;
    bool _laserEnabled = true;
    quint32 _laserColor = LaserStroke::kDefaultColor;
    RemoteScreenSocket *_socket;
    FrameStreamView *_frames;
    LaserCanvasOverlay *_canvas;
    FloatingAnnotationToolbar *_toolbar;
};

} // namespace vesk
