#pragma once

#include <QIcon>
#include <QProxyStyle>

namespace vesk::tulvane {

// The toolkit's Fusion look, with one change: labels, buttons and tabs draw a plain one-line text from
// a layout kept between paints (drawTextLine) instead of laying it out again on every paint, which
// for colour emoji decoded their glyph pictures each time. The pixels are drawText's. The line edit's
// clear button is drawn rather than read from the toolkit's picture file: reading that file probes its
// format through every image plug-in, which loads them all (and their libraries) at start.
class TulvaneStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TulvaneStyle();

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    mutable QIcon _clearIcon;
};

} // namespace vesk::tulvane
