/*
 * Declares the engine behind the C handles. UiEngine_ owns an Engine, and each UiPluginRegistrar_
 * points back to its Engine and keeps the callbacks to run when the engine is destroyed. Engine
 * loads the application library, owns the view widget and the messenger hub, and hands out
 * registrars only while it is running. It also drives frames: scheduleFrame posts one
 * produceFrame, and frameDone runs the one-shot next-frame callback and then the post-frame list.
 */
#pragma once

#include "messenger_hub.h"
#include "ui_engine.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velnor::engine::detail {
class Engine;
}

struct UiEngine_
{
    std::unique_ptr<velnor::engine::detail::Engine> impl;
};

struct UiPluginRegistrar_
{
    velnor::engine::detail::Engine *engine = nullptr;
    std::string name;
    // ~Engine runs these callbacks in the order they were added, then clears them before the view
    // is deleted.
    std::vector<std::pair<UiVoidCallback, void *>> onDestroy;
};

namespace velnor::engine::detail {

// The view the application draws into: a plain widget the application fills with its root.
class EngineViewWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit EngineViewWidget(QWidget *parent = nullptr);
};

class Engine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Engine)
public:
    Engine(QString assetFolder, QString icuDataFile, QString appLibrary, QByteArray entryName,
           QList<QByteArray> arguments);
    ~Engine() override;

    UiEngineRef handle() { return m_handle; }
    // m_handle is read when the posted entry point runs and is passed as its engine argument, so
    // it must be set before then.
    void setHandle(UiEngineRef handle) { m_handle = handle; }

    MessengerHub &hub() { return *m_hub; }
    bool isRunning() const { return m_running; }
    UiPluginRegistrarRef registrarFor(const char *name);

    // Loads the application library and schedules its entry point; false when it cannot.
    bool run(QSize physicalSize);
    bool runHeadless();
    EngineViewWidget *view() const { return m_view; }
    const QByteArray &assetFolderUtf8() const { return m_assetFolderUtf8; }

    void setNextFrameCallback(UiVoidCallback callback, void *userData);
    void addPostFrameCallback(UiVoidCallback callback, void *userData);
    void scheduleFrame();
    void reloadFonts();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void produceFrame();
    void frameDone();
    bool hasFrameCallbacks() const { return m_nextFrame.first || !m_postFrame.empty(); }

    UiEngineRef m_handle = nullptr;
    QString m_assetFolder;
    QString m_icuDataFile;
    QString m_appLibraryPath;
    QByteArray m_assetFolderUtf8;
    QByteArray m_entryName;
    QList<QByteArray> m_arguments;
    std::vector<const char *> m_argv;
    std::unique_ptr<MessengerHub> m_hub;
    std::map<std::string, std::unique_ptr<UiPluginRegistrar_>> m_registrars;
    QLibrary m_library;
    // A QPointer, so a view deleted elsewhere reads as null and the frame and font calls skip it.
    QPointer<EngineViewWidget> m_view;
    QPointer<QWidget> m_watchedWindow;
    bool m_running = false;
    // These flags allow at most one produceFrame and one frameDone to be posted at a time.
    bool m_frameScheduled = false;
    bool m_frameDonePosted = false;
    std::pair<UiVoidCallback, void *> m_nextFrame{nullptr, nullptr};
    std::vector<std::pair<UiVoidCallback, void *>> m_postFrame;
};

QString resolveAgainstProgramFolder(const QString &path);

} // namespace velnor::engine::detail
