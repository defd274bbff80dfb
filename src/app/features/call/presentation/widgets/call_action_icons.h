#pragma once

#include <QColor>
#include <QIcon>

namespace vesk {

// The icons of the main window's call controls (cards, call button, huddle bar), drawn on a 24-unit grid.
class CallActionIcons
{
public:
    static QIcon phone(const QColor &colour);
    static QIcon hangUp(const QColor &colour);
    static QIcon video(const QColor &colour);
    static QIcon microphone(const QColor &colour);
    static QIcon microphoneOff(const QColor &colour);
    // Outlined while idle, filled while recording.
    static QIcon record(const QColor &colour, bool filled);
    static QIcon shareScreen(const QColor &colour);
    static QIcon stopShare(const QColor &colour);
    static QIcon loudspeaker(const QColor &colour);
    static QIcon dropDown(const QColor &colour);
};

} // namespace vesk
