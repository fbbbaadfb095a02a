#pragma once

#include "velnor/engine/engine_project.h"
#include "velnor/engine/engine_view_controller.h"

#include <QWidget>

#include <memory>

namespace velnor::host {

// The host's main window: a top-level window that runs the engine in a view filling it.
class EngineHostWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineHostWindow)
public:
    explicit EngineHostWindow(engine::EngineProject project);
    ~EngineHostWindow() override;

    // Creates the hidden window at origin/extent (logical units) and starts the engine in it;
    // false when the window or the engine's view cannot be made.
    bool createTopLevelWindow(const QString &title, QPoint origin, QSize extent);
    void setQuitWhenDestroyed(bool quit) { m_quitWhenDestroyed = quit; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool onWindowCreated();
    void onWindowDestroyed();

    engine::EngineProject m_project;
    std::unique_ptr<engine::EngineViewController> m_viewController;
    bool m_quitWhenDestroyed = false;
};

void registerAllPlugins(engine::EngineInstance &engine);

} // namespace velnor::host
