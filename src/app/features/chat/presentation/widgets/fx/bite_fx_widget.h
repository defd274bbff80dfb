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
    const QPixmap &badge();

    QImage _darkening;
    QPixmap _badge;
};

} // namespace vesk
