/*
 * Pushes a page route that builds a ViewFilePlaceholder for the address; when `from` has no
 * navigator, nothing is pushed.
 */
#include "file_viewer_route.h"

#include "view_file_placeholder.h"

#include "velnor/ui/navigator.h"

namespace velnor::app {

void pushFileViewer(QWidget *from, const QString &documentUrl)
{
    if (auto *navigator = ui::Navigator::of(from))
        navigator->push(ui::Route::page([documentUrl] { return new ViewFilePlaceholder(documentUrl); }));
}

} // namespace velnor::app
