/*
 * Lets QComboBox paint as usual, then draws a downward chevron on top in the colour given at
 * construction, inside the box's right padding.
 */
#include "rounded_combo_box.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

// The chevron's half width and height, and its centre's distance from the box's right edge.
constexpr qreal kChevronHalfWidth = 4.5;
constexpr qreal kChevronHeight = 4.5;
constexpr qreal kChevronInset = 23;

} // namespace

RoundedComboBox::RoundedComboBox(const QColor &arrow, QWidget *parent)
    : QComboBox(parent)
    , _arrow(arrow)
{ }

void RoundedComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_arrow, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // For example, a 200×36 box puts the centre at (177, 18), and the stroke runs from (172.5,
    // 15.75) down to (177, 20.25) and back up to (181.5, 15.75).
    const QPointF centre(width() - kChevronInset, height() / 2.0);
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-kChevronHalfWidth, -kChevronHeight / 2));
    chevron.lineTo(centre + QPointF(0, kChevronHeight / 2));
    chevron.lineTo(centre + QPointF(kChevronHalfWidth, -kChevronHeight / 2));
    painter.drawPath(chevron);
}

} // namespace vesk
