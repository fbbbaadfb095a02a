#include "velnor/plugins/link_launcher.h"

#include "velnor/engine/method_channel.h"

#include <QCborMap>
#include <QDesktopServices>
#include <QUrl>

using velnor::engine::MethodCall;
using velnor::engine::MethodResult;

// Opens web links with the system's handler.
void LinkLauncherPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    auto *channel = new velnor::engine::MethodChannel(UiPluginRegistrarMessenger(registrar),
                                                      QStringLiteral("LinkLauncherChannel"));
    channel->setMethodCallHandler([](const MethodCall &call, MethodResult result) {
        if (call.method != QLatin1String("launch")) {
            result.notImplemented(call.method);
            return;
        }
        const QUrl url(call.arguments.toMap().value(QStringLiteral("url")).toString(), QUrl::StrictMode);
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
            result.error(QStringLiteral("invalid-url"), QStringLiteral("Only web addresses can be opened."));
            return;
        }
        result.success(QDesktopServices::openUrl(url));
    });
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<velnor::engine::MethodChannel *>(data); }, channel);
}
