/*
 * Implements a streaming channel over the messenger. On the serving side, setStreamHandler answers
 * "listen" and "cancel" method calls and gives the listen handler an EventSink, which sends
 * events, errors and a final empty message on the channel. On the listening side, listen()
 * registers receiveEvent as the raw handler for the channel and then sends a "listen" call. Events
 * keep arriving until an empty message or an error reply ends the stream, and cancel() unregisters
 * the handler and sends "cancel".
 */
#include "velnor/engine/event_channel.h"

#include <atomic>

namespace velnor::engine {

namespace {
const QString kListen = QStringLiteral("listen");
const QString kCancel = QStringLiteral("cancel");
// An empty message ends the stream.
const QByteArray kEndOfStream;
} // namespace

// Shared by every copy of an EventSink, so ending the stream through one copy silences all the
// copies.
struct EventSink::State
{
    UiMessengerRef messenger;
    QByteArray channel;
    // Atomic, so only one of several racing endOfStream calls sends the empty message.
    std::atomic<bool> ended{false};

    void send(const QByteArray &bytes) const
    {
        UiMessengerSend(messenger, channel.constData(), reinterpret_cast<const uint8_t *>(bytes.constData()),
                        size_t(bytes.size()), nullptr, nullptr);
    }
};

EventSink::EventSink(UiMessengerRef messenger, QByteArray channel) : m_state(std::make_shared<State>())
{
    m_state->messenger = messenger;
    m_state->channel = std::move(channel);
}

void EventSink::success(const QCborValue &event) const
{
    if (!m_state->ended)
        m_state->send(encodeSuccess(event));
}

void EventSink::error(const QString &code, const QString &message) const
{
    if (!m_state->ended)
        m_state->send(encodeError({code, message, {}}));
}

void EventSink::endOfStream() const
{
    if (!m_state->ended.exchange(true))
        m_state->send(kEndOfStream);
}

struct EventChannel::Listener
{
    EventHandler onEvent;
    std::function<void()> onDone;
    // Set by finish() and by cancel(); once it is set, neither onEvent nor onDone is called again.
    bool done = false;

    void finish()
    {
        if (done)
            return;
        done = true;
        if (onDone)
            onDone();
    }
};

EventChannel::EventChannel(UiMessengerRef messenger, QString name)
    : m_messenger(messenger), m_nameUtf8(name.toUtf8()), m_methods(messenger, name)
{}

EventChannel::~EventChannel()
{
    if (m_listener)
        UiMessengerSetHandler(m_messenger, m_nameUtf8.constData(), nullptr, nullptr);
}

void EventChannel::setStreamHandler(ListenHandler onListen, CancelHandler onCancel)
{
    const QByteArray channel = m_nameUtf8;
    UiMessengerRef messenger = m_messenger;
    m_methods.setMethodCallHandler([=](const MethodCall &call, MethodResult result) {
        if (call.method == kListen) {
            // A non-empty refusal from onListen becomes the error reply, with its code, message
            // and details. Otherwise the call succeeds with no value.
            if (auto refusal = onListen(call.arguments, EventSink(messenger, channel)))
                result.error(refusal->code, refusal->message, refusal->details);
            else
                result.success();
        } else if (call.method == kCancel) {
            if (onCancel)
                onCancel(call.arguments);
            result.success();
        } else {
            result.notImplemented(call.method);
        }
    });
}

void EventChannel::receiveEvent(UiMessengerRef messenger, const char *, const uint8_t *data, size_t size,
                                UiResponseHandle response, void *userData)
{
    // Each message is acknowledged at once with an empty answer, even when the stream is already
    // done.
    UiMessengerSendResponse(messenger, response, nullptr, 0);
    // Keep the listener alive through its own callbacks, which may cancel the stream.
    auto *holder = static_cast<std::shared_ptr<Listener> *>(userData);
    std::shared_ptr<Listener> listener = *holder;
    if (listener->done)
        return;
    // A zero-size message is the marker that EventSink::endOfStream sends.
    if (size == 0) {
        listener->finish();
        return;
    }
    listener->onEvent(decodeReply(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
}

void EventChannel::listen(const QCborValue &arguments, EventHandler onEvent, std::function<void()> onDone)
{
    // Replaces any earlier listener. The earlier holder is freed only after the messenger has been
    // pointed at the new one.
    m_listener = std::make_shared<Listener>(Listener{std::move(onEvent), std::move(onDone)});
    // The messenger keeps a pointer to the holder, so it lives in the channel until cancel().
    auto holder = std::make_unique<std::shared_ptr<Listener>>(m_listener);
    UiMessengerSetHandler(m_messenger, m_nameUtf8.constData(), &EventChannel::receiveEvent, holder.get());
    m_holder = std::move(holder);
    // The reply callback gets only a weak reference, so a reply that arrives after cancel() finds
    // no listener and does nothing.
    std::weak_ptr<Listener> weak = m_listener;
    m_methods.invokeMethod(kListen, arguments, [weak](Reply reply) {
        auto listener = weak.lock();
        if (!listener)
            return;
        // A successful listen reply carries nothing. An error, whether a refusal or no handler on
        // the other side, is delivered as one event and then ends the stream.
        if (auto *error = std::get_if<MethodError>(&reply)) {
            listener->onEvent(*error);
            listener->finish();
        }
    });
}

void EventChannel::cancel(const QCborValue &arguments)
{
    if (!m_listener)
        return;
    m_listener->done = true;
    m_listener.reset();
    // The handler is unregistered before the holder that the messenger's user data points at is
    // freed.
    UiMessengerSetHandler(m_messenger, m_nameUtf8.constData(), nullptr, nullptr);
    m_holder.reset();
    m_methods.invokeMethod(kCancel, arguments, [](Reply) {});
}

} // namespace velnor::engine
