#pragma once

#include <QColor>
#include <QWidget>

namespace vesk {

// Laid over a picture or a live view to round its corners smoothly: paints the ground colour outside
// a rounded rectangle and the border along it, antialiased (a widget mask would be jagged). Mouse
// events pass through to what lies below.
class CornerMask : public QWidget
{
    Q_OBJECT

public:
    CornerMask(qreal radius, QColor ground, QWidget *parent);

    void setBorder(const QColor &colour, qreal width);
    // A circle instead of a rounded rectangle.
    void setRound(bool round);
    // Clears the corners to transparency instead of painting the ground: for a widget drawn through a
    // graphics effect (its own transparent layer), so what lies below shows through the corners.
    void setClearCorners(bool clear);
    // A soft halo along the border (none: invalid colour).
    void setGlow(const QColor &colour);
    const QColor &borderColour() const { return _border; }
    qreal borderWidth() const { return _borderWidth; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal _radius;
    QColor _ground;
    QColor _border;
    qreal _borderWidth = 1;
    bool _round = false;
    QColor _glow;
    bool _clearCorners = false;
};

} // namespace vesk
