#pragma once

#include <QColor>
#include <QIcon>

namespace vesk {

// The small line icons of the effect banners and the picker, drawn at any device pixel ratio.
class FxIcons
{
public:
    static QIcon close(const QColor &colour);
    static QIcon search(const QColor &colour);
    static QIcon checkCircle(const QColor &colour);
    static QIcon headphones(const QColor &colour);
    static QIcon bolt(const QColor &colour);
};

} // namespace vesk
