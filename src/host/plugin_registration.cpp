#include "plugin_registration.h"

#include "runtime/engine.h"
#include "runtime/multi_window.h"

namespace vesk::host {

void registerAllPlugins(Engine &engine)
{
    MultiWindowPlugin::registerWith(PluginRegistrar(engine, QStringLiteral("MultiWindowPlugin")));
}

} // namespace vesk::host
