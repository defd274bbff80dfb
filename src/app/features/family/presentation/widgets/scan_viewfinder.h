#pragma once

#include <QWidget>

class QVariantAnimation;

namespace vesk {

// The friend-add sheet's viewfinder: a box with an inner frame, a camera icon and "Visor Ativo", and a
// scan line that sweeps between 10 % and 90 % of the height and back, 2 s each way. No camera is used.
// One looping animation repaints only this widget; it stops when the widget is hidden.
class ScanViewfinder : public QWidget
{
    Q_OBJECT

public:
    explicit ScanViewfinder(QWidget *parent = nullptr);

    // Where the scan line is, as a fraction of the height (0.1 to 0.9).
    qreal scanPosition() const;
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *_sweep;
};

} // namespace vesk
