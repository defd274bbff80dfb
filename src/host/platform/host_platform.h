#pragma once

class QWidget;

namespace vesk::host {

// The few process and window calls that differ per desktop system. On this system the process
// already owns its standard streams and the window manager draws the title bar in the user's theme,
// so the implementation here has little to do.
class HostPlatform
{
public:
    // Attaches the standard streams to a console where the system starts GUI programs without one.
    static void prepareProcess();
    // Makes the title bar follow the user's light or dark setting.
    static void applyTitleBarTheme(QWidget &window);
};

} // namespace vesk::host
