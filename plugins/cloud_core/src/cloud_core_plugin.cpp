/*
 * Creates the default cloud App when the UI calls initializeApp on CloudCoreChannel. The first
 * call starts the initializeApp coroutine; calls that arrive while it runs wait in
 * CloudCore::waiting and all get the same outcome, and calls made after the app exists are
 * compared with it by project id. When the auth or database endpoint targets the local service,
 * the service is opened and seeded on a worker thread and wrapped in an InProcessTransport beside
 * the HTTP transport. The registrar holds the lasting owner of CloudCore, while the handler and
 * coroutine keep weak pointers, so an engine torn down during initialisation is noticed.
 */
#include "velnor/plugins/cloud_core.h"

#include "velnor/engine/method_channel.h"

#include "velnor/plugins/in_process_transport.h"
#include <velnor/cloud/app.h>
#include <velnor/cloud/error.h>
#include <velnor/cloud/http_transport.h>
#include <velnor/localcloud/service.h>

#include <QCborMap>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using velnor::cloud::App;
using velnor::engine::MethodCall;
using velnor::engine::MethodResult;
using velnor::localcloud::Service;

const QCborMap kCoreDetails{{u"service"_s, u"core"_s}};

// Everything the plugin made for one engine; freed when the engine goes.
struct CloudCore
{
    explicit CloudCore(UiMessengerRef messenger) : channel(messenger, u"CloudCoreChannel"_s) {}
    // The process-wide default is cleared only when it is this engine's app, so tearing down one
    // engine does not unset another engine's app.
    ~CloudCore()
    {
        if (App::defaultApp() == app.get())
            App::setDefaultApp(nullptr);
    }

    velnor::engine::MethodChannel channel;
    std::shared_ptr<App> app; // shared with the reading of its saved session, which may outlive this
    std::shared_ptr<Service> service;
    // True from the first initializeApp call until its coroutine resumes with a result; while it
    // is true, later calls join waiting instead of starting a second initialisation.
    bool initializing = false;
    QList<MethodResult> waiting; // calls that arrived while the first one was initialising
};

// Missing keys become empty strings; only projectId is checked, in initializeApp.
velnor::cloud::Options optionsFrom(const QCborValue &arguments)
{
    const QCborMap map = arguments.toMap();
    velnor::cloud::Options o;
    o.apiKey = map.value(u"apiKey"_s).toString();
    o.authDomain = map.value(u"authDomain"_s).toString();
    o.databaseURL = map.value(u"databaseURL"_s).toString();
    o.projectId = map.value(u"projectId"_s).toString();
    o.storageBucket = map.value(u"storageBucket"_s).toString();
    o.messagingSenderId = map.value(u"messagingSenderId"_s).toString();
    o.appId = map.value(u"appId"_s).toString();
    o.measurementId = map.value(u"measurementId"_s).toString();
    return o;
}

// Opening and seeding hash a password and draw the demo pictures: kept off the UI thread.
QFuture<std::shared_ptr<Service>> openLocalService(const QString &projectId)
{
    // projectId is captured by value because the lambda runs on a pool thread after this function
    // has returned.
    return QtConcurrent::run([projectId]() -> std::shared_ptr<Service> {
        auto service = std::make_shared<Service>(Service::defaultDataDir(), projectId);
        // A service that failed to open is still returned, so the caller can read its errorString.
        if (!service->isOpen())
            return service;
        // The demo credentials are printed only when seeding returns them, and stdout is flushed
        // so they show at once.
        if (const auto demo = service->seedDemoContentIfEmpty()) {
            std::printf("Demo student: %s  password: %s\n", qUtf8Printable(demo->email),
                        qUtf8Printable(demo->password));
            std::fflush(stdout);
        }
        return service;
    });
}

void answerAll(CloudCore &core, const std::optional<velnor::cloud::Error> &failure)
{
    QList<MethodResult> results = std::move(core.waiting);
    // A moved-from QList is valid but not guaranteed to be empty, so it is cleared to leave
    // waiting empty for later calls.
    core.waiting.clear();
    for (const MethodResult &result : results) {
        if (failure)
            result.error(failure->code(), failure->message(), kCoreDetails);
        else
            result.success(true);
    }
}

