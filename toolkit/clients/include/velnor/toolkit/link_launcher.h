#pragma once

#include "ui_engine.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace velnor::toolkit {

// The application's side of the link-launcher plugin: opens web and mail addresses with the system's
// default handler. A failure of the channel throws CloudException.
class LinkLauncher final
{
public:
    explicit LinkLauncher(UiMessengerRef messenger);

    // Whether the address is a web or mail address that this system can open.
    QCoro::Task<bool> canLaunch(QString address) const;
    // Opens it; false when no handler took it.
    QCoro::Task<bool> launch(QString address) const;

private:
    UiMessengerRef m_messenger;
};

} // namespace velnor::toolkit
