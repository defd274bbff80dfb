/*
 * Draws a checkable, auto-exclusive card whose whole look is interpolated by one value,
 * _selection, from 0 to 1. Check changes reach checkStateSet or nextCheckState, which call fadeTo
 * to animate _selection toward the new state over kAnimationMs. Each animation step stores the
 * value and repaints. paintEvent mixes the fill, border, glow, check mark and label colours by
 * that value.
 */
#include "role_select_card.h"

#include "family_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_colour_mix.h"
#include "tulvane/tulvane_fonts.h"

#include <QPainter>
#include <QVariantAnimation>

namespace vesk {

using tulvane::mix;

namespace colors = tulvane::colors;

RoleSelectCard::RoleSelectCard(const QString &emoji, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , _emoji(emoji)
    , _fade(new QVariantAnimation(this))
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    // Auto-exclusive cards under one parent uncheck one another, and Qt's checkStateSet then fades
    // each card that changed.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(86);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _fade->setDuration(kAnimationMs);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _selection = value.toReal();
        update();
    });
}

QSize RoleSelectCard::sizeHint() const
{
    return {160, 86};
}

// Runs on every check-state change made through setChecked, including the unchecking of siblings,
// so the look always follows the state.
void RoleSelectCard::checkStateSet()
{
    fadeTo(isChecked());
}

// Unlike the default toggle, a tap on a checked card keeps it checked. The second fadeTo returns
// at once, because setChecked has already started the same fade.
void RoleSelectCard::nextCheckState()
{
    // A tap always selects; the other cards of the group let go.
    setChecked(true);
    fadeTo(true);
}

void RoleSelectCard::fadeTo(bool selected)
{
    const qreal target = selected ? 1.0 : 0.0;
    // A fade already heading to the target is left running, so repeated calls do not restart it.
    if (_fade->state() == QAbstractAnimation::Running && _fade->endValue().toReal() == target)
        return;
    _fade->stop();
    // An interrupted fade resumes from wherever it stopped. A card unchecked at 0.4 returns to 0
    // over the full 180 ms; a card already at the target does not animate.
    if (_selection == target)
        return;
    _fade->setStartValue(_selection);
    _fade->setEndValue(target);
    _fade->start();
}

void RoleSelectCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal t = _selection;
    QColor tint = colors::skyBlue;
    tint.setAlphaF(0.14f);
    const QColor fill = mix(colors::page, tint, t);
    const QColor border = mix(colors::border, colors::skyBlue, t);
    // The border widens from 1.2 px unselected to 2.0 px selected.
    const qreal borderWidth = 1.2 + 0.8 * t;
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (t > 0) {
        // The soft glow of the selected card.
        for (int i = 3; i >= 1; --i) {
            QColor glow = colors::skyBlue;
            glow.setAlphaF(float(0.06 * t * (4 - i)));
            painter.setPen(QPen(glow, i * 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(-i, -i, i, i), 16 + i, 16 + i);
        }
    }
    // Focus overrides the selection border with a white 2 px line.
    painter.setPen(QPen(hasFocus() ? colors::white : border, hasFocus() ? 2 : borderWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 16, 16);

    painter.setFont(tulvane::TulvaneFonts::font(24));
    painter.setPen(colors::white);
    painter.drawText(QRectF(box.left() + 14, box.top() + 8, 40, 34), Qt::AlignLeft | Qt::AlignVCenter,
                     _emoji);

    // The mark is a 22 px circle, 14 px in from the box's right and 12 px down. The 0.75 inset
    // keeps its 1.5 px pen inside the circle.
    const QRectF mark(box.right() - 14 - 22, box.top() + 12, 22, 22);
    painter.setPen(QPen(mix(colors::idleBorder, colors::skyBlue, t), 1.5));
    painter.setBrush(mix(colors::transparent, colors::skyBlue, t));
    painter.drawEllipse(mark.adjusted(0.75, 0.75, -0.75, -0.75));
    // The check appears once the fade passes halfway, the same threshold at which the label turns
    // bold.
    if (t > 0.5)
        FamilyIcons::check(colors::page).paint(&painter, mark.adjusted(4, 4, -4, -4).toRect());

    QFont font = tulvane::TulvaneFonts::font(15, t > 0.5 ? QFont::Bold : QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(mix(colors::mutedText, colors::white, t));
    painter.drawText(QRectF(box.left() + 14, box.bottom() - 34, box.width() - 28, 26),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace vesk
