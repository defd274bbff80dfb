#pragma once

#include "features/chat/presentation/widgets/fx/fx_clock.h"

#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>

namespace vesk {

// Where the shake puts the wrapped view at animation value v: turned by `theta` radians about its
// centre, then moved by (dx, dy) pixels.
struct ShakeOffset
{
    qreal dx = 0;
    qreal dy = 0;
    qreal theta = 0;

    QTransform transformFor(const QSizeF &size) const;
};

// Shakes the view it wraps for 600 ms whenever its counter changes to a value above 0. Widgets cannot
// be turned, so while shaking it shows a picture of the view, taken when the shake starts, through the
// shake's transform on a layer above the view; the layer goes away at rest.
class ShakeWrapper : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDurationMs = 600;

    ShakeWrapper(QWidget *child, int triggerCount, FxEnvironment environment = {}, QWidget *parent = nullptr);
    ~ShakeWrapper() override;

    static ShakeOffset shakeTransform(qreal v);

    void setTriggerCount(int count);
    QWidget *child() const { return _child; }
    bool isShaking() const;
    // The offset drawn now; zero at rest.
    ShakeOffset currentOffset() const { return _offset; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class ShakeLayer;

    void startShake();
    void tick(qreal v);
    void endShake();

    QWidget *_child;
    FxEnvironment _environment;
    int _triggerCount;
    std::unique_ptr<FxClock> _clock;
    QPointer<ShakeLayer> _layer;
    ShakeOffset _offset;
};

} // namespace vesk
