#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace vesk::tulvane {

// How a modal layer looks and closes. Unset values take the look of the layer's kind: dialogs and
// sheets dim the window, anchored panels do not; dialogs have corner radius 24, sheets 24 on the top
// corners, panels 12; surfaces take the theme's surface colour.
struct TulvaneLayerOptions
{
    std::optional<QColor> barrier;
    // A click on the barrier closes the layer with result 0.
    bool dismissOnBarrierClick = true;
    bool closeOnEscape = true;
    // Receives the keyboard focus when the layer opens; otherwise the first widget of the content that
    // takes focus by Tab, or the layer itself.
    QPointer<QWidget> initialFocus;
    // A screen's own surface colour and corner radius.
    std::optional<QColor> surface;
    std::optional<int> cornerRadius;
    // The content draws its own background: no surface colour and no shadow.
    bool bareContent = false;
    // The surface's shadow. Content with native child windows (video, camera previews) needs it off:
    // a shadow renders the surface through an offscreen pixmap.
    bool shadow = true;
    // Bottom sheets: the highest they may be, and a fixed height, as fractions of the window height.
    // Dialogs: held at this corner of the window instead of centred, `cornerInset.x()` px from its left
    // or right edge and `cornerInset.y()` px from its top or bottom edge.
    std::optional<Qt::Corner> windowCorner;
    QPoint cornerInset;
    // Centred dialogs: the distance kept from the window's edges on every side. Unset: 40 px at the
    // sides, 24 px above and below, down to 8 px in a window too small for the dialog.
    std::optional<int> windowMargin;
    qreal sheetMaxHeightFraction = 9.0 / 16.0;
    std::optional<qreal> sheetHeightFraction;
    // Bottom sheets with a fixed height: the lowest height a TulvaneSheetHandle drags them to. Let go
    // below it, the sheet closes with result 0. Unset: the sheet does not follow a drag.
    std::optional<qreal> sheetMinHeightFraction;
};

} // namespace vesk::tulvane
