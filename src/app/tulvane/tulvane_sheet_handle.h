#pragma once

#include <QColor>
#include <QWidget>

namespace vesk::tulvane {

// The drag handle at the top of a bottom sheet: a short rounded bar. Dragging it moves the height of
// the enclosing sheet when the sheet was opened with a drag range (TulvaneLayerOptions).
class TulvaneSheetHandle : public QWidget
{
    Q_OBJECT

public:
    TulvaneSheetHandle(int barWidth, const QColor &colour, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int _barWidth;
    QColor _colour;
    qreal _lastY = 0;
    bool _dragging = false;
};

} // namespace vesk::tulvane
