#include "round_icon_button.h"

#include "tulvane/tulvane_colors.h"

#include <QLinearGradient>
#include <QPainter>

namespace vesk {

using namespace vesk::tulvane;

RoundIconButton::RoundIconButton(ComposerIcons::Glyph glyph, const QColor &iconColour, int diameter,
                                 QWidget *parent)
    : QAbstractButton(parent)
    , _glyph(glyph)
    , _iconColour(iconColour)
    , _disc(colors::transparent)
    , _diameter(diameter)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(diameter, diameter);
    setGlyph(glyph, iconColour);
}

void RoundIconButton::setGlyph(ComposerIcons::Glyph glyph, const QColor &iconColour)
{
    _glyph = glyph;
    _iconColour = iconColour;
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

void RoundIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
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
    if (_hovered && isEnabled()) {
        QColor hover = colors::white;
        hover.setAlphaF(0.08);
        painter.setBrush(hover);
        painter.drawEllipse(disc);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors::accent, 1.5));
        painter.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    const QSizeF side = QSizeF(_pixmap.size()) / _pixmap.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - side.width()) / 2, (height() - side.height()) / 2), _pixmap);
}

} // namespace vesk
