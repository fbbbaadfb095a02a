/*
 * Asks the plugin's launcher channel whether an address can be opened, or asks it to open one.
 * Both go through one helper that sends the address under "url" and reads the reply as a bool.
 */
#include "velnor/toolkit/link_launcher.h"

#include "channel_call.h"

#include <QCborMap>

using namespace Qt::StringLiterals;

namespace velnor::toolkit {

namespace {

QCoro::Task<bool> callLauncher(UiMessengerRef messenger, QString method, QString address)
{
    const engine::MethodChannel channel(messenger, u"LinkLauncherChannel"_s);
    const QCborValue arguments = QCborMap{{u"url"_s, address}};
    const QCborValue reply = co_await detail::callPlugin(channel, method, arguments);
    // A reply that is not a boolean reads as false.
    co_return reply.toBool();
}

} // namespace

LinkLauncher::LinkLauncher(UiMessengerRef messenger) : m_messenger(messenger)
{}

QCoro::Task<bool> LinkLauncher::canLaunch(QString address) const
{
    return callLauncher(m_messenger, u"canLaunch"_s, std::move(address));
}

QCoro::Task<bool> LinkLauncher::launch(QString address) const
{
    return callLauncher(m_messenger, u"launch"_s, std::move(address));
}

} // namespace velnor::toolkit
