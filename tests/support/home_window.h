#pragma once

#include "MainScreens/homepage.h"
#include "velnor/ui/navigator.h"

#include <QTest>

namespace velnor::testing {

// A window of the given size showing a home screen on these services, as the gate shows it after
// a sign-in; nullptr when the window never shows. The caller owns the window.
inline ui::Navigator *showHomeScreen(const app::AppServices &services, QSize size = {1280, 720})
{
    auto *navigator = new ui::Navigator;
    navigator->resize(size);
    navigator->push(ui::Route::page([services] { return new app::HomeScreen(services); }));
    navigator->show();
    if (!QTest::qWaitForWindowExposed(navigator)) {
        delete navigator;
        return nullptr;
    }
    return navigator;
}

} // namespace velnor::testing
