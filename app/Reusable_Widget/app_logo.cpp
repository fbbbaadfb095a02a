/*
 * Resolves the logo's asset path through the binding when one is attached, otherwise gives the
 * relative path, and turns either into a file URL.
 */
#include "app_logo.h"

#include "velnor/toolkit/binding.h"

#include <QUrl>

namespace velnor::app {

QString logoPath()
{
    const QString relative = QStringLiteral("assets/logo.png");
    return toolkit::Binding::isAttached() ? toolkit::Binding::ensureInitialized().assetPath(relative)
                                          : relative;
}

QString logoUrl()
{
    return QUrl::fromLocalFile(logoPath()).toString();
}

} // namespace velnor::app
