#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace vesk::tulvane {

// The indeterminate progress circle: an arc that turns and breathes. It animates only while shown.
class TulvaneSpinner : public QWidget
{
    Q_OBJECT

public:
    TulvaneSpinner(const QColor &colour, int diameter, qreal strokeWidth, QWidget *parent = nullptr);

    bool isSpinning() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor _colour;
    int _diameter;
    qreal _stroke;
    qreal _phase = 0;
    QVariantAnimation *_animation;
};

} // namespace vesk::tulvane
