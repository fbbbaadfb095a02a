/*
 * Registers LinkLauncherChannel. Each call's url argument goes through linkAddress, and only an
 * address it accepts is checked against or handed to the system's handler.
 */
#include "velnor/plugins/link_launcher.h"

#include "link_address.h"
#include "system_opener.h"

#include "velnor/engine/method_channel.h"

#include <QCborMap>

using namespace Qt::StringLiterals;
using velnor::engine::MethodCall;
using velnor::engine::MethodResult;
using namespace velnor::plugins::link_launcher;

void LinkLauncherPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    auto *channel =
        new velnor::engine::MethodChannel(UiPluginRegistrarMessenger(registrar), u"LinkLauncherChannel"_s);
    channel->setMethodCallHandler([](const MethodCall &call, MethodResult result) {
        const bool canLaunch = call.method == u"canLaunch"_s;
        if (!canLaunch && call.method != u"launch"_s) {
            result.notImplemented(call.method);
            return;
        }
        // A missing or non-text url becomes empty text, which linkAddress rejects, so canLaunch
        // answers false and launch fails with invalid-url.
        const std::optional<QUrl> url = linkAddress(call.arguments.toMap().value(u"url"_s).toString());
        if (canLaunch) {
            result.success(url && hasSystemHandler(*url));
            return;
        }
        if (!url) {
            result.error(u"invalid-url"_s, u"Only web and mail addresses can be opened."_s);
            return;
        }
        result.success(openWithSystem(*url));
    });
    // The channel lives until the registrar is destroyed, which deletes it.
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<velnor::engine::MethodChannel *>(data); }, channel);
}
