#include "system_opener.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace velnor::plugins::link_launcher {

namespace {

// The desktop's opener, looked up on the PATH of each request.
QString opener()
{
    return QStandardPaths::findExecutable(u"xdg-open"_s);
}

} // namespace

bool hasSystemHandler(const QUrl &)
{
    return !opener().isEmpty();
}

bool openWithSystem(const QUrl &url)
{
    const QString program = opener();
    if (program.isEmpty())
        return false;
    // No shell: the address is one argument, and it always starts with its scheme, never with "-".
    return QProcess::startDetached(program, {url.toString(QUrl::FullyEncoded)});
}

} // namespace velnor::plugins::link_launcher
