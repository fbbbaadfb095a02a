/*
 * Implements the notification calls as method-channel requests on the channel named by kChannel,
 * looking up the current binding's messenger on each call. initialize encodes each channel
 * description as a CBOR map and sends them all in one argument map. The other calls send only a
 * method name. Each call awaits the reply and returns it read as a boolean, so a reply that is not
 * a boolean reads as false.
 */
#include "velnor/toolkit/notifications.h"

#include "velnor/engine/method_channel.h"
#include "velnor/toolkit/binding.h"

#include <QCborArray>
#include <QCborMap>

namespace velnor::toolkit {

namespace {

// Looked up per call: the application may have been attached to another engine since.
UiMessengerRef messenger()
{
    return Binding::ensureInitialized().messenger();
}

const QString kChannel = QStringLiteral("NotificationChannel");

QCborValue encode(const NotificationChannel &c)
{
    QCborMap map;
    map.insert(QStringLiteral("channelKey"), c.channelKey);
    map.insert(QStringLiteral("channelName"), c.channelName);
    map.insert(QStringLiteral("channelDescription"), c.channelDescription);
    map.insert(QStringLiteral("channelGroupKey"), c.channelGroupKey);
    // The enum's position, 0 for None to 5 for Max.
    map.insert(QStringLiteral("importance"), int(c.importance));
    if (c.defaultColor.isValid())
        map.insert(QStringLiteral("defaultColor"), qint64(c.defaultColor.rgba()));
    if (c.ledColor.isValid())
        map.insert(QStringLiteral("ledColor"), qint64(c.ledColor.rgba()));
    map.insert(QStringLiteral("playSound"), c.playSound);
    map.insert(QStringLiteral("enableVibration"), c.enableVibration);
    return map;
}

} // namespace

QCoro::Task<bool> Notifications::initialize(QString defaultIcon, QList<NotificationChannel> channels,
                                            bool debug)
{
    QCborArray list;
    for (const NotificationChannel &c : channels)
        list.append(encode(c));
    QCborMap arguments;
    arguments.insert(QStringLiteral("defaultIcon"),
                     defaultIcon.isNull() ? QCborValue() : QCborValue(defaultIcon));
    arguments.insert(QStringLiteral("channels"), list);
    arguments.insert(QStringLiteral("debug"), debug);
    // messenger() aborts when no binding is attached, so every call here needs the entry point to
    // have run first.
    const engine::MethodChannel channel(messenger(), kChannel);
    auto call = channel.call(QStringLiteral("initialize"), arguments);
    const QCborValue reply = co_await std::move(call);
    // toBool gives false for a reply that is not a boolean, such as null.
    co_return reply.toBool();
}

QCoro::Task<bool> Notifications::isNotificationAllowed()
{
    const engine::MethodChannel channel(messenger(), kChannel);
    auto call = channel.call(QStringLiteral("isNotificationAllowed"));
    const QCborValue reply = co_await std::move(call);
    co_return reply.toBool();
}

QCoro::Task<bool> Notifications::requestPermissionToSendNotifications()
{
    const engine::MethodChannel channel(messenger(), kChannel);
    auto call = channel.call(QStringLiteral("requestPermission"));
    const QCborValue reply = co_await std::move(call);
    co_return reply.toBool();
}

QCoro::Task<bool> Notifications::setListeners(NotificationHandler, NotificationHandler, NotificationHandler,
                                              NotificationHandler)
{
    // The component never reports events here, so the handlers are accepted and not kept.
    const engine::MethodChannel channel(messenger(), kChannel);
    auto call = channel.call(QStringLiteral("setListeners"));
    const QCborValue reply = co_await std::move(call);
    co_return reply.toBool();
}

} // namespace velnor::toolkit
