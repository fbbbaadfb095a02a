#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace velnor::plugins::link_launcher {

// The address as a URL when it is a complete web or mail address, else nothing: only these ever
// reach the system's handler, never a file, a program or a custom scheme.
std::optional<QUrl> linkAddress(const QString &text);

} // namespace velnor::plugins::link_launcher
