#include "velnor/plugins/document_db.h"

#include "velnor/engine/method_channel.h"

// Serves its channel; no method is offered yet.
void DocumentDbPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    auto *channel = new velnor::engine::MethodChannel(UiPluginRegistrarMessenger(registrar),
                                                      QStringLiteral("DocumentDbChannel"));
    channel->setMethodCallHandler(
        [](const velnor::engine::MethodCall &call, velnor::engine::MethodResult result) {
            result.notImplemented(call.method);
        });
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<velnor::engine::MethodChannel *>(data); }, channel);
}
