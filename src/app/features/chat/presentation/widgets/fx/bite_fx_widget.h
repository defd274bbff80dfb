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
    void paintJaw(QPainter &painter, const QRectF &area, qreal chomp, bool upper, int solidRows);
    void paintBadge(QPainter &painter, qreal chomp);
    const QImage &darkening();
    // The pictures of one jaw fully shut, for an area of `area`.
    struct JawPictures
    {
        QImage glow;
        QRectF glowRect;
        QImage body;
        // How deep the gum is one plain colour from the jaw's edge of the screen, shut.
        qreal solidDepth = 0;
    };
    const JawPictures &jawPictures(const QSizeF &area, bool upper);
    const QPixmap &badge();

    QImage _darkening;
    // Each jaw fully shut, drawn and blurred once: a jaw at factor c is the shut one squeezed to c of its
    // height, so it is drawn squeezed. Antialiased gums and outlined teeth cost a frame on their own.
    JawPictures _jaws[2];
    QSizeF _jawArea;
    QPixmap _badge;
};

} // namespace vesk
