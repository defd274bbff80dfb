#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace vesk {

// A picture of what was on screen, laid over its parent and faded out, then deleted: the look of a
// cross-fade without keeping the old widgets. The picture is drawn with an opacity, not through a
// graphics effect, so each frame costs one blend.
class CrossFadeOverlay : public QWidget
{
    Q_OBJECT

public:
    CrossFadeOverlay(QPixmap picture, int durationMs, QWidget *parent);

    qreal opacity() const { return _opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap _picture;
    qreal _opacity = 1;
    QVariantAnimation *_animation;
};

} // namespace vesk
