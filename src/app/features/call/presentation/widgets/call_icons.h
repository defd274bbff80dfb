#pragma once

#include <QColor>
#include <QIcon>

class QPainter;

namespace vesk {

// The call feature's line icons, on a 24-unit grid: the call cards and bar, the call-control window,
// the annotation toolbar and the device menus.
class CallIcons
{
public:
    enum class Kind {
        phone,
        hangUp,
        speaker,
        recordRing,
        recordOutline,
        mic,
        micOff,
        screenShare,
        stopShare,
        camera,
        cameraOff,
        dropDown,
        person,
        monitor,
        window,
        swap,
        stop,
        expand,
        pictureInPicture,
        sidebar,
        pointer,
        pen,
        broom,
        checkCircle,
        emptyCircle,
    };

    static QIcon icon(Kind kind, const QColor &colour);
    // Draws the icon into `box`, for views that paint it themselves.
    static void paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &colour);
};

} // namespace vesk
