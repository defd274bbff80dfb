#pragma once

#include "features/call/domain/laser_stroke.h"
#include "runtime/method_result.h"

#include <QJsonObject>
#include <QObject>
#include <functional>
#include <optional>

class QTimer;

namespace vesk {

class Engine;
class LaserCanvasOverlay;

// The presenter's overlay: shows the strokes the other participants draw on the shared image, mapped
// onto the whole window, and nothing else. It only receives ("remoteStroke", "clearStrokes",
// "updateDisplay"); expired strokes are pruned every 500 ms.
class PresenterOverlayWindowApp : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPruneMs = 500;
    struct Launch
    {
        std::optional<qint64> displayId;
        std::optional<qint64> displayIndex;
    };
    using Clock = std::function<qint64()>;

    PresenterOverlayWindowApp(Engine &engine, Launch launch);
    ~PresenterOverlayWindowApp() override;

    static Launch readLaunch(const QJsonObject &argument);

    void setClock(Clock clock);
    const QList<LaserStroke> &strokes() const { return _strokes; }
    LaserCanvasOverlay *canvas() const { return _canvas; }
    // Times the canvas was handed a new stroke list (a repaint each).
    int redraws() const { return _redraws; }
    // Prune ticks run so far.
    int pruneTicks() const { return _ticks; }

    MethodResult handleCall(const MethodCall &call);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void announce(std::optional<qint64> displayId, std::optional<qint64> displayIndex);
    void prune();
    void redraw();

    Engine &_engine;
    Clock _clock;
    QList<LaserStroke> _strokes;
    LaserCanvasOverlay *_canvas;
    QTimer *_prune;
    int _redraws = 0;
    int _ticks = 0;
};

} // namespace vesk
