/*
 * Paints the level as a rounded fill over a rounded track. setLevel clamps the level and repaints
 * only on a real change, and the fill turns from accent to danger red past kLoudLevel.
 */
#include "level_bar.h"

#include "device_settings_rules.h"
#include "tulvane/tulvane_colors.h"

#include <QPainter>
#include <algorithm>

namespace vesk {

namespace colors = tulvane::colors;

LevelBar::LevelBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("micLevelBar"));
    setFixedHeight(8);
    setAccessibleName(QStringLiteral("Nível do microfone"));
}

void LevelBar::setLevel(qreal level)
{
    level = std::clamp(level, 0.0, 1.0);
    // Adding 1 lets qFuzzyCompare work near zero, where a direct comparison with 0 would never
    // match.
    if (qFuzzyCompare(level + 1, _level + 1))
        return;
    _level = level;
    update();
}

QColor LevelBar::fillColour() const
{
    return _level > device_settings::kLoudLevel ? colors::dangerRed : colors::accent;
}

void LevelBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::page);
    painter.drawRoundedRect(rect(), 4, 4);
    // A zero level draws the track only.
    if (_level <= 0)
        return;
    painter.setBrush(fillColour());
    painter.drawRoundedRect(QRectF(0, 0, width() * _level, height()), 4, 4);
}

} // namespace vesk
