#pragma once

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "runtime/engine.h"

#include <optional>

class QWidget;

namespace vesk {
class CallControlWindowModel;
}

namespace vesk::testing {

// Suites that open real call windows: the multi-window plug-in runs the real app entry for the
// call-control window (recording stand-ins for the viewer and the presenter overlay) and the host
// sizes each new window. Once per process, before any window is made.
void installCallWindowRig();

// A main window for the window managers: its own engine and id, as a second client's would have.
struct MainWindowEngine
{
    explicit MainWindowEngine(qint64 id);
    Engine engine;
};

// A chat controller that drives the call windows of main window `id`, 1280 × 720 logical pixels.
ChatCubit::Options mainWindowOptions(qint64 id);

// The call-control window's model and the top-level window of a secondary window, if it is there.
CallControlWindowModel *callControlModelOf(qint64 windowId);
QWidget *secondaryWindowOf(qint64 windowId);
void destroySecondaryWindow(std::optional<qint64> id);

} // namespace vesk::testing
