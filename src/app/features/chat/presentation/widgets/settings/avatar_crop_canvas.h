#pragma once

#include <QImage>
#include <QPointF>
#include <QTransform>
#include <QWidget>
#include <optional>

namespace vesk {

// The 360 px square of the avatar crop: the picture under a pan-and-zoom transformation (drag to move,
// wheel to zoom about the pointer) and, drawn over it only on screen, the round outline of the avatar.
class AvatarCropCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit AvatarCropCanvas(QImage picture, QWidget *parent = nullptr);

    const QImage &picture() const { return _picture; }
    const QTransform &transformation() const { return _transform; }
    void setTransformation(const QTransform &transform);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QImage _picture;
    QTransform _transform;
    std::optional<QPointF> _dragFrom;
};

} // namespace vesk
