#pragma once

#include "velnor/cloud/auth.h"
#include "velnor/cloud/endpoints.h"
#include "velnor/cloud/firestore.h"
#include "velnor/cloud/options.h"

#include <QObject>

#include <memory>

namespace velnor::cloud {

// One cloud project: its options, where its services answer, its authentication and database.
class App final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(App)
public:
    // transport serves every service; localTransport, when given, serves those whose target is Local.
    App(Options options, Endpoints endpoints, std::shared_ptr<Transport> transport,
        std::shared_ptr<Transport> localTransport = {}, QObject *parent = nullptr);
    ~App() override;

    // Restores the signed-in session kept from the last run.
    QCoro::Task<> initialize();

    const Options &options() const { return m_options; }
    const Endpoints &endpoints() const { return m_endpoints; }
    Auth &auth() { return *m_auth; }
    Firestore &firestore() { return *m_firestore; }

    // The credential store entry of a project: one per project id and kind of service.
    static QString credentialService(const Options &options);
    static QString credentialKey(const Endpoints &endpoints);

    // The app that the plugins serve; set by whoever owns it, cleared when it goes.
    static App *defaultApp();
    static void setDefaultApp(App *app);

private:
    Options m_options;
    Endpoints m_endpoints;
    std::unique_ptr<Auth> m_auth;
    std::unique_ptr<Firestore> m_firestore;
};

} // namespace velnor::cloud
