#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

namespace vesk {

class Engine;
class ExternalTexture;
class WindowsMediaCamera;

// The live picture of one camera: opens it when created, paints the plug-in's texture scaled to cover
// the box (cut at the edges, corners rounded), and releases the camera when it goes away. A view
// removed while its camera is still opening releases the camera once the opening ends.
class CameraPreviewView : public QWidget
{
    Q_OBJECT

public:
    CameraPreviewView(Engine &engine, std::optional<QString> deviceId, QWidget *parent = nullptr);
    ~CameraPreviewView() override;

    void setCornerRadius(qreal radius);
    bool hasPicture() const;

Q_SIGNALS:
    // Once, when the camera is open and its texture known.
    void cameraReady(vesk::WindowsMediaCamera *camera);
    // Once, when the camera did not open (another program may hold it).
    void openFailed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void open(std::optional<QString> deviceId);
    void attachTexture(qint64 textureId);

    Engine &_engine;
    // Kept apart from the view so the camera can outlive it while it opens.
    WindowsMediaCamera *_camera;
    QPointer<ExternalTexture> _texture;
    qreal _radius = 0;
    bool _opening = true;
};

} // namespace vesk
