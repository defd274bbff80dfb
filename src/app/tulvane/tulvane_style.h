#pragma once

#include <QProxyStyle>

namespace vesk::tulvane {

// The toolkit's Fusion look, with one change: labels, buttons and tabs draw a plain one-line text from
// a layout kept between paints (drawTextLine) instead of laying it out again on every paint, which
// for colour emoji decoded their glyph pictures each time. The pixels are drawText's.
class TulvaneStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TulvaneStyle();

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

} // namespace vesk::tulvane
