/*
 * Builds the auth and document clients of one cloud app from its options and endpoints. Each
 * client gets the local transport when its service targets the local service and one was supplied,
 * else the general transport. Auth is built first because the Firestore client is handed it to get
 * tokens. A process-wide default app is kept in a guarded pointer, which the destructor clears
 * when it names this app.
 */
#include "velnor/cloud/app.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace velnor::cloud {

namespace {

QPointer<App> &defaultSlot()
{
    static QPointer<App> app;
    return app;
}

std::shared_ptr<Transport> pick(Endpoints::Target target, const std::shared_ptr<Transport> &transport,
                                const std::shared_ptr<Transport> &local)
{
    // With no local transport supplied, even a Local target falls back to the general transport.
    return target == Endpoints::Target::Local && local ? local : transport;
}

QString targetName(Endpoints::Target target)
{
    switch (target) {
    case Endpoints::Target::Firebase:
        return u"firebase"_s;
    case Endpoints::Target::Emulator:
        return u"emulator"_s;
    case Endpoints::Target::Local:
        return u"local"_s;
    }
    return {};
}

} // namespace

App::App(Options options, Endpoints endpoints, std::shared_ptr<Transport> transport,
         std::shared_ptr<Transport> localTransport, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_endpoints(std::move(endpoints))
{
    m_auth = std::make_unique<Auth>(m_endpoints, pick(m_endpoints.authTarget(), transport, localTransport),
                                    credentialService(m_options), credentialKey(m_endpoints));
    m_firestore = std::make_unique<Firestore>(
        m_endpoints, pick(m_endpoints.firestoreTarget(), transport, localTransport), m_auth.get());
}

App::~App()
{
    if (defaultSlot() == this)
        defaultSlot() = nullptr;
}

QCoro::Task<> App::initialize()
{
    co_await m_auth->restore();
}

QString App::credentialService(const Options &options)
{
    return u"velnor-cloud/"_s + options.projectId;
}

QString App::credentialKey(const Endpoints &endpoints)
{
    // The stored session is keyed by auth target, so a session from the emulator
    // ("session/emulator") is never read back when the target is real Firebase
    // ("session/firebase").
    return u"session/"_s + targetName(endpoints.authTarget());
}

App *App::defaultApp()
{
    return defaultSlot();
}

void App::setDefaultApp(App *app)
{
    defaultSlot() = app;
}

} // namespace velnor::cloud
