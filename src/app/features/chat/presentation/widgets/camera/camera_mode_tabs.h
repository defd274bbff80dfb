#pragma once

#include "camera_capture_result.h"

#include <QWidget>

class QToolButton;
class QVariantAnimation;

namespace vesk {

// The capture dialog's two mode tabs, "Foto" and "Vídeo": the current one highlighted in the accent
// colour, the highlight sliding to a newly chosen tab in 150 ms.
class CameraModeTabs : public QWidget
{
    Q_OBJECT

public:
    explicit CameraModeTabs(QWidget *parent = nullptr);

    void setMode(CameraCaptureMode mode);
    CameraCaptureMode mode() const { return _mode; }
    QToolButton *tab(CameraCaptureMode mode) const;

Q_SIGNALS:
    // A tab other than the current one was pressed.
    void modeRequested(vesk::CameraCaptureMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF highlightFor(CameraCaptureMode mode) const;
    void restyle();

    CameraCaptureMode _mode = CameraCaptureMode::photo;
    QToolButton *_photo;
    QToolButton *_video;
    QVariantAnimation *_slide;
    // The pill's place while it slides.
    QRectF _highlight;
};

} // namespace vesk
