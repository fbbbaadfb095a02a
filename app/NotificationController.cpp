/*
 * Each handler is a coroutine whose only statement is co_return. A caller can await it and resumes
 * at once; the unnamed notification argument is never read.
 */
#include "NotificationController.h"

namespace velnor::app {

QCoro::Task<> NotificationController::onNotificationCreatedMethod(const toolkit::ReceivedNotification &)
{
    co_return;
}

QCoro::Task<> NotificationController::onNotificationDisplayedMethod(const toolkit::ReceivedNotification &)
{
    co_return;
}

QCoro::Task<> NotificationController::onDismissActionReceivedMethod(const toolkit::ReceivedNotification &)
{
    co_return;
}

QCoro::Task<> NotificationController::onActionReceivedMethod(const toolkit::ReceivedNotification &)
{
    co_return;
}

} // namespace velnor::app
