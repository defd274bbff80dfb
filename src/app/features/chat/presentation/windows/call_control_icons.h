#pragma once

#include <QColor>
#include <QIcon>

namespace vesk {

// The line icons of the call-control window's bar, cards and screen preview, on a 24-unit grid.
class CallControlIcons
{
public:
    enum class Kind {
        speaker,
        recordRing,
        recordOutline,
        mic,
        micOff,
        screenShare,
        stopShare,
        camera,
        cameraOff,
        hangup,
        person,
        monitor,
        window,
        swap,
        stop,
        expand,
        pictureInPicture,
        sidebar,
    };

    static QIcon icon(Kind kind, const QColor &colour);
};

} // namespace vesk
