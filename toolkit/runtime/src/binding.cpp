/*
 * Holds the process-wide Binding in one function-local slot: attach replaces it, detach clears it,
 * and ensureInitialized aborts the process when it is empty. Post-frame callbacks cross the
 * engine's C interface as functions held on the heap and freed once they have run.
 */
#include "velnor/toolkit/binding.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace velnor::toolkit {

namespace {
std::unique_ptr<Binding> &slot()
{
    static std::unique_ptr<Binding> binding;
    return binding;
}
} // namespace

void Binding::attach(UiEngineRef engine)
{
    // Attaching again destroys the previous Binding, so references that ensureInitialized returned
    // earlier no longer refer to a live object.
    slot().reset(new Binding(engine));
}

void Binding::detach()
{
    slot().reset();
}

bool Binding::isAttached()
{
    return bool(slot());
}

Binding &Binding::ensureInitialized()
{
    if (!slot()) {
        std::fputs("The application was started without an engine.\n", stderr);
        std::abort();
    }
    return *slot();
}

QString Binding::assetPath(const QString &relative) const
{
    return QDir(QString::fromUtf8(UiEngineAssetFolder(m_engine))).filePath(relative);
}

void Binding::addPostFrameCallback(std::function<void()> callback) const
{
    // Moved to the heap so that a plain void pointer can carry it through the C callback; the
    // lambda below takes ownership and deletes it after its single call.
    auto *held = new std::function<void()>(std::move(callback));
    UiEngineAddPostFrameCallback(
        m_engine,
        [](void *data) {
            std::unique_ptr<std::function<void()>> function(static_cast<std::function<void()> *>(data));
            (*function)();
        },
        held);
}

void reportUnhandledError(const char *where, const char *what)
{
    std::fprintf(stderr, "Unhandled error in %s: %s\n", where, what);
    std::fflush(stderr);
    // exit ends the event loop with code 1 and returns, so control comes back to the caller.
    QCoreApplication::exit(1);
}

} // namespace velnor::toolkit
