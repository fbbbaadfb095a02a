#include "engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace velnor::engine::detail {

EngineViewWidget::EngineViewWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UiEngineView"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QString resolveAgainstProgramFolder(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    QString normalised = path;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(normalised);
}

Engine::Engine(QString assetFolder, QString icuDataFile, QString appLibrary, QByteArray entryName,
               QList<QByteArray> arguments)
    : m_assetFolder(resolveAgainstProgramFolder(assetFolder)),
      m_icuDataFile(resolveAgainstProgramFolder(icuDataFile)),
      m_appLibraryPath(resolveAgainstProgramFolder(appLibrary)), m_assetFolderUtf8(m_assetFolder.toUtf8()),
      m_entryName(entryName.isEmpty() ? QByteArrayLiteral("main") : entryName),
      m_arguments(std::move(arguments)), m_hub(std::make_unique<MessengerHub>())
{
    for (const QByteArray &argument : m_arguments)
        m_argv.push_back(argument.constData());
}

Engine::~Engine()
{
    // Plugins first, while the view and messenger they may hold still exist; then the
    // application's widgets. The application library itself stays loaded: code of it may still be
    // referenced by objects Qt deletes later.
    for (auto &[name, registrar] : m_registrars) {
        for (auto &[callback, userData] : registrar->onDestroy)
            callback(userData);
        registrar->onDestroy.clear();
    }
    // No events from the dying view: its type is already gone when its base class sends them.
    if (m_view)
        m_view->removeEventFilter(this);
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    delete m_view.data();
}

UiPluginRegistrarRef Engine::registrarFor(const char *name)
{
    if (!m_running || !name)
        return nullptr;
    auto &slot = m_registrars[name];
    if (!slot) {
        slot = std::make_unique<UiPluginRegistrar_>();
        slot->engine = this;
        slot->name = name;
    }
    return slot.get();
}

bool Engine::run(QSize physicalSize)
{
    if (m_running)
        return true;
    m_library.setFileName(m_appLibraryPath);
    m_library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!m_library.load()) {
        std::fprintf(stderr, "Cannot load the application library %s: %s\n", qUtf8Printable(m_appLibraryPath),
                     qUtf8Printable(m_library.errorString()));
        return false;
    }
    const QByteArray symbol = QByteArrayLiteral("ui_entry_") + m_entryName;
    auto entry = reinterpret_cast<UiEntryPoint>(m_library.resolve(symbol.constData()));
    if (!entry) {
        std::fprintf(stderr, "The application library %s has no entry point %s\n",
                     qUtf8Printable(m_appLibraryPath), symbol.constData());
        return false;
    }

    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    m_view = new EngineViewWidget;
    m_view->resize(qRound(physicalSize.width() / ratio), qRound(physicalSize.height() / ratio));
    m_view->installEventFilter(this);
    m_running = true;

    // The entry point runs from the event loop, after the host has registered its plugins.
    QTimer::singleShot(0, this, [this, entry] {
        entry(m_handle, int(m_argv.size()), m_argv.empty() ? nullptr : m_argv.data());
    });
    return true;
}

bool Engine::runHeadless()
{
    m_running = true;
    return true;
}

void Engine::setNextFrameCallback(UiVoidCallback callback, void *userData)
{
    m_nextFrame = {callback, userData};
}

void Engine::addPostFrameCallback(UiVoidCallback callback, void *userData)
{
    if (callback)
        m_postFrame.emplace_back(callback, userData);
}

void Engine::scheduleFrame()
{
    if (m_frameScheduled || !m_view)
        return;
    m_frameScheduled = true;
    QTimer::singleShot(0, this, [this] { produceFrame(); });
}

void Engine::produceFrame()
{
    m_frameScheduled = false;
    if (!m_view)
        return;
    QWidget *window = m_view->window();
    const QWindow *handle = window->windowHandle();
    if (handle && handle->isExposed()) {
        m_view->repaint();
    } else {
        // Not on screen yet: settle polish and layout, so the first paint after showing has
        // nothing left to compute.
        m_view->ensurePolished();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    frameDone();
}

void Engine::frameDone()
{
    m_frameDonePosted = false;
    auto next = std::exchange(m_nextFrame, {nullptr, nullptr});
    auto post = std::exchange(m_postFrame, {});
    if (next.first)
        next.first(next.second);
    for (auto &[callback, userData] : post)
        callback(userData);
}

bool Engine::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a view being destroyed may still send other events, and m_view must not be
    // read as the derived type then.
    if (event->type() == QEvent::ParentChange && watched == m_view) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = m_view->window();
        if (m_watchedWindow != m_view)
            m_watchedWindow->installEventFilter(this);
    } else if (event->type() == QEvent::UpdateRequest && hasFrameCallbacks() && !m_frameDonePosted) {
        // A frame painted on screen: the callbacks run once it is done.
        m_frameDonePosted = true;
        QTimer::singleShot(0, this, [this] { frameDone(); });
    }
    return QObject::eventFilter(watched, event);
}

void Engine::reloadFonts()
{
    if (qGuiApp)
        QGuiApplication::setFont(QGuiApplication::font());
    if (m_view)
        m_view->update();
}

} // namespace velnor::engine::detail
