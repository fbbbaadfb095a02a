#pragma once

#include "ui_engine.h"

#include <functional>

namespace velnor::engine {

// The engine inside a view controller: its handle, its messenger and a one-shot next-frame slot.
class EngineInstance final
{
public:
    explicit EngineInstance(UiEngineRef engine);
    EngineInstance(const EngineInstance &) = delete;
    EngineInstance &operator=(const EngineInstance &) = delete;

    UiEngineRef handle() const { return m_engine; }
    UiMessengerRef messenger() const { return m_messenger; }

    // The registrar for a plugin; null (with a line on standard error) when there is no engine.
    UiPluginRegistrarRef registrarForPlugin(const char *pluginName) const;
    // Runs callback once after the next frame, in place of any callback set before.
    void setNextFrameCallback(std::function<void()> callback);
    void reloadSystemFonts() const;

    // Forgets the handle once the view controller has destroyed the engine.
    void relinquish();

private:
    static void runNextFrame(void *userData);

    UiEngineRef m_engine = nullptr;
    UiMessengerRef m_messenger = nullptr;
    std::function<void()> m_nextFrame;
};

} // namespace velnor::engine
