#pragma once

#include "features/chat/presentation/widgets/fx/fx_view.h"

#include <QImage>
#include <QPixmap>

namespace vesk {

// Two giant purple jaws close on the screen three times over 5 s; the screen darkens while they bite,
// a "CHOMP!" badge pops up and the layer (banner included) trembles when they are nearly shut.
class BiteFxWidget : public FxView
{
    Q_OBJECT

public:
    BiteFxWidget(ChatCubit &cubit, const FxEnvironment &environment, QWidget *parent = nullptr);

protected:
    void advance(qreal t) override;
    QPoint bannerOffset() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintJaw(QPainter &painter, const QRectF &area, qreal chomp, bool upper);
    void paintBadge(QPainter &painter, qreal chomp);
    const QImage &darkening();
    const QImage &jawGlow(const QSizeF &area, bool upper, QRectF *drawn);
    const QPixmap &badge();

    QImage _darkening;
    // The glow of each jaw fully shut, blurred once: a jaw at factor c is the shut one squeezed to c of
    // its height, so its glow is drawn squeezed the same way.
    QImage _jawGlows[2];
    QRectF _jawGlowRects[2];
    QSizeF _jawGlowArea;
    QPixmap _badge;
};

} // namespace vesk
