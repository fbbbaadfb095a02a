/*
 * Declares the application's interface to a local notification component reached over a message
 * channel. initialize takes channel descriptions, and the permission queries and listener
 * registration each resolve to the component's boolean reply.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <qcorotask.h>

#include <functional>

namespace velnor::toolkit {

// Sent as its integer position, from 0 for None to 5 for Max, so reordering the values changes
// what the component receives.
enum class NotificationImportance { None, Min, Low, Default, High, Max };

// One notification channel; unset values keep the component's defaults.
struct NotificationChannel
{
    QString channelKey;
    QString channelName;
    QString channelDescription;
    QString channelGroupKey;
    NotificationImportance importance = NotificationImportance::Default;
    // A colour left invalid, as default-constructed, is left out of the message instead of being
    // sent.
    QColor defaultColor;
    QColor ledColor;
    bool playSound = true;
    bool enableVibration = true;
};

// The event record handed to notification listeners.
struct ReceivedNotification
{
    int id = 0;
    QString channelKey;
    QString title;
    QString body;
};

using NotificationHandler = std::function<QCoro::Task<>(const ReceivedNotification &)>;

// The local notification component, spoken to over its channel.
class Notifications final
{
public:
    // A null defaultIcon goes out as CBOR null; a non-null one goes out as text.
    static QCoro::Task<bool> initialize(QString defaultIcon, QList<NotificationChannel> channels, bool debug);
    static QCoro::Task<bool> isNotificationAllowed();
    static QCoro::Task<bool> requestPermissionToSendNotifications();
    static QCoro::Task<bool> setListeners(NotificationHandler onActionReceived,
                                          NotificationHandler onNotificationCreated,
                                          NotificationHandler onNotificationDisplayed,
                                          NotificationHandler onDismissActionReceived);
};

} // namespace velnor::toolkit
