#include "host_platform.h"

#include <QWidget>
#include <cstdio>

namespace vesk::host {

void HostPlatform::prepareProcess()
{
    // A GUI program started here inherits its parent's streams; line-buffer them so that log lines
    // reach a terminal or a pipe in order even when the process ends abruptly.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void HostPlatform::applyTitleBarTheme(QWidget &window)
{
    // The window manager decorates the window in the desktop's own theme; nothing to force.
    Q_UNUSED(window);
}

} // namespace vesk::host
