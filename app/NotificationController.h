#pragma once

#include "velnor/toolkit/notifications.h"

#include <qcorotask.h>

namespace velnor::app {

// The notification component's event handlers; they complete at once and change nothing.
class NotificationController final
{
public:
    NotificationController() = delete;

    static QCoro::Task<> onNotificationCreatedMethod(const toolkit::ReceivedNotification &notification);
    static QCoro::Task<> onNotificationDisplayedMethod(const toolkit::ReceivedNotification &notification);
    static QCoro::Task<> onDismissActionReceivedMethod(const toolkit::ReceivedNotification &action);
    static QCoro::Task<> onActionReceivedMethod(const toolkit::ReceivedNotification &action);
};

} // namespace velnor::app
