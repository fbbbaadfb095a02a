#include "command_line.h"
#include "debug_console.h"
#include "engine_host_window.h"
#include "velnor/engine/engine_project.h"
#include "velnor/plugins/window_frame.h"

#include <windows.h>

#include <objbase.h>

namespace {
// Configures the window-frame layer before the entry point: a custom frame, and no showing until
// the application allows it after its first frame.
[[maybe_unused]] const int frameConfigured = frame_configure(FRAME_CUSTOM | FRAME_START_HIDDEN);
} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        velnor::host::OpenDebugConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    auto project = velnor::engine::EngineProject::fromDataFolder(L"data");
    project.entry_point_arguments = velnor::host::CollectCommandLineArguments();

    // Declared after the project, so it goes first.
    velnor::host::EngineHostWindow window(project);
    if (!window.CreateTopLevelWindow(L"velnor_windows", {10, 10}, {1280, 720}))
        return 1; // COM stays initialised: the process ends here
    window.SetQuitWhenDestroyed(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return 0;
}
