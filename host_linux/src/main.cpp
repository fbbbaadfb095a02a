#include "engine_host_window.h"

#include "velnor/plugins/window_frame.h"

#include <QApplication>

#include <string>
#include <vector>

namespace {
// Configures the window-frame layer before anything else runs.
[[maybe_unused]] const int frameConfigured = frame_configure(FRAME_CUSTOM | FRAME_START_HIDDEN);
} // namespace

int main(int argc, char **argv)
{
    // The application's arguments, taken before Qt removes its own.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);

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
