/*
 * Creates an engine from an EngineProject and hands it to a view controller sized width by height,
 * then wraps the controller's view. Once the controller exists it owns the engine, so the
 * EngineInstance is only relinquished and never destroys it. If either creation fails, the members
 * stay empty and every other method does nothing.
 */
#include "velnor/engine/engine_view_controller.h"

#include <cstdio>
#include <vector>

namespace velnor::engine {

EngineViewController::EngineViewController(int width, int height, const EngineProject &project)
{
    // argv holds pointers into the project's own strings, not copies. An empty argument list is
    // passed as null with a count of 0.
    std::vector<const char *> argv;
    for (const std::string &argument : project.entry_point_arguments)
        argv.push_back(argument.c_str());
    UiEngineRef engine = UiEngineCreate(project.asset_folder.c_str(), project.icu_data_file.c_str(),
                                        project.app_library_file.c_str(), project.entry_point_name.c_str(),
                                        int(argv.size()), argv.empty() ? nullptr : argv.data());
    // A null engine leaves m_engine, m_controller and m_view all empty.
    if (!engine)
        return;
    m_engine = std::make_shared<EngineInstance>(engine);
    m_controller = UiViewControllerCreate(width, height, engine);
    if (!m_controller) {
        // The view controller took the engine over and released it with its failure.
        m_engine->relinquish();
        std::fputs("Failed to create view controller.\n", stderr);
        return;
    }
    m_view = std::make_unique<EngineView>(UiViewControllerView(m_controller));
}

EngineViewController::~EngineViewController()
{
    // Destroying the controller also destroys the engine it took over, so the EngineInstance only
    // relinquishes its handle here.
    if (m_controller) {
        UiViewControllerDestroy(m_controller);
        if (m_engine)
            m_engine->relinquish();
    }
}

void EngineViewController::forceRedraw() const
{
    if (m_controller)
        UiViewControllerRedraw(m_controller);
}

std::optional<intptr_t> EngineViewController::handleTopLevelWindowMessage(UiWindowHandle window,
                                                                          uint32_t message, uintptr_t wparam,
                                                                          intptr_t lparam) const
{
    intptr_t result = 0;
    // Returns nullopt when there is no controller or the engine did not consume the message, so
    // the caller must handle the message itself.
    if (m_controller && UiViewControllerOfferMessage(m_controller, window, message, wparam, lparam, &result))
        return result;
    return std::nullopt;
}

} // namespace velnor::engine
