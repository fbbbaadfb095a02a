#include "routes.h"

#include "Authentication/LoginPage.h"
#include "Authentication/LoginScreen.h"
#include "Authentication/RegisterPage.h"
#include "MainScreens/homepage.h"
#include "PDFViewer/fileViewer.h"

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

ui::Route::Builder fileViewerPage(const AppServices &services, const QString &documentUrl)
{
    return [services, documentUrl] { return new FileViewerPage(documentUrl, services); };
}

} // namespace velnor::app::routes
