#pragma once

#include "ui_engine.h"
#include "velnor/engine/engine_instance.h"
#include "velnor/engine/engine_project.h"

#include <memory>
#include <optional>

namespace velnor::engine {

// The engine's view.
class EngineView final
{
public:
    explicit EngineView(UiViewRef view) : m_view(view) {}
    UiViewRef handle() const { return m_view; }
    UiWindowHandle windowHandle() const { return UiViewWindowHandle(m_view); }

private:
    UiViewRef m_view;
};

// Creates an engine from a project and runs it in a view of the given physical size.
class EngineViewController final
{
public:
    EngineViewController(int width, int height, const EngineProject &project);
    ~EngineViewController();
    EngineViewController(const EngineViewController &) = delete;
    EngineViewController &operator=(const EngineViewController &) = delete;

    // Null when the engine could not be made; its handle is null when it could not be run.
    EngineInstance *engine() const { return m_engine.get(); }
    // Null when the view controller could not be made.
    EngineView *view() const { return m_view.get(); }

    void forceRedraw() const;
    // The engine's result when it consumed the message.
    std::optional<intptr_t> handleTopLevelWindowMessage(UiWindowHandle window, uint32_t message,
                                                        uintptr_t wparam, intptr_t lparam) const;

private:
    UiViewControllerRef m_controller = nullptr;
    std::shared_ptr<EngineInstance> m_engine;
    std::unique_ptr<EngineView> m_view;
};

} // namespace velnor::engine
