#pragma once

#include "ui_engine.h"
#include "velnor/plugins/plugin_export.h"

extern "C" VELNOR_PLUGIN_EXPORT void LinkLauncherPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar);
