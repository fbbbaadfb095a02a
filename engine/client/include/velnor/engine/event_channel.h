#pragma once

#include "ui_engine.h"
#include "velnor/engine/codec.h"
#include "velnor/engine/method_channel.h"

#include <functional>
#include <memory>
#include <optional>

namespace velnor::engine {

// Sends the events of one stream to the listening side. Copies share the stream; usable from any
// thread. Nothing is sent after endOfStream().
class EventSink final
{
public:
    EventSink(UiMessengerRef messenger, QByteArray channel);
    void success(const QCborValue &event) const;
    void error(const QString &code, const QString &message) const;
    void endOfStream() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// A stream of events from the side that serves the channel to one listener on the other side.
// The listener asks with the methods "listen" and "cancel".
class EventChannel final
{
public:
    // Returns an error to refuse the listener.
    using ListenHandler =
        std::function<std::optional<MethodError>(const QCborValue &arguments, EventSink sink)>;
    using CancelHandler = std::function<void(const QCborValue &arguments)>;
    using EventHandler = std::function<void(const Reply &event)>;

    EventChannel(UiMessengerRef messenger, QString name);
    ~EventChannel();
    EventChannel(const EventChannel &) = delete;
    EventChannel &operator=(const EventChannel &) = delete;

    // Serving side.
    void setStreamHandler(ListenHandler onListen, CancelHandler onCancel);

    // Listening side: onEvent runs on the UI thread for each event (a value or an error), onDone
    // once when the stream ends or the listen request fails.
    void listen(const QCborValue &arguments, EventHandler onEvent, std::function<void()> onDone = {});
    void cancel(const QCborValue &arguments = QCborValue());
    bool isListening() const { return bool(m_listener); }

private:
    struct Listener;
    static void receiveEvent(UiMessengerRef messenger, const char *channel, const uint8_t *data, size_t size,
                             UiResponseHandle response, void *userData);

    UiMessengerRef m_messenger;
    QByteArray m_nameUtf8;
    MethodChannel m_methods;
    std::shared_ptr<Listener> m_listener;
    std::unique_ptr<std::shared_ptr<Listener>> m_holder;
};

} // namespace velnor::engine
