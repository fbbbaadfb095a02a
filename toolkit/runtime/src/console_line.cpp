/*
 * Prints one line through a QTextStream on stdout; Qt::endl writes the newline and flushes.
 */
#include "velnor/toolkit/console_line.h"

#include <QTextStream>

namespace velnor::toolkit {

void printLine(const QString &line)
{
    QTextStream out(stdout);
    out << line << Qt::endl;
}

} // namespace velnor::toolkit
