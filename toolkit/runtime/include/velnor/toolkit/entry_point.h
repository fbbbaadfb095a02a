/*
 * Runs the application's entry coroutine for the engine. The macro exports a C function that the
 * engine calls with itself and the raw arguments. It attaches the binding first, so the entry
 * coroutine can call Binding::ensureInitialized, then converts each argument from UTF-8 and hands
 * the list to runEntryPoint. runEntryPoint awaits the entry coroutine and passes anything it
 * throws to reportUnhandledError.
 */
#pragma once

#include "ui_engine.h"
#include "velnor/toolkit/binding.h"

#include <QStringList>

#include <qcorotask.h>

#include <exception>
#include <type_traits>

namespace velnor::toolkit::detail {

template <typename Main>
QCoro::Task<> runEntryPoint(Main main, QStringList arguments)
{
    try {
        // Chosen at compile time: an entry that accepts the argument list gets it moved in, and
        // one that takes nothing is called without it.
        if constexpr (std::is_invocable_v<Main, QStringList>) {
            auto task = main(std::move(arguments));
            co_await std::move(task);
        } else {
            auto task = main();
            co_await std::move(task);
        }
    } catch (const std::exception &error) {
        // Catches exceptions thrown by calling main or while awaiting its task;
        // reportUnhandledError then asks the event loop to exit with status 1.
        reportUnhandledError("main", error.what());
    } catch (...) {
        reportUnhandledError("main", "unknown error");
    }
}

} // namespace velnor::toolkit::detail

// Exports FUNCTION, a coroutine taking nothing or the UTF-8 arguments, as the entry point "main".
// An exception that ends it is reported on standard error and ends the process with status 1.
#define VELNOR_APP_ENTRY_POINT(FUNCTION)                                                                     \
    extern "C" __attribute__((visibility("default"))) void ui_entry_main(UiEngineRef engine, int argc,       \
                                                                         const char *const *argv)            \
    {                                                                                                        \
        ::velnor::toolkit::Binding::attach(engine);                                                          \
        QStringList arguments;                                                                               \
        for (int i = 0; i < argc; ++i)                                                                       \
            arguments.append(QString::fromUtf8(argv[i]));                                                    \
        ::velnor::toolkit::detail::runEntryPoint(FUNCTION, std::move(arguments));                            \
    }
