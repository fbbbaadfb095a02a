#pragma once

#include "velnor/plugins/authentication.h"
#include "velnor/plugins/cloud_core.h"
#include "velnor/plugins/document_db.h"
#include "velnor/plugins/link_launcher.h"
#include "velnor/plugins/notification.h"
#include "velnor/plugins/pdf_reader.h"
#include "velnor/plugins/sharing.h"
#include "velnor/plugins/window_frame.h"

namespace velnor::plugins {

struct HostPlugin
{
    const char *name; // the name the host asks the engine's registrar for
    void (*registerWithRegistrar)(UiPluginRegistrarRef registrar);
};

// The eight plugins a host registers, in their fixed order (Linux and Windows alike).
inline const HostPlugin kHostPlugins[] = {
    {"NotificationPlugin", &NotificationPluginRegisterWithRegistrar},
    {"WindowFramePlugin", &WindowFramePluginRegisterWithRegistrar},
    {"DocumentDbPlugin", &DocumentDbPluginRegisterWithRegistrar},
    {"AuthenticationPlugin", &AuthenticationPluginRegisterWithRegistrar},
    {"CloudCorePlugin", &CloudCorePluginRegisterWithRegistrar},
    {"SharingPlugin", &SharingPluginRegisterWithRegistrar},
    {"PdfReaderPlugin", &PdfReaderPluginRegisterWithRegistrar},
    {"LinkLauncherPlugin", &LinkLauncherPluginRegisterWithRegistrar},
};

} // namespace velnor::plugins
