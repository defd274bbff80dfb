#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

namespace vesk {

// The line icons of the call screens, drawn at any device pixel ratio on a 24-unit grid.
class CallIcons
{
public:
    // A video camera, crossed out.
    static QIcon videoOff(const QColor &colour);
    static void paintVideoOff(QPainter &painter, const QRectF &box, const QColor &colour);
    // The pointer arrow of navigation mode, the laser pen and the broom that clears drawings.
    static QIcon pointer(const QColor &colour);
    static QIcon pen(const QColor &colour);
    static QIcon broom(const QColor &colour);
    // A filled circle with a check mark (a chosen entry), an empty circle (an entry not chosen).
    static QIcon checkCircle(const QColor &colour);
    static QIcon emptyCircle(const QColor &colour);
};

} // namespace vesk
