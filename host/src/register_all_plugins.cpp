#include "register_all_plugins.h"

#include "velnor/plugins/host_plugins.h"

namespace velnor::host {

void RegisterAllPlugins(engine::EngineInstance &engine)
{
    // Each registrar is passed on untested: this runs only while the engine is running.
    for (const plugins::HostPlugin &plugin : plugins::kHostPlugins)
        plugin.registerWithRegistrar(engine.registrarForPlugin(plugin.name));
}

} // namespace velnor::host
