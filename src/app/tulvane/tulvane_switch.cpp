/*
 * Paints a checkable button as a rounded track with a round thumb, both drawn from _position. At 0
 * the thumb sits at the left in the off colours, at 1 it sits at the right in the on colours, and
 * values between place and colour it partway. checkStateSet sets _position straight from the
 * checked state. nextCheckState, after the base toggle, passes the new state to slideTo, whose
 * animation writes _position and repaints on each step. The size is fixed: the track plus a focus
 * margin on each side.
 */
#include "tulvane/tulvane_switch.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_colour_mix.h"

#include <QPainter>
#include <QVariantAnimation>

namespace vesk::tulvane {

namespace {

constexpr int kTrackWidth = 46;
constexpr int kTrackHeight = 26;
constexpr int kThumbInset = 3;
constexpr int kFocusMargin = 3;
constexpr int kSlideMs = 120;

} // namespace

TulvaneSwitch::TulvaneSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , _slide(new QVariantAnimation(this))
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _slide->setDuration(kSlideMs);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _position = value.toReal();
        update();
    });
}

QSize TulvaneSwitch::sizeHint() const
{
    // The margin leaves room for the focus ring, which is drawn 2 px outside the track: 46 + 6 by
    // 26 + 6 gives 52 by 32.
    return {kTrackWidth + 2 * kFocusMargin, kTrackHeight + 2 * kFocusMargin};
}

void TulvaneSwitch::checkStateSet()
{
    // Set from code: no slide.
    _slide->stop();
    _position = isChecked() ? 1 : 0;
    update();
}

void TulvaneSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    slideTo(isChecked());
}

bool TulvaneSwitch::hitButton(const QPoint &pos) const
{
    // The whole widget takes clicks, its focus margins included, not only the track.
    return rect().contains(pos);
}

void TulvaneSwitch::slideTo(bool on)
{
    _slide->stop();
    _slide->setStartValue(_position);
    // The animation runs from wherever _position stands now to the end for `on`.
    _slide->setEndValue(on ? 1.0 : 0.0);
    _slide->start();
}

void TulvaneSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(kFocusMargin, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const qreal radius = kTrackHeight / 2.0;
    if (hasFocus()) {
        painter.setPen(QPen(colors::accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
    // A disabled switch draws its track and thumb at 38% opacity. The focus ring above is drawn
    // before this line, so it keeps full opacity.
    painter.setOpacity(isEnabled() ? 1.0 : 0.38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(colors::border, colors::accent, _position));
    painter.drawRoundedRect(track, radius, radius);
    const qreal diameter = kTrackHeight - 2 * kThumbInset;
    // The thumb travels the track width less both insets and its own diameter: 46 - 6 - 20 = 20
    // px. At _position 0.5 its left edge is 3 + 3 + 10 = 16 px from the widget's left.
    const qreal left = track.left() + kThumbInset + (track.width() - 2 * kThumbInset - diameter) * _position;
    painter.setBrush(mix(colors::mutedText, colors::white, _position));
    painter.drawEllipse(QRectF(left, track.top() + kThumbInset, diameter, diameter));
}

} // namespace vesk::tulvane
