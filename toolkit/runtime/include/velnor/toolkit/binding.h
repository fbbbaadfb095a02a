#pragma once

#include "ui_engine.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace velnor::toolkit {

// The application's binding to the engine that runs it: its messenger, the root view, its assets
// and frames. Made once by the entry point; ensureInitialized() is the first thing main does.
class Binding final
{
public:
    static void attach(UiEngineRef engine);
    // Forgets the engine, when it is about to go (the process may attach another later).
    static void detach();
    // The binding; aborts when the entry point did not attach one.
    static Binding &ensureInitialized();
    static bool isAttached();

    UiEngineRef engine() const { return m_engine; }
    UiMessengerRef messenger() const { return UiEngineAppMessenger(m_engine); }
    QWidget *rootWidget() const { return static_cast<QWidget *>(UiEngineRootWidget(m_engine)); }
    // The absolute path of an asset such as "assets/logo.png".
    QString assetPath(const QString &relative) const;

    void scheduleFrame() const { UiEngineScheduleFrame(m_engine); }
    // Runs callback once after the next frame.
    void addPostFrameCallback(std::function<void()> callback) const;

private:
    explicit Binding(UiEngineRef engine) : m_engine(engine) {}
    UiEngineRef m_engine;
};

// Reports an error that ended the application's entry point, and ends the process with status 1.
void reportUnhandledError(const char *where, const char *what);

} // namespace velnor::toolkit
