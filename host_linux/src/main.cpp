#include "engine_host_window.h"

#include "velnor/plugins/window_frame.h"

#include <QApplication>
#include <QFileInfo>

#include <string>
#include <vector>

namespace {
// Configures the window-frame layer before anything else runs.
[[maybe_unused]] const int frameConfigured = frame_configure(FRAME_CUSTOM | FRAME_START_HIDDEN);
// Qt's accessibility bridge asks for the session bus at start. Without one, D-Bus would auto-launch
// a bus that outlives the program; an address it cannot use makes that ask fail quietly instead.
void keepDBusFromAutoLaunching()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
} // namespace

int main(int argc, char **argv)
{
    // The application's arguments, taken before Qt removes its own.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);

    keepDBusFromAutoLaunching();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    auto project = velnor::engine::EngineProject::fromDataFolder(L"data");
    project.entry_point_arguments = std::move(arguments);

    velnor::host::EngineHostWindow window(project);
    if (!window.createTopLevelWindow(QStringLiteral("velnor"), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    window.setQuitWhenDestroyed(true);
    return QApplication::exec();
}
