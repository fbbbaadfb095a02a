#pragma once

#include "services.h"

#include "velnor/ui/route.h"

namespace velnor::app::routes {

// The screens that lead to one another, by name: each gives a builder of a new page of that screen.
// A screen includes this header rather than the screens it opens, so the account screens and the
// home screen, which lead to each other, never include each other.
ui::Route::Builder loginPage(const AppServices &services);
ui::Route::Builder loginScreen(const AppServices &services);
ui::Route::Builder registerPage(const AppServices &services);
ui::Route::Builder homeScreen(const AppServices &services);
// The reader of the document at `documentUrl`, exactly as given.
ui::Route::Builder fileViewerPage(const AppServices &services, const QString &documentUrl);

} // namespace velnor::app::routes
