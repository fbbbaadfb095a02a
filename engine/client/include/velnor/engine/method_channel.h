#pragma once

#include "ui_engine.h"
#include "velnor/engine/codec.h"
#include "velnor/engine/method_result.h"

#include <QByteArray>
#include <QString>

#include <qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace velnor::engine {

// A failed method call as an exception, for coroutines that await calls.
class ChannelError final : public std::exception
{
public:
    explicit ChannelError(MethodError error);
    const MethodError &error() const { return m_error; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    MethodError m_error;
    QByteArray m_what;
};

// A named channel on one side of the messenger. The side that serves it sets a handler; the other
// side calls methods on it. Handlers and reply callbacks run on the UI thread.
class MethodChannel final
{
public:
    using Handler = std::function<void(const MethodCall &call, MethodResult result)>;

    MethodChannel(UiMessengerRef messenger, QString name);
    ~MethodChannel();
    MethodChannel(const MethodChannel &) = delete;
    MethodChannel &operator=(const MethodChannel &) = delete;

    const QString &name() const { return m_name; }
    UiMessengerRef messenger() const { return m_messenger; }

    // Serves the channel on this side; a message that is not a method call is answered with a
    // "malformed-message" error. An empty handler stops serving.
    void setMethodCallHandler(Handler handler);

    // Calls the method on the other side; onReply runs once with the value or the error.
    void invokeMethod(const QString &method, const QCborValue &arguments,
                      std::function<void(Reply)> onReply) const;
    // The same, awaitable: the value, or a ChannelError.
    QCoro::Task<QCborValue> call(QString method, QCborValue arguments = QCborValue()) const;
    // The reply as it arrived, to be decoded elsewhere (off the UI thread); a channel that no handler
    // serves is a ChannelError.
    QCoro::Task<QByteArray> callForBytes(QString method, QCborValue arguments = QCborValue()) const;

private:
    struct Served;
    static void dispatch(UiMessengerRef messenger, const char *channel, const uint8_t *data, size_t size,
                         UiResponseHandle response, void *userData);

    UiMessengerRef m_messenger;
    QString m_name;
    QByteArray m_nameUtf8;
    std::shared_ptr<ResponseLink> m_link;
    std::unique_ptr<Served> m_served;
};

namespace detail {
// Sends an encoded call; onReply gets the reply's bytes, or nothing when no handler serves the channel.
void sendRawCall(UiMessengerRef messenger, const QByteArray &channel, const QByteArray &message,
                 std::function<void(std::optional<QByteArray>)> onReply);
void sendMethodCall(UiMessengerRef messenger, const QByteArray &channel, const MethodCall &call,
                    std::function<void(Reply)> onReply);

struct ReplyAwaiter
{
    UiMessengerRef messenger;
    QByteArray channel;
    MethodCall call;
    Reply reply;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        sendMethodCall(messenger, channel, call, [this, handle](Reply r) {
            reply = std::move(r);
            handle.resume();
        });
    }
    Reply await_resume() { return std::move(reply); }
};
} // namespace detail

} // namespace velnor::engine
