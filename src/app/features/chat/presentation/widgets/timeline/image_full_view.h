#pragma once

#include "timeline_hooks.h"

#include <QGraphicsView>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>

class QGraphicsPixmapItem;

namespace vesk {

class PictureAnimation;

namespace tulvane {
class TulvaneModalLayer;
}

// A message picture over the whole window: zoom with the wheel, pan by dragging, a close button and a
// click on the dark barrier to leave. It opens on the bubble's thumbnail and loads the picture again at
// the size it shows (fitted to the window, never past its own pixels), again whenever that size changes.
// An animated picture plays from its bytes at that size while the view is shown.
class ImageFullView : public QGraphicsView
{
    Q_OBJECT
public:
    // `moving`: the bytes of an animated picture to play; empty for a still.
    static tulvane::TulvaneModalLayer *show(QWidget *context, const QImage &thumbnail, const QString &url,
                                            ImageLoader load, const QByteArray &moving = {});

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ImageFullView(const QImage &thumbnail, QString url, ImageLoader load, const QByteArray &moving);
    // The picture's size on the screen, unzoomed, in logical pixels.
    QSize fittedSize() const;
    void fit();
    void ask();
    void arrived(QSize asked, const QImage &picture);
    void showFrame();

    QString _url;
    ImageLoader _load;
    QGraphicsPixmapItem *_item;
    PictureAnimation *_animation = nullptr;
    QTimer _settle;
    // The picture's own size in device pixels, once an answer showed it whole.
    QSize _ownSize;
    // The last size asked of the loader, and the size of the last picture it gave.
    QSize _asked;
    QSize _loaded;
    bool _zoomed = false;
};

} // namespace vesk
