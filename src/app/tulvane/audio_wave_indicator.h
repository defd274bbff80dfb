#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

class QTimer;

namespace vesk::tulvane {

// A row of bars that rise and fall while audio is live. Neighbouring bars are a quarter of a cycle
// apart; the animation runs only while the indicator is shown, at 20 frames a second: at the screen's
// rate two small indicators cost a call 4 % of a core, for bars a few pixels high.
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
    static constexpr int kFrameMs = 50;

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
    QTimer *_frames;
    QElapsedTimer _since;
};

} // namespace vesk::tulvane
