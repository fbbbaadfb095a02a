#include "system_opener.h"

#include <QDesktopServices>

namespace velnor::plugins::link_launcher {

// Windows always has a handler registered for web and mail addresses.
bool hasSystemHandler(const QUrl &)
{
    return true;
}

bool openWithSystem(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace velnor::plugins::link_launcher
