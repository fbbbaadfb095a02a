#pragma once

#include <QUrl>

namespace velnor::plugins::link_launcher {

// Whether the system has a default handler that can open this web or mail address.
bool hasSystemHandler(const QUrl &url);
// Hands the address to that handler; false when none took it.
bool openWithSystem(const QUrl &url);

} // namespace velnor::plugins::link_launcher
