/*
 * Wraps a child widget and, each time the trigger count changes to a value above 0, grabs a
 * picture of it and shows that on a layer above it, moved and turned by a 600 ms shake that dies
 * away. Each clock tick recomputes the offset and repaints the layer, and the clock's finished
 * signal removes both layer and clock. Starting again mid-shake replaces both, and resizing keeps
 * child and layer the wrapper's size.
 */
#include "features/chat/presentation/widgets/fx/shake_wrapper.h"

#include "tulvane/tulvane_colors.h"

#include <QPainter>
#include <cmath>

namespace vesk {

// Paints the picture of the wrapped view through the shake's transform, over the page colour so the
// uncovered edges look like the window behind it.
class ShakeWrapper::ShakeLayer : public QWidget
{
public:
    ShakeLayer(const QPixmap &picture, QWidget *parent)
        : QWidget(parent)
        , _picture(picture)
    {
        // The layer paints every pixel itself, page colour included, and lets mouse events through
        // to the child below.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void setOffset(const ShakeOffset &offset)
    {
        _offset = offset;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), tulvane::colors::page);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(_offset.transformFor(size()));
        painter.drawPixmap(QPointF(0, 0), _picture);
    }

private:
    QPixmap _picture;
    ShakeOffset _offset;
};

QTransform ShakeOffset::transformFor(const QSizeF &size) const
{
    // Applied to a point: turn about the centre first, then move.
    const qreal cx = size.width() / 2;
    const qreal cy = size.height() / 2;
    QTransform transform;
    transform.translate(dx + cx, dy + cy);
    transform.rotateRadians(theta);
    transform.translate(-cx, -cy);
    return transform;
}

ShakeWrapper::ShakeWrapper(QWidget *child, int triggerCount, FxEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , _child(child)
    , _environment(std::move(environment))
    , _triggerCount(triggerCount)
{
    child->setParent(this);
    child->setGeometry(rect());
    child->show();
}

ShakeWrapper::~ShakeWrapper() = default;

ShakeOffset ShakeWrapper::shakeTransform(qreal v)
{
    const qreal a = v * M_PI;
    const qreal d = 1 - v;
    // Damped linearly to zero at v = 1: at v = 0.5, d is 0.5, so dx is sin(6π)·7 = 0, dy is
    // cos(5π)·4.2 = -4.2 and theta is 0.
    return {std::sin(12 * a) * 14 * d, std::cos(10 * a) * 14 * d * 0.6, std::sin(8 * a) * 0.02 * d};
}

void ShakeWrapper::setTriggerCount(int count)
{
    // Only a change counts, and it starts a shake only when the new value is above 0; repeating
    // the count or dropping to 0 does nothing visible.
    if (count == _triggerCount)
        return;
    _triggerCount = count;
    if (count > 0)
        startShake();
}

bool ShakeWrapper::isShaking() const
{
    return _clock && _clock->isRunning();
}

void ShakeWrapper::startShake()
{
    // A running shake starts over from full strength, with a fresh picture.
    if (_layer) {
        _layer->hide();
        _layer->deleteLater();
    }
    const QPixmap picture = _child->grab();
    _layer = new ShakeLayer(picture, this);
    _layer->setGeometry(rect());
    _layer->show();
    _layer->raise();
    if (_clock) {
        _clock->stop();
        _clock.release()->deleteLater();
    }
    _clock = _environment.clock(kDurationMs);
    connect(_clock.get(), &FxClock::ticked, this, &ShakeWrapper::tick);
    connect(_clock.get(), &FxClock::finished, this, &ShakeWrapper::endShake);
    // Sets the starting offset before the first clock tick: at v = 0 it is dx 0, dy 8.4, theta 0.
    tick(0);
    _clock->start();
}

void ShakeWrapper::tick(qreal v)
{
    _offset = shakeTransform(v);
    if (_layer)
        _layer->setOffset(_offset);
}

void ShakeWrapper::endShake()
{
    _offset = {};
    if (_layer) {
        _layer->hide();
        _layer->deleteLater();
    }
    // Idle costs nothing: no clock is kept between shakes.
    if (_clock)
        _clock.release()->deleteLater();
}

void ShakeWrapper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Child and layer follow the wrapper's size; the layer keeps its grabbed picture until the
    // next shake.
    _child->setGeometry(rect());
    if (_layer)
        _layer->setGeometry(rect());
}

} // namespace vesk
