/*
 * Builds the widget tree for an App: the home screen of its configuration inside a navigator that
 * is laid out to fill the parent. runApp builds that tree into the engine's root view, shows it
 * and requests the first frame.
 */
#include "velnor/toolkit/app.h"

#include "velnor/toolkit/binding.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/route.h"

#include <QPalette>
#include <QVBoxLayout>

namespace velnor::toolkit {

QWidget *buildAppRoot(const App &app, QWidget *parent)
{
    const AppConfig config = app.build();
    if (!config.title.isEmpty() && parent)
        parent->window()->setWindowTitle(config.title);
    auto *navigator = new ui::Navigator(parent);
    // Without a parent the navigator has no parent and no layout, and the caller owns the returned
    // widget.
    if (parent) {
        auto *layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
    }
    // The first screen is there from the first frame: it does not fade in like a pushed page.
    if (config.home)
        navigator->pushAndRemoveAll(
            ui::Route::slide(config.home, QPointF(0, 0), std::chrono::milliseconds(0)));
    return navigator;
}

void runApp(const App &app)
{
    Binding &binding = Binding::ensureInitialized();
    QWidget *root = binding.rootWidget();
    // With no root view there is nothing to build into, and the app is not started.
    if (!root)
        return;
    buildAppRoot(app, root);
    root->show();
    binding.scheduleFrame();
}

} // namespace velnor::toolkit
