#pragma once

#include <QString>

namespace velnor::toolkit {

// Writes one line to standard output and flushes it, so the line is out before anything that
// follows, also when the output is a pipe.
void printLine(const QString &line);

} // namespace velnor::toolkit
