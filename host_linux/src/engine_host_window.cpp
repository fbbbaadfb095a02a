#include "engine_host_window.h"

#include "velnor/plugins/window_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>

namespace velnor::host {

EngineHostWindow::EngineHostWindow(engine::EngineProject project) : m_project(std::move(project))
{
    // The window-frame layer recognises the main window by this name as it is created.
    setObjectName(QStringLiteral(HOST_WINDOW_CLASS));
    setAttribute(Qt::WA_NativeWindow);
}

EngineHostWindow::~EngineHostWindow()
{
    // The engine's side goes before the window that holds its view.
    m_viewController.reset();
}

bool EngineHostWindow::createTopLevelWindow(const QString &title, QPoint origin, QSize extent)
{
    onWindowDestroyed();
    setWindowTitle(title);
    setGeometry(QRect(origin, extent));
    (void)winId(); // makes the native window, still hidden
    return onWindowCreated();
}

bool EngineHostWindow::onWindowCreated()
{
    const qreal ratio = devicePixelRatioF();
    m_viewController = std::make_unique<engine::EngineViewController>(qRound(width() * ratio),
                                                                      qRound(height() * ratio), m_project);
    engine::EngineInstance *instance = m_viewController->engine();
    if (!instance || !instance->handle() || !m_viewController->view())
        return false;

    registerAllPlugins(*instance);

    auto *view = static_cast<QWidget *>(m_viewController->view()->windowHandle());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->setFocus();

    instance->setNextFrameCallback([this] { show(); });
    m_viewController->forceRedraw();
    return true;
}

void EngineHostWindow::onWindowDestroyed()
{
    m_viewController.reset();
}

void EngineHostWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Like a destroyed window: the engine and the application go, then the loop ends.
    onWindowDestroyed();
    if (m_quitWhenDestroyed)
        QCoreApplication::quit();
}

bool EngineHostWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ApplicationFontChange && m_viewController && m_viewController->engine())
        m_viewController->engine()->reloadSystemFonts();
    return QWidget::event(event);
}

} // namespace velnor::host
