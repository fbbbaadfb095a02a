#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace velnor::toolkit {

// What the application's root object gives the toolkit.
struct AppConfig
{
    std::function<QWidget *()> home; // the first screen
    QString title;                   // empty: none
    bool debugShowCheckedModeBanner = true;
};

// The application's root object.
class App
{
public:
    virtual ~App() = default;
    virtual AppConfig build() const = 0;
};

// Starts the toolkit with app as the root: a navigator filling the engine's view with the home
// screen as its only page, then the first frame.
void runApp(const App &app);
// The same inside any parent, for tests that need no engine.
QWidget *buildAppRoot(const App &app, QWidget *parent);

} // namespace velnor::toolkit
