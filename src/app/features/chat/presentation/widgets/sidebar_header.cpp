/*
 * A clickable button that paints the current workspace. It draws a hover or focus rounded box, an
 * emoji tile, the fitted name with a check badge right after it, and a subtitle chosen by whether
 * the workspace is personal. setWorkspace stores a copy and repaints only when the workspace
 * differs. Enter and leave events toggle a hover flag that paintEvent reads.
 */
#include "sidebar_header.h"

#include "enter_clicks.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_text_line.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

SidebarHeader::SidebarHeader(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("sidebarHeader"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(64);
    clickOnEnter(this);
}

void SidebarHeader::setWorkspace(const WorkspaceEntity &workspace)
{
    // An equal workspace is ignored, so the tooltip, accessible name and paint are left as they
    // are.
    if (workspace == _workspace)
        return;
    _workspace = workspace;
    // The workspace name is HTML-escaped because tooltips may render rich text.
    setToolTip(workspace.isPersonal ? QStringLiteral("Abrir Meu Espaço (Home)")
                                    : workspace.name.toHtmlEscaped());
    setAccessibleName(workspace.name);
    update();
}

QString SidebarHeader::subtitle() const
{
    return _workspace.isPersonal ? QStringLiteral("Espaço Pessoal") : QStringLiteral("Workspace Corporativo");
}

QSize SidebarHeader::sizeHint() const
{
    return {240, 64};
}

void SidebarHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box is inset 8 px on three sides and 6 px at the bottom. On a 240×64 widget it is
    // 224×50, starting at (8, 8).
    const QRectF box = QRectF(rect()).adjusted(8, 8, -8, -6);
    if (_hovered || hasFocus()) {
        QColor hover = colors::panel;
        hover.setAlphaF(0.7f);
        painter.setBrush(hover);
        painter.setPen(hasFocus() ? QPen(colors::accent, 1.5) : QPen(Qt::NoPen));
        painter.drawRoundedRect(box, 12, 12);
    }
    // A 34 px tile, centred vertically in the box and 8 px from its left edge.
    const QRectF square(box.left() + 8, box.center().y() - 17, 34, 34);
    QColor tint = colors::accent;
    tint.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(square, 10, 10);
    painter.setFont(TulvaneFonts::font(17));
    painter.setPen(colors::white);
    tulvane::drawTextLine(painter, square, Qt::AlignCenter, _workspace.emoji);

    const qreal left = square.right() + 10;
    const QFont nameFont = TulvaneFonts::font(15, QFont::Bold);
    const QFontMetrics metrics(nameFont);
    // The name's width leaves 8 px at the right and 20 px for the badge. With the 224 px box,
    // box.right() is 232 and left is 8 + 8 + 34 + 10 = 60, so room = 232 - 8 - 60 - 20 = 144.
    const qreal room = box.right() - 8 - left - 20;
    const QString name = tulvane::elidedTextLine(tulvane::isolatedName(_workspace.name), nameFont, int(room));
    painter.setFont(nameFont);
    painter.setPen(colors::nearWhite);
    const QRectF nameRect(left, box.top() + 8, room, 22);
    tulvane::drawTextLine(painter, nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    // The verified badge right after the name.
    const qreal badgeX = left + metrics.horizontalAdvance(name) + 5;
    const QRectF badge(badgeX, nameRect.center().y() - 7, 14, 14);
    painter.setBrush(colors::accent);
    painter.drawEllipse(badge);
    painter.setPen(QPen(colors::page, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    // The tick is a two-segment path drawn inside the 14 px badge.
    tick.moveTo(badge.left() + 3.5, badge.center().y());
    tick.lineTo(badge.left() + 6, badge.center().y() + 2.5);
    tick.lineTo(badge.right() - 3, badge.top() + 4.5);
    // The brush is cleared so the open path is only stroked, not filled.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);

    painter.setFont(TulvaneFonts::font(12));
    painter.setPen(colors::mutedText);
    // The subtitle line starts 1 px below the name rect and is 18 px tall.
    painter.drawText(QRectF(left, nameRect.bottom() + 1, box.right() - 8 - left, 18),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, subtitle());
}

void SidebarHeader::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    // Calls the base class so QAbstractButton's own enter handling still runs.
    QAbstractButton::enterEvent(event);
}

void SidebarHeader::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace vesk
