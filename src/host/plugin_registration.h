#pragma once

namespace vesk {
class Engine;
}

namespace vesk::host {

// Registers every platform plug-in of the client on one window's engine, the same set and order for
// the main window and each secondary window.
void registerAllPlugins(Engine &engine);

} // namespace vesk::host
