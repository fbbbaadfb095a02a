#include "velnor/plugins/authentication.h"

#include "velnor/engine/method_channel.h"

// Serves its channel; no method is offered yet.
void AuthenticationPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    auto *channel = new velnor::engine::MethodChannel(UiPluginRegistrarMessenger(registrar),
                                                      QStringLiteral("AuthenticationChannel"));
    channel->setMethodCallHandler(
        [](const velnor::engine::MethodCall &call, velnor::engine::MethodResult result) {
            result.notImplemented(call.method);
        });
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<velnor::engine::MethodChannel *>(data); }, channel);
}
