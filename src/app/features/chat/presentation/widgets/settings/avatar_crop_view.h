#pragma once

#include <QByteArray>
#include <QWidget>

class QPushButton;
class QSlider;

namespace vesk {

class AvatarCropCanvas;

namespace tulvane {
class TulvaneBusyButton;
} // namespace tulvane

// Frames a picture for the avatar: the square, the hint, the zoom slider (1 to 4, starting at 1.3,
// moving it re-centres) and "Cancelar" / "Usar essa foto", which renders the square to a 512 px PNG.
class AvatarCropView : public QWidget
{
    Q_OBJECT

public:
    AvatarCropView(const QImage &picture, QWidget *parent = nullptr);

    // While a confirmation uploads: the slider and "Cancelar" are off, the confirm button spins.
    void setBusy(bool busy);
    AvatarCropCanvas *canvas() const { return _canvas; }
    QSlider *slider() const { return _slider; }
    qreal sliderScale() const;
    void setSliderScale(qreal scale);
    QPushButton *cancelButton() const { return _cancel; }
    tulvane::TulvaneBusyButton *confirmButton() const { return _confirm; }

    void confirm();

Q_SIGNALS:
    void cancelled();
    void confirmed(const QByteArray &png);

private:
    AvatarCropCanvas *_canvas;
    QSlider *_slider;
    QPushButton *_cancel;
    tulvane::TulvaneBusyButton *_confirm;
};

} // namespace vesk
