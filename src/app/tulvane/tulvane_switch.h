#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace vesk::tulvane {

// The on/off switch of the theme: a rounded track with a round thumb that slides to the right when on.
// A checkable button: click, Space and toggled() work as on any check box.
class TulvaneSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TulvaneSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint &pos) const override;

private:
    void slideTo(bool on);

    // 0 = off, 1 = on; between while the thumb moves.
    qreal _position = 0;
    QVariantAnimation *_slide;
};

} // namespace vesk::tulvane
