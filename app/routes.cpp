/*
 * Wraps each screen's constructor in a route builder that makes the page later, on demand. Each
 * lambda captures its arguments by value, copying the struct of service pointers and the strings,
 * so a builder holds no reference to the caller's variables. Every call of a builder makes a fresh
 * page with new, and that page goes to whoever runs the builder.
 */
#include "routes.h"

#include "AptitudeTopicPage.h"
#include "Authentication/LoginPage.h"
#include "Authentication/LoginScreen.h"
#include "Authentication/RegisterPage.h"
#include "MainScreens/homepage.h"
#include "PDFViewer/fileViewer.h"
#include "RedirectedPages/NotesPage.h"
#include "RedirectedPages/SeeAllPage.h"
#include "RedirectedPages/subject.h"

namespace velnor::app::routes {

ui::Route::Builder loginPage(const AppServices &services)
{
    return [services] { return new LoginPage(services); };
}

ui::Route::Builder loginScreen(const AppServices &services)
{
    return [services] { return new LoginScreen(services); };
}

ui::Route::Builder registerPage(const AppServices &services)
{
    return [services] { return new RegisterPage(services); };
}

ui::Route::Builder homeScreen(const AppServices &services)
{
    return [services] { return new HomeScreen(services); };
}

ui::Route::Builder seeAllPage(const AppServices &services, SharedCardList cards)
{
    // The list is moved into the lambda, so the caller's argument is left moved-from; every page
    // built is given that one captured list.
    return [services, cards = std::move(cards)] { return new SeeAllPage(services, cards); };
}

ui::Route::Builder subjectPage(const AppServices &services, const QString &deptName)
{
    return [services, deptName] { return new SubjectPage(services, deptName); };
}

ui::Route::Builder notesPage(const AppServices &services, const QString &subjectName, const QString &deptName,
                             const QString &subjectDocId)
{
    return [services, subjectName, deptName, subjectDocId] {
        return new NotesPage(services, subjectName, deptName, subjectDocId);
    };
}

ui::Route::Builder aptitudeTopicPage(const AppServices &services, const QString &courseName)
{
    return [services, courseName] { return new AptitudeTopicPage(services, courseName); };
}

ui::Route::Builder fileViewerPage(const AppServices &services, const QString &documentUrl)
{
    // FileViewerPage takes the address before the services, the reverse of the other constructors.
    return [services, documentUrl] { return new FileViewerPage(documentUrl, services); };
}

} // namespace velnor::app::routes
