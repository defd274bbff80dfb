#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

class QToolButton;

namespace vesk {

class CallControlWindowModel;
class CameraOverlayBubble;
class CornerMask;
class FloatingAnnotationToolbar;
class FrameStreamView;
class LaserCanvasOverlay;
class LocalCameraPreview;
class RemoteScreenSocket;

// The peer's shared screen inside the call-control window: the frames letterboxed on black, and once
// the first frame is there the laser canvas, the corner buttons (camera location, "Ver em tela
// maior") and the annotation toolbar; the cameras float over it as bubbles while the layout says so.
class ScreenPreview : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenPreview(CallControlWindowModel &model, QWidget *parent = nullptr);

    void refresh(std::optional<quint16> ownCameraPort, RemoteScreenSocket *screen,
                 RemoteScreenSocket *remoteCamera);

    FrameStreamView *frames() const { return _frames; }
    LaserCanvasOverlay *canvas() const { return _canvas; }
    FloatingAnnotationToolbar *toolbar() const { return _toolbar; }
    QToolButton *expandButton() const { return _expand; }
    QToolButton *locationButton() const { return _location; }
    CameraOverlayBubble *ownBubble() const { return _ownBubble; }
    CameraOverlayBubble *peerBubble() const { return _peerBubble; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *roundButton();
    void syncBubbles(std::optional<quint16> ownCameraPort, RemoteScreenSocket *remoteCamera);
    void syncLayers();
    void place();

    CallControlWindowModel &_model;
    FrameStreamView *_frames;
    LaserCanvasOverlay *_canvas;
    CornerMask *_corners;
    QToolButton *_location;
    QToolButton *_expand;
    CameraOverlayBubble *_ownBubble;
    CameraOverlayBubble *_peerBubble;
    FloatingAnnotationToolbar *_toolbar;
    std::optional<quint16> _ownPort;
    bool _anyCamera = false;
};

} // namespace vesk
