#include "velnor/plugins/cloud_core.h"

#include "velnor/engine/method_channel.h"

// Initialises the default cloud app; the cloud client serves the rest.
void CloudCorePluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    auto *channel = new velnor::engine::MethodChannel(UiPluginRegistrarMessenger(registrar),
                                                      QStringLiteral("CloudCoreChannel"));
    channel->setMethodCallHandler(
        [](const velnor::engine::MethodCall &call, velnor::engine::MethodResult result) {
            if (call.method == QLatin1String("initializeApp"))
                result.success(true);
            else
                result.notImplemented(call.method);
        });
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<velnor::engine::MethodChannel *>(data); }, channel);
}
