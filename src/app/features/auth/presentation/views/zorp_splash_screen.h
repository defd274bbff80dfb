#pragma once

#include <QWidget>

class QVariantAnimation;

namespace vesk {

// The start-up animation: the logo group grows in with its glow, the name fades in below it, and the
// whole screen fades out over the last 15 %. Tells `completed` once, when the animation ends, if the
// screen still exists.
class ZorpSplashScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDurationMs = 1800;

    explicit ZorpSplashScreen(int durationMs = kDurationMs, QWidget *parent = nullptr);

    // The values the four animations take at `progress` (0 to 1) of the controller.
    struct Frame
    {
        qreal scale;
        qreal glow;
        qreal textOpacity;
        qreal opacity;
    };
    static Frame frameAt(qreal progress);

    // The controller: its value is the progress; it starts on construction.
    QVariantAnimation *controller() const { return _controller; }

Q_SIGNALS:
    void completed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *_controller;
    qreal _progress = 0;
};

} // namespace vesk
