#pragma once

#include <QColor>
#include <QIcon>

namespace vesk {

// The filled icons of the composer, the attachment sheets and the camera dialog, drawn from path data
// at any device pixel ratio.
class ComposerIcons
{
public:
    enum class Glyph {
        Add,
        Emoji,
        Mic,
        Send,
        ArrowUp,
        Close,
        Reply,
        Lock,
        Delete,
        Camera,
        Videocam,
        AttachFile,
        Image,
        Location,
        Person,
        Document,
        Headset,
        Check,
        CheckCircle,
        Refresh,
        Stop,
        Record,
        MicSettings,
    };

    static QIcon icon(Glyph glyph, const QColor &colour);
    static QPixmap pixmap(Glyph glyph, const QColor &colour, int side, qreal ratio = 2.0);
};

} // namespace vesk
