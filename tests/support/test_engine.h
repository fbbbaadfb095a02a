#pragma once

#include "ui_engine.h"

#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <utility>

namespace velnor::testing {

// A running engine without a window or application library, with the given plugins registered
// and the application's binding attached to it, so app-side clients talk to real plugins.
class TestEngine final
{
public:
    using Registration = std::pair<const char *, void (*)(UiPluginRegistrarRef)>;

    explicit TestEngine(std::initializer_list<Registration> plugins = {});
    ~TestEngine();
    TestEngine(const TestEngine &) = delete;
    TestEngine &operator=(const TestEngine &) = delete;

    UiEngineRef handle() const { return m_engine; }
    UiMessengerRef hostMessenger() const { return UiEngineMessenger(m_engine); }
    UiMessengerRef appMessenger() const { return UiEngineAppMessenger(m_engine); }

private:
    UiEngineRef m_engine;
};

// A temporary data folder for the local service, set as VELNOR_DATA_DIR while it lives.
class TemporaryDataFolder final
{
public:
    TemporaryDataFolder();
    ~TemporaryDataFolder();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

} // namespace velnor::testing
