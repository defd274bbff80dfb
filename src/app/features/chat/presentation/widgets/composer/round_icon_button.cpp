/*
 * Paints a round icon button from a cached icon pixmap and a disc or gradient, and animates a
 * change of look. beginSwap snapshots the current look into _previous and starts a 200 ms
 * animation whose value, 0 to 1, drives a cross-fade in paintEvent. The caller changes the glyph,
 * disc or gradient after beginSwap, so the snapshot holds the old look and paintLook draws the new
 * one. Hover and focus are drawn on top of either.
 */
#include "round_icon_button.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_enter_key.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace vesk {

using namespace vesk::tulvane;

RoundIconButton::RoundIconButton(ComposerIcons::Glyph glyph, const QColor &iconColour, int diameter,
                                 QWidget *parent)
    : QAbstractButton(parent)
    , _glyph(glyph)
    , _iconColour(iconColour)
    , _disc(colors::transparent)
    , _diameter(diameter)
    , _swap(new QVariantAnimation(this))
{
    _swap->setObjectName(QStringLiteral("swapAnimation"));
    _swap->setDuration(200);
    _swap->setStartValue(0.0);
    _swap->setEndValue(1.0);
    connect(_swap, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _swapProgress = value.toReal();
        update();
    });
    // At the end the snapshot is dropped and progress is pinned to 1, so later paints take the
    // plain path.
    connect(_swap, &QVariantAnimation::finished, this, [this] {
        _swapProgress = 1;
        _previous = QPixmap();
        update();
    });
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(diameter, diameter);
    // Builds the first icon pixmap; the initialisers above only store the values.
    setGlyph(glyph, iconColour);
}

void RoundIconButton::setGlyph(ComposerIcons::Glyph glyph, const QColor &iconColour)
{
    _glyph = glyph;
    _iconColour = iconColour;
    // The icon is 56 % of the diameter: a 36 px button gets a qRound(20.16) = 20 px icon.
    _pixmap = ComposerIcons::pixmap(glyph, iconColour, qRound(_diameter * 0.56), 2.0);
    update();
}

void RoundIconButton::setDisc(const QColor &disc)
{
    _disc = disc;
    update();
}

void RoundIconButton::setGradient(bool gradient)
{
    _gradient = gradient;
    update();
}

QSize RoundIconButton::sizeHint() const
{
    return {_diameter, _diameter};
}

void RoundIconButton::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RoundIconButton::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RoundIconButton::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter click at once; Space and other keys keep the base handling.
    if (tulvane::isPlainEnterPress(event)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void RoundIconButton::beginSwap()
{
    const qreal ratio = devicePixelRatioF();
    // The snapshot is sized in device pixels so it stays sharp on high-density screens.
    QPixmap previous(size() * ratio);
    previous.setDevicePixelRatio(ratio);
    previous.fill(Qt::transparent);
    QPainter painter(&previous);
    painter.setRenderHint(QPainter::Antialiasing);
    // paintLook gives the settled look, so a swap begun during another starts from the newer look,
    // not the blend.
    paintLook(painter);
    painter.end();
    _previous = previous;
    // Stopping first makes a running swap start over from 0.
    _swap->stop();
    _swapProgress = 0;
    _swap->start();
    update();
}

bool RoundIconButton::isSwapping() const
{
    return _swap->state() == QAbstractAnimation::Running;
}

void RoundIconButton::paintLook(QPainter &painter) const
{
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    if (_gradient) {
        QLinearGradient gradient(disc.topLeft(), disc.bottomRight());
        gradient.setColorAt(0, colors::accent);
        gradient.setColorAt(1, colors::accentDeep);
        painter.setBrush(gradient);
        painter.drawEllipse(disc);
    } else if (_disc.alpha() > 0) {
        painter.setBrush(_disc);
        painter.drawEllipse(disc);
    }
    // The pixmap's logical size (device pixels divided by the ratio) centres the icon.
    const QSizeF side = QSizeF(_pixmap.size()) / _pixmap.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - side.width()) / 2, (height() - side.height()) / 2), _pixmap);
}

void RoundIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_swapProgress < 1) {
        // Each look scaled about the centre and faded by its share of the swap.
        const QPointF centre = QRectF(rect()).center();
        const auto scaled = [&](qreal amount) {
            painter.setOpacity(amount);
            painter.translate(centre);
            painter.scale(amount, amount);
            painter.translate(-centre);
        };
        painter.save();
        // At progress 0.25 the old look is at 75 % scale and opacity, the new one at 25 %.
        scaled(1 - _swapProgress);
        painter.drawPixmap(QPointF(0, 0), _previous);
        painter.restore();
        painter.save();
        scaled(_swapProgress);
        paintLook(painter);
        painter.restore();
    } else {
        paintLook(painter);
    }
    // Hover and focus use the unscaled disc, so they stay still during a swap.
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_hovered && isEnabled()) {
        QColor hover = colors::white;
        hover.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawEllipse(disc);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors::accent, 1.5));
        // The ring is inset by half its 1.5 px pen so it lies just inside the disc's edge.
        painter.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

} // namespace vesk
