#include "plugin_registration.h"

#include "plugins/windows_media_camera/windows_media_camera_plugin.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"

namespace vesk::host {

void registerAllPlugins(Engine &engine)
{
    MultiWindowPlugin::registerWith(PluginRegistrar(engine, QStringLiteral("MultiWindowPlugin")));
    plugins::WindowsMediaCameraPlugin::registerWith(
        PluginRegistrar(engine, QStringLiteral("WindowsMediaCameraPlugin")));
}

} // namespace vesk::host
