#pragma once

#include <QGraphicsView>
#include <QImage>

namespace vesk {

namespace tulvane {
class TulvaneModalLayer;
}

// A message picture over the whole window: zoom with the wheel, pan by dragging, a close button and a
// click on the dark barrier to leave.
class ImageFullView : public QGraphicsView
{
    Q_OBJECT
public:
    static tulvane::TulvaneModalLayer *show(QWidget *context, const QImage &image);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit ImageFullView(const QImage &image);
    void fit();

    bool _zoomed = false;
};

} // namespace vesk
