#include "engine_host_window.h"

#include "velnor/plugins/authentication.h"
#include "velnor/plugins/cloud_core.h"
#include "velnor/plugins/document_db.h"
#include "velnor/plugins/link_launcher.h"
#include "velnor/plugins/notification.h"
#include "velnor/plugins/pdf_reader.h"
#include "velnor/plugins/sharing.h"
#include "velnor/plugins/window_frame.h"

namespace velnor::host {

void registerAllPlugins(engine::EngineInstance &engine)
{
    struct Entry
    {
        const char *name;
        void (*registerWith)(UiPluginRegistrarRef);
    };
    // The order is fixed: later plugins may rely on earlier ones having registered.
    static constexpr Entry kPlugins[] = {
        {"NotificationPlugin", &NotificationPluginRegisterWithRegistrar},
        {"WindowFramePlugin", &WindowFramePluginRegisterWithRegistrar},
        {"DocumentDbPlugin", &DocumentDbPluginRegisterWithRegistrar},
        {"AuthenticationPlugin", &AuthenticationPluginRegisterWithRegistrar},
        {"CloudCorePlugin", &CloudCorePluginRegisterWithRegistrar},
        {"SharingPlugin", &SharingPluginRegisterWithRegistrar},
        {"PdfReaderPlugin", &PdfReaderPluginRegisterWithRegistrar},
        {"LinkLauncherPlugin", &LinkLauncherPluginRegisterWithRegistrar},
    };
    for (const Entry &plugin : kPlugins)
        plugin.registerWith(engine.registrarForPlugin(plugin.name));
}

} // namespace velnor::host
