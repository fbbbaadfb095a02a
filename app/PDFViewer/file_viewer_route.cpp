#include "FileViewerRoute.h"

#include "ViewFilePlaceholder.h"

#include "velnor/ui/navigator.h"

namespace velnor::app {

void pushFileViewer(QWidget *from, const QString &documentUrl)
{
    if (auto *navigator = ui::Navigator::of(from))
        navigator->push(ui::Route::page([documentUrl] { return new ViewFilePlaceholder(documentUrl); }));
}

} // namespace velnor::app
