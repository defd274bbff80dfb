/*
 * Registers the client's three platform plug-ins on one engine.
 */
#include "plugin_registration.h"

#include "plugins/windows_media_camera/windows_media_camera_plugin.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "window_control/window_control_plugin.h"

namespace vesk::host {

void registerAllPlugins(Engine &engine)
{
    // Each plug-in gets a registrar bound to this engine under its own name; the multi-window
    // plug-in is registered first.
    MultiWindowPlugin::registerWith(PluginRegistrar(engine, QStringLiteral("MultiWindowPlugin")));
    plugins::WindowControlPlugin::registerWith(
        PluginRegistrar(engine, QStringLiteral("WindowControlPlugin")));
    plugins::WindowsMediaCameraPlugin::registerWith(
        PluginRegistrar(engine, QStringLiteral("WindowsMediaCameraPlugin")));
}

} // namespace vesk::host
