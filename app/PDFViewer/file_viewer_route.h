#pragma once

#include <QString>

class QWidget;

namespace velnor::app {

// Pushes the reader screen for `documentUrl`, exactly as given, on the navigator that holds `from`.
void pushFileViewer(QWidget *from, const QString &documentUrl);

} // namespace velnor::app
