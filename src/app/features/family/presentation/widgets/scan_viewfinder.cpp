/*
 * Paints a fixed-height scanner frame with a camera icon, a caption, and a glowing line that
 * sweeps down and up while the widget is shown. A looping animation runs from 0 to 1 over one full
 * round trip. scanPosition() folds that into down-then-up progress, eases it and maps it to the
 * middle 80 % of the height. The sweep starts on show and stops on hide, so a hidden viewfinder
 * stops repainting.
 */
#include "scan_viewfinder.h"

#include "family_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

constexpr int kViewfinderHeight = 180;
constexpr int kSweepMs = 2000;

} // namespace

ScanViewfinder::ScanViewfinder(QWidget *parent)
    : QWidget(parent)
    , _sweep(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("scanViewfinder"));
    setFixedHeight(kViewfinderHeight);
    setAccessibleName(QStringLiteral("Visor Ativo"));
    // One cycle is down and back up; the easing is applied per half in scanPosition().
    _sweep->setStartValue(0.0);
    _sweep->setEndValue(1.0);
    _sweep->setDuration(2 * kSweepMs);
    // A loop count of -1 repeats the sweep until it is stopped.
    _sweep->setLoopCount(-1);
    connect(_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

qreal ScanViewfinder::scanPosition() const
{
    const qreal t = _sweep->currentValue().toReal();
    // t = 0 gives position 0.1 and t = 0.5 gives 0.9. Both t = 0.25 and t = 0.75 fold to a half of
    // 0.5, which eases to 0.5 and maps to position 0.5.
    const qreal half = t < 0.5 ? t * 2 : (1 - t) * 2;
    return 0.1 + 0.8 * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(half);
}

bool ScanViewfinder::isAnimating() const
{
    return _sweep->state() == QAbstractAnimation::Running;
}

void ScanViewfinder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The guard keeps a running sweep from restarting at the top.
    if (_sweep->state() != QAbstractAnimation::Running)
        _sweep->start();
}

void ScanViewfinder::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stopping on hide leaves no animation repainting an invisible widget; the next show starts it
    // again.
    _sweep->stop();
}

void ScanViewfinder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px pen on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colors::skyBlue, 1));
    painter.setBrush(colors::page);
    painter.drawRoundedRect(box, 20, 20);
    QColor frame = colors::skyBlue;
    frame.setAlphaF(0.5f);
    painter.setPen(QPen(frame, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(24, 24, -24, -24), 16, 16);

    QColor faint = colors::white;
    faint.setAlphaF(0.45f);
    const QIcon camera = FamilyIcons::camera(faint);
    // The icon is centred horizontally, with its centre 11 px above the widget's middle, leaving
    // room for the caption below it.
    const QRect iconRect(width() / 2 - 19, height() / 2 - 30, 38, 38);
    camera.paint(&painter, iconRect);
    painter.setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
    painter.setPen(faint);
    painter.drawText(QRect(0, iconRect.bottom() + 4, width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Visor Ativo"));

    // At the fixed 180 px height, the line moves between 18 and 162 px.
    const qreal y = height() * scanPosition();
    const QRectF line(32, y - 1, width() - 64, 2);
    // The glow bands overlap: the widest, ±6 px, has alpha 0.12 and the narrowest, ±2 px, has
    // 0.36, so the glow thickens toward the line.
    for (int i = 3; i >= 1; --i) {
        QColor glow = colors::skyBlue;
        glow.setAlphaF(0.12f * float(4 - i));
        painter.fillRect(line.adjusted(0, -i * 2, 0, i * 2), glow);
    }
    painter.fillRect(line, colors::skyBlue);
}

} // namespace vesk
