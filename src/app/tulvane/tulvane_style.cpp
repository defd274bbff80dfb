#include "tulvane_style.h"

#include "tulvane_colors.h"
#include "tulvane_drawn_icon.h"
#include "tulvane_text_line.h"

#include <QPainter>

namespace vesk::tulvane {

namespace {

// Flags the kept line draws as drawText does (tabs and line breaks send the text to drawText itself);
// anything else (wrapping, mnemonics shown from an '&', no clipping, right to left) takes the toolkit's
// path.
bool keepsItsLine(int flags, const QString &text)
{
    constexpr int kSameAsDrawText = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignAbsolute
        | Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic
        | Qt::TextHideMnemonic | Qt::TextExpandTabs | Qt::TextForceLeftToRight;
    if ((flags & ~kSameAsDrawText) || !isOneTextLine(text))
        return false;
    return !((flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) && text.contains(QLatin1Char('&')));
}

} // namespace

TulvaneStyle::TulvaneStyle()
    : QProxyStyle(QStringLiteral("Fusion"))
{ }

QIcon TulvaneStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (icon != SP_LineEditClearButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    if (_clearIcon.isNull()) {
        _clearIcon = tulvaneDrawnIcon(
            [](QPainter &painter) {
                painter.setPen(tulvaneIconPen(colors::mutedText, 1.6));
                painter.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
                painter.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
            },
            16);
    }
    return _clearIcon;
}

void TulvaneStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                                bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    // Disabled text may be etched by the base style: left to it.
    if (!painter || !enabled || !keepsItsLine(flags, text)) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    if (text.isEmpty())
        return;
    painter->save();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), painter->pen().widthF()));
    drawTextLine(*painter, rect, Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)),
                 text);
    painter->restore();
}

} // namespace vesk::tulvane
