#pragma once

#include "MainScreens/catalogue_card.h"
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
// The cards of one of the dashboard's rows, the very list given.
ui::Route::Builder seeAllPage(const AppServices &services, SharedCardList cards);
ui::Route::Builder subjectPage(const AppServices &services, const QString &deptName);
ui::Route::Builder notesPage(const AppServices &services, const QString &subjectName, const QString &deptName,
                             const QString &subjectDocId);
ui::Route::Builder aptitudeTopicPage(const AppServices &services, const QString &courseName);
// The reader of the document at `documentUrl`, exactly as given.
ui::Route::Builder fileViewerPage(const AppServices &services, const QString &documentUrl);

} // namespace velnor::app::routes
