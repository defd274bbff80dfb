#pragma once

namespace vesk {

class Engine;

// What the module's exported entry point runs, once per window: opens the diagnostic log (fresh for
// the main window, appended by every other), installs the process-wide set-up and debug-line hook
// once, then starts the application the window's launch argument asks for. Returns 0 when the window
// has something to show; anything else tells the multi-window plug-in to drop the window.
int runAppEntry(Engine &engine);

} // namespace vesk
