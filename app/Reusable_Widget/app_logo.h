#pragma once

#include <QString>

namespace velnor::app {

// The app's own logo (assets/logo.png): the side bar shows it, and it stands in for a department's
// banner or a slide without a picture of its own. Its path among the installed assets, or the
// bare relative path before the engine runs.
QString logoPath();
// The same as a file address.
QString logoUrl();

} // namespace velnor::app
