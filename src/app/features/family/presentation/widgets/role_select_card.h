#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace vesk {

// One role choice of the add-member sheet: the emoji at the top left, a round check mark at the top
// right and the label below. Checkable; its selected look fades in and out over 180 ms.
class RoleSelectCard : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 180;

    RoleSelectCard(const QString &emoji, const QString &label, QWidget *parent = nullptr);

    QString emoji() const { return _emoji; }
    // 0 unselected, 1 selected; between while the look changes.
    qreal selection() const { return _selection; }
    QVariantAnimation *animation() const { return _fade; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void fadeTo(bool selected);

    QString _emoji;
    qreal _selection = 0;
    QVariantAnimation *_fade;
};

} // namespace vesk