QCoro::Task<> initializeApp(std::weak_ptr<CloudCore> weak, velnor::cloud::Options options)
{
    std::optional<velnor::cloud::Error> failure;
    std::shared_ptr<App> app;
    try {
        // An empty projectId fails every waiting call with invalid-argument before any service is
        // opened.
        if (options.projectId.isEmpty())
            throw velnor::cloud::Error(velnor::cloud::Error::Service::Auth, u"invalid-argument"_s,
                                       u"The option projectId is required."_s);
        const velnor::cloud::Endpoints endpoints = velnor::cloud::Endpoints::select(options);
        std::shared_ptr<velnor::cloud::Transport> local;
        if (endpoints.authTarget() == velnor::cloud::Endpoints::Target::Local ||
            endpoints.firestoreTarget() == velnor::cloud::Endpoints::Target::Local) {
            // Awaiting the future suspends this coroutine, so the UI thread stays free while the
            // store opens.
            QFuture<std::shared_ptr<Service>> opening = openLocalService(options.projectId);
            std::shared_ptr<Service> service = co_await opening;
            if (!service->isOpen())
                throw velnor::cloud::Error(velnor::cloud::Error::Service::Auth, u"unavailable"_s,
                                           u"The local cloud service cannot open its data: "_s +
                                               service->errorString());
            // The engine may already be gone; the service is then kept alive only by the transport
            // and the app.
            if (auto core = weak.lock())
                core->service = service;
            local = std::make_shared<velnor::cloud::InProcessTransport>(service);
        }
        app = std::make_shared<App>(options, endpoints, std::make_shared<velnor::cloud::HttpTransport>(),
                                    local);
    } catch (const velnor::cloud::Error &error) {
        failure = error;
    }
    // Checked only after every await has finished, since the engine can be destroyed while the
    // store opens.
    auto core = weak.lock();
    if (!core)
        co_return; // the engine went away meanwhile
    // Cleared before answering. On failure core->app stays null, so the next initializeApp starts
    // a new attempt.
    core->initializing = false;
    // The app serves requests at once while its saved session is read from the credential store,
    // which may take a while: the sign-in state stream holds its first event until the read is done.
    std::optional<QCoro::Task<>> restoring;
    if (!failure) {
        core->app = app;
        App::setDefaultApp(app.get());
        // initialize starts reading the saved session. The task is kept and awaited only after the
        // answers are sent, so the callers are not held up by the credential store.
        restoring.emplace(app->initialize());
    }
    answerAll(*core, failure);
    // Releasing the lock lets CloudCore be freed during the restore, while the local app pointer
    // keeps the App alive until the await ends.
    core.reset(); // the engine may go while the store answers; `app` lives until then
    if (restoring)
        co_await std::move(*restoring);
}

} // namespace

void CloudCorePluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    // The shared_ptr itself is put on the heap so it can travel as the registrar's void pointer;
    // deleting it on destroy frees CloudCore unless a coroutine holds a lock at that moment.
    auto *holder =
        new std::shared_ptr<CloudCore>(std::make_shared<CloudCore>(UiPluginRegistrarMessenger(registrar)));
    std::weak_ptr<CloudCore> weak = *holder;
    (*holder)->channel.setMethodCallHandler([weak](const MethodCall &call, MethodResult result) {
        auto core = weak.lock();
        if (!core)
            return;
        if (call.method != u"initializeApp"_s) {
            result.notImplemented(call.method);
            return;
        }
        // The default app is made once; later calls get the same app.
        if (core->app) {
            // Only projectId is compared, so a call whose other options differ still gets success.
            if (core->app->options().projectId == optionsFrom(call.arguments).projectId)
                result.success(true);
            else
                result.error(u"duplicate-app"_s, u"The default app already exists with other options."_s,
                             kCoreDetails);
            return;
        }
        core->waiting.append(result);
        if (!core->initializing) {
            core->initializing = true;
            // The coroutine runs inside this call until its first suspension; with no local
            // endpoint it can answer every waiting call before returning, which is why the result
            // is queued first.
            initializeApp(weak, optionsFrom(call.arguments));
        }
    });
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<std::shared_ptr<CloudCore> *>(data); }, holder);
}
