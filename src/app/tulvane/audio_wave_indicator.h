#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace vesk::tulvane {

// A row of bars that rise and fall while audio is live. Neighbouring bars are a quarter of a cycle
// apart; the animation runs only while the indicator is shown.
class AudioWaveIndicator : public QWidget
{
    Q_OBJECT

public:
    AudioWaveIndicator(int barCount, const QColor &colour, qreal height, QWidget *parent = nullptr);

    // The height of bar `index` at animation value `value` (0 to 1) for an indicator `height` high.
    static qreal barHeight(int index, qreal value, qreal height);
    // Bar geometry, in logical pixels.
    static constexpr qreal kBarWidth = 3;
    static constexpr qreal kBarMargin = 1.5;
    static constexpr int kHalfCycleMs = 600;

    int barCount() const { return _barCount; }
    qreal animationValue() const { return _value; }
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int _barCount;
    QColor _colour;
    qreal _height;
    qreal _value = 0;
    QVariantAnimation *_animation;
};

} // namespace vesk::tulvane
