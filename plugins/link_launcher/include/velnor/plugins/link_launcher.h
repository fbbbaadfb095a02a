#pragma once

#include "ui_engine.h"
#include "velnor/plugins/plugin_export.h"

// Serves "LinkLauncherChannel", which opens web and mail addresses with the system's default handler:
//   canLaunch {url: text} -> bool   whether the address is a web (http, https) or mail (mailto)
//                                   address and this system has a handler for it
//   launch    {url: text} -> bool   opens it; false when no handler took it. An address of any other
//                                   kind fails with "invalid-url" and is never handed to the system.
extern "C" VELNOR_PLUGIN_EXPORT void LinkLauncherPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar);
