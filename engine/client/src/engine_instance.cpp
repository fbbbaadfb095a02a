/*
 * Keeps an engine handle and the messenger derived from it once, at construction. Methods skip
 * their call or return null while the handle is null, which includes after relinquish(). It holds
 * one pending next-frame callback.
 */
#include "velnor/engine/engine_instance.h"

#include <cstdio>

namespace velnor::engine {

// A null engine also leaves the messenger null.
EngineInstance::EngineInstance(UiEngineRef engine)
    : m_engine(engine), m_messenger(engine ? UiEngineMessenger(engine) : nullptr)
{}

UiPluginRegistrarRef EngineInstance::registrarForPlugin(const char *pluginName) const
{
    if (!m_engine) {
        std::fputs("Cannot get plugin registrar on an engine that isn't running; call Run first.\n", stderr);
        return nullptr;
    }
    return UiEngineRegistrarFor(m_engine, pluginName);
}

// Passes this as userData, so the instance must outlive the engine's pending next-frame call.
void EngineInstance::setNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
    if (m_engine)
        UiEngineOnNextFrame(m_engine, &EngineInstance::runNextFrame, this);
}

void EngineInstance::runNextFrame(void *userData)
{
    auto *self = static_cast<EngineInstance *>(userData);
    // The callback is moved out and cleared before it runs, so a callback that sets a new one is
    // not wiped out afterwards.
    auto callback = std::move(self->m_nextFrame);
    self->m_nextFrame = nullptr;
    if (callback)
        callback();
}

void EngineInstance::reloadSystemFonts() const
{
    if (m_engine)
        UiEngineReloadFonts(m_engine);
}

// Afterwards registrarForPlugin returns null and the other calls skip the engine.
void EngineInstance::relinquish()
{
    m_engine = nullptr;
    m_messenger = nullptr;
}

} // namespace velnor::engine
