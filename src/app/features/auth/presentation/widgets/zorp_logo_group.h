#pragma once

#include <QWidget>

namespace vesk {

// The client's logo group: a soft accent glow behind a rounded dark frame holding the app icon. The
// splash animates its scale, glow and frame border; the sign-in pages show it still.
class ZorpLogoGroup : public QWidget
{
    Q_OBJECT

public:
    // Diameter of the glowing circle and side of the frame, unscaled.
    static constexpr int kGlowDiameter = 170;
    static constexpr int kFrameSide = 140;
    // Room the glow needs around the circle, so it fades out before the widget's edge.
    static constexpr int kGlowRoom = 48;
    // The group's side at full size, and the least a short page shrinks it to.
    static constexpr int kSide = kGlowDiameter + 2 * kGlowRoom;
    static constexpr int kSmallestSide = kSide / 2;

    struct Look
    {
        qreal scale = 1.0;
        qreal glowOpacity = 0.35;
        qreal glowBlur = 40;
        qreal glowSpread = 8;
        qreal borderOpacity = 0.55;
    };

    explicit ZorpLogoGroup(QWidget *parent = nullptr);

    void setLook(const Look &look);
    const Look &look() const { return _look; }
    // The group drawn smaller, in a square of `side` (between kSmallestSide and kSide).
    void setSide(int side);
    int side() const { return _side; }

    // Paints the group centred on `centre`, for screens that draw it themselves.
    static void paint(QPainter &painter, const QPointF &centre, const Look &look);

    // The app icon alone (the speech bubble with the V) in the square `box`: the logo wherever the
    // client shows it without the group.
    static void paintAppIcon(QPainter &painter, const QRectF &box);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
    int _side = kSide;
};

} // namespace vesk
