/*
 * Exposes e-mail and password authentication to the UI over two channels: AuthenticationChannel
 * answers sign-in, sign-up, sign-out and current-user calls, and AuthStateChannel streams the
 * signed-in user. handle sends each call to a coroutine, which looks up the default App at that
 * moment, awaits its Auth and answers the MethodResult. A user travels as a CBOR map of uid and
 * email, or as null when nobody is signed in. The Authentication object is owned through the
 * registrar's destroy callback, and deleting it drops the state listener.
 */
#include "velnor/plugins/authentication.h"

#include "velnor/engine/event_channel.h"
#include "velnor/engine/method_channel.h"

#include <velnor/cloud/app.h>
#include <velnor/cloud/error.h>

#include <QCborMap>
#include <QCoro/QCoroSignal>
#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using velnor::cloud::App;
using velnor::engine::MethodCall;
using velnor::engine::MethodResult;

// Attached to every failure that Auth raises, so the UI can tell which service failed.
const QCborMap kAuthDetails{{u"service"_s, u"auth"_s}};

// A user without an e-mail gets null rather than an empty string, for example {uid: "u1", email:
// null}.
QCborValue userValue(const std::optional<velnor::cloud::User> &user)
{
    if (!user)
        return QCborValue(nullptr);
    QCborMap map{{u"uid"_s, user->uid}};
    map.insert(u"email"_s, user->email.isEmpty() ? QCborValue(nullptr) : QCborValue(user->email));
    return map;
}

// The details name the "core" service because a missing app is a setup error, which matches the
// refusal in the database plugin.
void refuseWithoutApp(const MethodResult &result)
{
    result.error(u"no-app"_s, u"No cloud app has been initialised; call initializeApp first."_s,
                 QCborMap{{u"service"_s, u"core"_s}});
}

// Every request answers once: with the value, or with the failure's code and message.
QCoro::Task<> signIn(QString method, QString email, QString password, MethodResult result)
{
    // The default app is looked up on each call, so a call made before initializeApp has finished
    // is refused, not queued.
    App *app = App::defaultApp();
    if (!app) {
        refuseWithoutApp(result);
        co_return;
    }
    try {
        velnor::cloud::User user;
        // Any other method name signs in; handle routes only the two sign-in names here.
        if (method == u"createUserWithEmailAndPassword"_s)
            user = co_await app->auth().signUp(email, password);
        else
            user = co_await app->auth().signIn(email, password);
        result.success(userValue(user));
    } catch (const velnor::cloud::Error &error) {
        result.error(error.code(), error.message(), kAuthDetails);
    }
}

QCoro::Task<> signOut(MethodResult result)
{
    App *app = App::defaultApp();
    if (!app) {
        refuseWithoutApp(result);
        co_return;
    }
    try {
        co_await app->auth().signOut();
        result.success();
    } catch (const velnor::cloud::Error &error) {
        result.error(error.code(), error.message(), kAuthDetails);
    }
}

// The signed-in user, once the session kept from the last run has been read.
QCoro::Task<> currentUser(MethodResult result)
{
    // A QPointer is used because the app may be destroyed during the wait; a destroyed app is then
    // answered as no-app.
    QPointer<App> app = App::defaultApp();
    if (app && app->auth().isRestoring())
        co_await qCoro(&app->auth(), &velnor::cloud::Auth::restoreFinished, std::chrono::seconds(10));
    if (app)
        result.success(userValue(app->auth().currentUser()));
    else
        refuseWithoutApp(result);
}

// Owned through the registrar's destroy callback. listening is the one live connection from Auth
// to the state stream, and it is replaced each time the stream is listened to.
struct Authentication
{
    explicit Authentication(UiMessengerRef messenger)
        : methods(messenger, u"AuthenticationChannel"_s), states(messenger, u"AuthStateChannel"_s)
    {}
    // Disconnecting here stops a later signal from reaching a lambda that captures this object
    // after it is deleted.
    ~Authentication() { QObject::disconnect(listening); }

    velnor::engine::MethodChannel methods;
    velnor::engine::EventChannel states;
    QMetaObject::Connection listening;
};

void handle(const MethodCall &call, const MethodResult &result)
{
    const QCborMap args = call.arguments.toMap();
    if (call.method == u"signInWithEmailAndPassword"_s ||
        call.method == u"createUserWithEmailAndPassword"_s) {
        // Missing arguments become empty strings and are passed on unchecked. The task runs until
        // its first suspension, and handle returns without waiting for the answer.
        signIn(call.method, args.value(u"email"_s).toString(), args.value(u"password"_s).toString(), result);
    } else if (call.method == u"signOut"_s) {
        signOut(result);
    } else if (call.method == u"currentUser"_s) {
        currentUser(result);
    } else {
        result.notImplemented(call.method);
    }
}

} // namespace

void AuthenticationPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    auto *plugin = new Authentication(UiPluginRegistrarMessenger(registrar));
    plugin->methods.setMethodCallHandler(&handle);
    // The sign-in state: the current user at once, then one event per sign-in and sign-out.
    plugin->states.setStreamHandler(
        [plugin](const QCborValue &,
                 velnor::engine::EventSink sink) -> std::optional<velnor::engine::MethodError> {
            App *app = App::defaultApp();
            if (!app)
                return velnor::engine::MethodError{
                    u"no-app"_s, u"No cloud app has been initialised; call initializeApp first."_s, {}};
            // Drops the connection from any earlier listen, so listening a second time does not
            // send each event twice.
            QObject::disconnect(plugin->listening);
            QPointer<App> guard(app);
            // Checks the guard on every call, so a copy of send kept by a connection never reads a
            // destroyed app.
            const auto send = [guard, sink] {
                if (guard)
                    sink.success(userValue(guard->auth().currentUser()));
            };
            // Sends the current user first and only then connects, so the first event is the state
            // at the moment the stream starts.
            const auto follow = [plugin, guard, send] {
                if (!guard)
                    return;
                send();
                plugin->listening = QObject::connect(&guard->auth(), &velnor::cloud::Auth::authStateChanged,
                                                     &guard->auth(), send);
            };
            // The current user is known once the kept session has been read: the first event waits.
            if (app->auth().isRestoring())
                plugin->listening = QObject::connect(&app->auth(), &velnor::cloud::Auth::restoreFinished,
                                                     &app->auth(), follow, Qt::SingleShotConnection);
            else
                follow();
            return std::nullopt;
        },
        [plugin](const QCborValue &) { QObject::disconnect(plugin->listening); });
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<Authentication *>(data); }, plugin);
}
