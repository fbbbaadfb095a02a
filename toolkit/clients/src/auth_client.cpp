/*
 * Sends sign-in, account creation, sign-out and current-user requests to the plugin's
 * authentication method channel, and turns each reply into an AuthUser. Auth-state events come
 * from one Stream per messenger, shared by every client on it. authStateChanges adds a subscriber,
 * starts the listen if none runs, and returns an AuthSubscription that removes the subscriber and
 * stops the listen once none remain. The stream keeps the last state, so a subscriber joining a
 * running listen is handed that state on a later event-loop turn.
 */
#include "velnor/toolkit/auth_client.h"

#include "channel_call.h"

#include "velnor/engine/event_channel.h"

#include <QCborMap>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velnor::toolkit {

namespace {

// A reply that is not a map gives no user. A map without "uid" gives an empty uid, and email stays
// unset unless it is a string.
std::optional<AuthUser> userFrom(const QCborValue &value)
{
    if (!value.isMap())
        return std::nullopt;
    const QCborMap map = value.toMap();
    AuthUser user;
    user.uid = map.value(u"uid"_s).toString();
    const QCborValue email = map.value(u"email"_s);
    if (email.isString())
        user.email = email.toString();
    return user;
}

QCborMap credentials(const QString &email, const QString &password)
{
    return QCborMap{{u"email"_s, email}, {u"password"_s, password}};
}

} // namespace

// One listen on the plugin's event channel, shared by every subscriber of this client.
struct AuthClient::Stream
{
    // Context is a QPointer, so a subscriber whose context object is destroyed stops receiving
    // events without cancelling.
    struct Subscriber
    {
        QPointer<QObject> context;
        std::function<void(std::optional<AuthUser>)> onEvent;
    };

    explicit Stream(UiMessengerRef messenger) : channel(messenger, u"AuthStateChannel"_s) {}

    engine::EventChannel channel;
    std::map<quint64, Subscriber> subscribers;
    quint64 nextId = 1;
    bool known = false; // an event has arrived
    // Meaningful only while known is true.
    std::optional<AuthUser> latest;

    void deliver(const std::optional<AuthUser> &user)
    {
        known = true;
        latest = user;
        const auto current = subscribers; // a callback may subscribe or cancel
        for (const auto &[id, subscriber] : current) {
            // This skips a subscriber cancelled by an earlier callback in this pass, and one whose
            // context is gone. The entry of a dead context stays in the map until it is cancelled.
            if (subscribers.count(id) && subscriber.context)
                subscriber.onEvent(user);
        }
    }
};

namespace {

// The plugin serves one listener per engine, so every client on one messenger shares one stream.
std::shared_ptr<AuthClient::Stream> sharedStream(UiMessengerRef messenger)
{
    // Holds weak pointers only, so a stream lives as long as some AuthClient holds it.
    // Subscriptions hold weak pointers too and do nothing once it is gone.
    static std::map<UiMessengerRef, std::weak_ptr<AuthClient::Stream>> streams;
    // Drops dead entries so that a messenger seen again gets a fresh stream.
    std::erase_if(streams, [](const auto &entry) { return entry.second.expired(); });
    // operator[] inserts an empty weak pointer for a new messenger, and lock() on it gives null.
    if (auto existing = streams[messenger].lock())
        return existing;
    auto stream = std::make_shared<AuthClient::Stream>(messenger);
    streams[messenger] = stream;
    return stream;
}

} // namespace

AuthClient::AuthClient(UiMessengerRef messenger) : m_messenger(messenger), m_stream(sharedStream(messenger))
{}

AuthClient::~AuthClient()
{
    // The last client on the messenger stops listening.
    if (m_stream.use_count() == 1 && m_stream->channel.isListening())
        m_stream->channel.cancel();
}

QCoro::Task<AuthUser> AuthClient::signInWithEmailAndPassword(QString email, QString password)
{
    const engine::MethodChannel channel(m_messenger, u"AuthenticationChannel"_s);
    const QString method = u"signInWithEmailAndPassword"_s;
    const QCborValue arguments = credentials(email, password);
    const QCborValue reply = co_await detail::callPlugin(channel, method, arguments);
    // A reply that is not a map yields a default AuthUser rather than an error. A failed call has
    // already thrown CloudException inside callPlugin.
    co_return userFrom(reply).value_or(AuthUser{});
}

QCoro::Task<AuthUser> AuthClient::createUserWithEmailAndPassword(QString email, QString password)
{
    const engine::MethodChannel channel(m_messenger, u"AuthenticationChannel"_s);
    const QString method = u"createUserWithEmailAndPassword"_s;
    const QCborValue arguments = credentials(email, password);
    const QCborValue reply = co_await detail::callPlugin(channel, method, arguments);
    co_return userFrom(reply).value_or(AuthUser{});
}

QCoro::Task<> AuthClient::signOut()
{
    const engine::MethodChannel channel(m_messenger, u"AuthenticationChannel"_s);
    const QString method = u"signOut"_s;
    co_await detail::callPlugin(channel, method, QCborValue());
}

QCoro::Task<std::optional<AuthUser>> AuthClient::currentUser()
{
    const engine::MethodChannel channel(m_messenger, u"AuthenticationChannel"_s);
    const QString method = u"currentUser"_s;
    const QCborValue reply = co_await detail::callPlugin(channel, method, QCborValue());
    // Unlike the sign-in calls, a non-map reply here means no user.
    co_return userFrom(reply);
}

AuthSubscription AuthClient::authStateChanges(QObject *context,
                                              std::function<void(std::optional<AuthUser>)> onEvent)
{
    // Ids start at 1 and only grow, so a cancelled id never matches a later subscriber of the same
    // stream.
    const quint64 id = m_stream->nextId++;
    // The subscriber is stored before the listen starts.
    m_stream->subscribers[id] = Stream::Subscriber{context, std::move(onEvent)};
    std::weak_ptr<Stream> weak = m_stream;
    if (!m_stream->channel.isListening()) {
        // A fresh listen forgets the previous state, so no later subscriber is handed a stale one
        // before the first event arrives.
        m_stream->known = false;
        m_stream->channel.listen(QCborValue(), [weak](const engine::Reply &event) {
            auto stream = weak.lock();
            // Error events are dropped. The weak capture keeps a callback that arrives after the
            // stream is gone from touching it.
            if (stream && std::holds_alternative<QCborValue>(event))
                stream->deliver(userFrom(std::get<QCborValue>(event)));
        });
    } else if (m_stream->known) {
        // Already listening: the newcomer's first event is the state known now, delivered later
        // like any other event.
        QTimer::singleShot(0, context, [weak, id] {
            auto stream = weak.lock();
            // Skips delivery if the stream is gone or the subscriber cancelled before the timer
            // fired. The timer is tied to context, so it does not fire after context is destroyed.
            if (!stream || !stream->subscribers.count(id))
                return;
            // Copied, because onEvent may cancel its own subscription and erase this map entry.
            const Stream::Subscriber subscriber = stream->subscribers.at(id);
            // Delivers latest as it is when the timer fires, which may be newer than when the
            // timer was scheduled.
            if (subscriber.context)
                subscriber.onEvent(stream->latest);
        });
    }
    return AuthSubscription([weak, id] {
        auto stream = weak.lock();
        if (!stream)
            return;
        stream->subscribers.erase(id);
        // Cancelling the last subscriber stops the listen, but the stream stays alive with its
        // clients. The next authStateChanges listens again.
        if (stream->subscribers.empty() && stream->channel.isListening())
            stream->channel.cancel();
    });
}

} // namespace velnor::toolkit
