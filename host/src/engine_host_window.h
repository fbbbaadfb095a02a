#pragma once

#include "velnor/engine/engine_project.h"
#include "velnor/engine/engine_view_controller.h"
#include "win32_window.h"

#include <memory>

namespace velnor::host {

// The host's main window: starts the engine in a view controller of its client size, registers
// the plugins, embeds the engine's view and has the engine show the window after its next frame.
class EngineHostWindow : public Win32Window
{
public:
    explicit EngineHostWindow(const engine::EngineProject &project);
    ~EngineHostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    engine::EngineProject engine_project;
    std::unique_ptr<engine::EngineViewController> view_controller;
};

} // namespace velnor::host
