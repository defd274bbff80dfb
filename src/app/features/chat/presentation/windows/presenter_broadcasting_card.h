#pragma once

#include <QVariantMap>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace vesk {

namespace tulvane {
class TulvaneElidedLabel;
}

// Tells the presenter what is being broadcast: "AO VIVO", the camera-layout chip while the camera is
// on, the shared display or window, a hint, and the buttons to change or stop the share.
class PresenterBroadcastingCard : public QWidget
{
    Q_OBJECT

public:
    explicit PresenterBroadcastingCard(QWidget *parent = nullptr);

    void refresh(const QVariantMap &snapshot, bool overlayOnScreen);

    QToolButton *layoutChip() const { return _chip; }
    tulvane::TulvaneElidedLabel *targetLabel() const { return _target; }
    QLabel *targetIcon() const { return _targetIcon; }
    QPushButton *swapButton() const { return _swap; }
    QPushButton *stopButton() const { return _stop; }
    bool targetIsWindow() const { return _targetIsWindow; }

Q_SIGNALS:
    void layoutToggled();
    // Either button: the share stops (a new target is chosen with the bar's button).
    void sharePressed(QWidget *anchor);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *_chip;
    QLabel *_targetIcon;
    tulvane::TulvaneElidedLabel *_target;
    tulvane::TulvaneElidedLabel *_hint;
    QPushButton *_swap;
    QPushButton *_stop;
    bool _targetIsWindow = false;
};

} // namespace vesk
