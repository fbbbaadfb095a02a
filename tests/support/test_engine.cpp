/*
 * Starts a headless engine, registers each given plugin under its name, and then attaches the
 * toolkit binding; teardown detaches the binding before destroying the engine. TemporaryDataFolder
 * points VELNOR_DATA_DIR at a temporary folder for its lifetime.
 */
#include "test_engine.h"

#include "velnor/toolkit/binding.h"

namespace velnor::testing {

TestEngine::TestEngine(std::initializer_list<Registration> plugins)
    : m_engine(UiEngineCreate(nullptr, nullptr, nullptr, nullptr, 0, nullptr))
{
    UiEngineRunHeadless(m_engine);
    for (const auto &[name, registerWith] : plugins)
        registerWith(UiEngineRegistrarFor(m_engine, name));
    toolkit::Binding::attach(m_engine);
}

TestEngine::~TestEngine()
{
    toolkit::Binding::detach();
    UiEngineDestroy(m_engine);
}

TemporaryDataFolder::TemporaryDataFolder() : m_previous(qgetenv("VELNOR_DATA_DIR"))
{
    qputenv("VELNOR_DATA_DIR", m_dir.path().toUtf8());
}

TemporaryDataFolder::~TemporaryDataFolder()
{
    // A previously empty or unset variable is unset rather than restored as empty.
    if (m_previous.isEmpty())
        qunsetenv("VELNOR_DATA_DIR");
    else
        qputenv("VELNOR_DATA_DIR", m_previous);
}

} // namespace velnor::testing
