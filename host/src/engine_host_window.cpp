#include "engine_host_window.h"

#include "register_all_plugins.h"
#include "show_on_next_frame.h"

namespace velnor::host {

EngineHostWindow::EngineHostWindow(const engine::EngineProject &project) : engine_project(project)
{}

EngineHostWindow::~EngineHostWindow()
{
    // The engine's side goes before the top-level window that the base destroys.
    view_controller.reset();
}

bool EngineHostWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;
    const RECT frame = QueryClientRect();
    view_controller = std::make_unique<engine::EngineViewController>(
        frame.right - frame.left, frame.bottom - frame.top, engine_project);
    engine::EngineInstance *engine = view_controller->engine();
    if (!engine || !view_controller->view())
        return false;
    RegisterAllPlugins(*engine);
    EmbedChildView(static_cast<HWND>(view_controller->view()->windowHandle()));
    engine->setNextFrameCallback(ShowOnNextFrame(this));
    view_controller->forceRedraw();
    return true;
}

void EngineHostWindow::OnWindowDestroyed()
{
    // The field is cleared before the controller goes: the engine's teardown may send this window
    // messages, which must find no controller.
    if (auto controller = std::move(view_controller))
        controller.reset();
    Win32Window::OnWindowDestroyed();
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (view_controller) {
        if (const auto result = view_controller->handleTopLevelWindowMessage(window, message, wparam, lparam))
            return *result;
    }
    if (message == WM_FONTCHANGE && view_controller && view_controller->engine())
        view_controller->engine()->reloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

} // namespace velnor::host
