#pragma once

#include "velnor/engine/engine_instance.h"

namespace velnor::host {

// Registers the eight plugins with the running engine, in their fixed order.
void RegisterAllPlugins(engine::EngineInstance &engine);

} // namespace velnor::host
