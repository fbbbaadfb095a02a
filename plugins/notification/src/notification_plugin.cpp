#include "velnor/plugins/notification.h"

#include "velnor/engine/method_channel.h"

using velnor::engine::MethodCall;
using velnor::engine::MethodResult;

// Local notifications have no desktop implementation here: initialising succeeds, notifications
// are never allowed, a permission request is refused, and listeners are accepted but never called.
void NotificationPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    auto *channel = new velnor::engine::MethodChannel(UiPluginRegistrarMessenger(registrar),
                                                      QStringLiteral("NotificationChannel"));
    channel->setMethodCallHandler([](const MethodCall &call, MethodResult result) {
        const QString &m = call.method;
        if (m == QLatin1String("initialize") || m == QLatin1String("setListeners"))
            result.success(true);
        else if (m == QLatin1String("isNotificationAllowed") || m == QLatin1String("requestPermission"))
            result.success(false);
        else
            result.notImplemented(m);
    });
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<velnor::engine::MethodChannel *>(data); }, channel);
}
