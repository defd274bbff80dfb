/*
 * Draws a workspace as a self-painted button whose look blends between inactive and active.
 * setWorkspace stores the workspace and its unread count. When isActive changes while the tile is
 * visible, it animates _activeness between 0 and 1; on the first call or while hidden it jumps
 * straight to the target. paintEvent derives the edge bar width, fill colour and corner radius
 * from _activeness, then draws the emoji and the unread badge.
 */
#include "workspace_tile.h"

#include "enter_clicks.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_colour_mix.h"
#include "tulvane/tulvane_fonts.h"

#include <QPainter>
#include <QVariantAnimation>

namespace vesk {

using tulvane::mix;

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

WorkspaceTile::WorkspaceTile(QWidget *parent)
    : QAbstractButton(parent)
    , _animation(new QVariantAnimation(this))
{
    // 4 px above the tile leave room for the badge.
    setFixedSize(72, 52);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    clickOnEnter(this);
    _animation->setDuration(kAnimationMs);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the interpolated value and schedules a repaint.
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _activeness = value.toReal();
        update();
    });
}

// Zero or negative gives "", 1 to 99 gives the number, and 100 or more gives "99+".
QString WorkspaceTile::badgeText(int unread)
{
    if (unread <= 0)
        return {};
    return unread < 100 ? QString::number(unread) : QStringLiteral("99+");
}

void WorkspaceTile::setWorkspace(const WorkspaceEntity &workspace, int unread)
{
    // An empty id marks a tile that has never been given a workspace.
    const bool firstTime = _workspace.id.isEmpty();
    const bool activeChanged = workspace.isActive != _workspace.isActive;
    // Unchanged data returns early, so a running animation is not restarted on every cubit change.
    if (!firstTime && workspace == _workspace && unread == _unread)
        return;
    _workspace = workspace;
    _unread = unread;
    const QString kind = workspace.isPersonal ? QStringLiteral("Pessoal") : QStringLiteral("Corporativo");
    const QString tip = workspace.name + QStringLiteral(" (") + kind + QLatin1Char(')');
    setToolTip(tip.toHtmlEscaped());
    setAccessibleName(workspace.name);
    const qreal target = workspace.isActive ? 1.0 : 0.0;
    // Jumping straight to the target avoids animating a tile that is first shown or not visible.
    if (firstTime || !isVisible()) {
        _animation->stop();
        _activeness = target;
    } else if (activeChanged) {
        _animation->stop();
        _animation->setStartValue(_activeness);
        _animation->setEndValue(target);
        _animation->start();
    }
    update();
}

void WorkspaceTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(12, 4, 48, 48);
    const qreal t = _activeness;
    if (t > 0) {
        // The bar at the rail's edge: right corners rounded.
        const QRectF bar(-4, tile.center().y() - 14, 8 * t, 28);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::accent);
        painter.drawRoundedRect(bar, 4, 4);
    }
    QColor activeFill = colors::accent;
    activeFill.setAlphaF(0.22f);
    const QColor fill = mix(colors::panel, activeFill, t);
    // At t = 0 the radius of 24 exceeds half the 46 px rect, giving a circle. At t = 1 it is 14, a
    // rounded square.
    const qreal radius = 24 - 10 * t;
    painter.setBrush(fill);
    painter.setPen(hasFocus() ? QPen(colors::accent, 2) : QPen(Qt::NoPen));
    painter.drawRoundedRect(tile.adjusted(1, 1, -1, -1), radius, radius);
    painter.setFont(TulvaneFonts::font(22));
    painter.setPen(colors::white);
    painter.drawText(tile, Qt::AlignCenter, _workspace.emoji);

    const QString badge = badgeText(_unread);
    if (badge.isEmpty())
        return;
    const QFont font = TulvaneFonts::font(11, QFont::Bold);
    // The badge is at least 18 px wide, so a single digit makes a circle. Longer text gets 10 px
    // of padding.
    const int width = qMax(18, QFontMetrics(font).horizontalAdvance(badge) + 10);
    // The pill reaches 4 px beyond the tile's top and right edges.
    const QRectF pill(tile.right() + 4 - width, tile.top() - 4, width, 18);
    // A 2 px outline in the rail colour separates the pill from the tile beneath it.
    painter.setPen(QPen(colors::rail, 2));
    painter.setBrush(colors::badgeRed);
    painter.drawRoundedRect(pill, 9, 9);
    painter.setFont(font);
    painter.setPen(colors::white);
    painter.drawText(pill, Qt::AlignCenter, badge);
}

} // namespace vesk
