/*
 * Hands each plugin in kHostPlugins, in list order, the engine's registrar for that plugin's name.
 */
#include "engine_host_window.h"

#include "velnor/plugins/host_plugins.h"

namespace velnor::host {

void registerAllPlugins(engine::EngineInstance &engine)
{
    for (const plugins::HostPlugin &plugin : plugins::kHostPlugins)
        plugin.registerWithRegistrar(engine.registrarForPlugin(plugin.name));
}

} // namespace velnor::host
