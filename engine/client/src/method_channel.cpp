/*
 * Carries request-and-reply method calls over the messenger. As a server, setMethodCallHandler
 * registers dispatch with a heap Served record as user data. dispatch decodes each message and
 * passes the call to the handler, together with a MethodResult tied to the channel's shared
 * ResponseLink; it answers malformed messages itself. As a client, calls are encoded and sent
 * through sendRawCall, whose heap PendingCall is freed by receiveReply. invokeMethod takes a
 * callback, while call() and callForBytes() are coroutines that throw ChannelError on failure.
 */
#include "velnor/engine/method_channel.h"

namespace velnor::engine {

// Builds the "code: message" text as UTF-8 once; for example, code "E" and message "bad" give "E:
// bad".
ChannelError::ChannelError(MethodError error)
    : m_error(std::move(error)), m_what((m_error.code + QStringLiteral(": ") + m_error.message).toUtf8())
{}

struct MethodChannel::Served
{
    Handler handler;
    // This is the same ResponseLink as the channel's m_link, so closing the channel reaches every
    // request this handler still holds.
    std::shared_ptr<ResponseLink> link;
};

MethodChannel::MethodChannel(UiMessengerRef messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name)), m_nameUtf8(m_name.toUtf8()),
      m_link(std::make_shared<ResponseLink>(messenger))
{}

MethodChannel::~MethodChannel()
{
    if (m_served)
        UiMessengerSetHandler(m_messenger, m_nameUtf8.constData(), nullptr, nullptr);
    // Every request whose MethodResult is still unanswered gets the no-answer error now, and the
    // link stops sending through this messenger.
    m_link->close();
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    if (!handler) {
        UiMessengerSetHandler(m_messenger, m_nameUtf8.constData(), nullptr, nullptr);
        m_served.reset();
        return;
    }
    // m_served owns the record whose raw pointer the messenger keeps as user data.
    m_served = std::make_unique<Served>(Served{std::move(handler), m_link});
    UiMessengerSetHandler(m_messenger, m_nameUtf8.constData(), &MethodChannel::dispatch, m_served.get());
}

void MethodChannel::dispatch(UiMessengerRef, const char *, const uint8_t *data, size_t size,
                             UiResponseHandle response, void *userData)
{
    const auto &served = *static_cast<Served *>(userData);
    const Handler &handler = served.handler;
    // The result is created before decoding, so even a malformed message gets an answer. If the
    // handler drops it unanswered, the result's State sends the no-answer error.
    MethodResult result(served.link, response);
    const auto call = decodeMethodCall(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!call) {
        result.error(QString::fromLatin1(kMalformedMessage),
                     QStringLiteral("The message could not be decoded as a method call."));
        return;
    }
    handler(*call, std::move(result));
}

namespace detail {

namespace {
struct PendingCall
{
    std::function<void(std::optional<QByteArray>)> onReply;
};

void receiveReply(const uint8_t *data, size_t size, void *userData)
{
    // Taking ownership frees the PendingCall on both paths below.
    std::unique_ptr<PendingCall> pending(static_cast<PendingCall *>(userData));
    // Null data is the messenger's signal that no handler answered, and it is passed on as
    // nullopt.
    if (!data) {
        pending->onReply(std::nullopt);
        return;
    }
    pending->onReply(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
}

MethodError noHandler(const QByteArray &channel)
{
    return MethodError{
        QString::fromLatin1(kNoHandler),
        QStringLiteral("No handler is registered for the channel \"%1\".").arg(QString::fromUtf8(channel)),
        {}};
}

} // namespace

void sendRawCall(UiMessengerRef messenger, const QByteArray &channel, const QByteArray &message,
                 std::function<void(std::optional<QByteArray>)> onReply)
{
    // Freed by receiveReply, which is called either from the messenger's reply callback or
    // directly below when the send fails.
    auto *pending = new PendingCall{std::move(onReply)};
    if (!UiMessengerSend(messenger, channel.constData(),
                         reinterpret_cast<const uint8_t *>(message.constData()), size_t(message.size()),
                         &receiveReply, pending)) {
        // A failed send is reported synchronously, as if no handler had answered.
        receiveReply(nullptr, 0, pending);
    }
}

void sendMethodCall(UiMessengerRef messenger, const QByteArray &channel, const MethodCall &call,
                    std::function<void(Reply)> onReply)
{
    sendRawCall(messenger, channel, encodeMethodCall(call),
                [channel, onReply = std::move(onReply)](std::optional<QByteArray> bytes) {
                    // Missing bytes become a no-handler MethodError whose message quotes the
                    // channel name.
                    onReply(bytes ? decodeReply(*bytes) : Reply(noHandler(channel)));
                });
}

namespace {
// Awaits the bytes of one reply, or the reason there are none.
struct RawReplyAwaiter
{
    UiMessengerRef messenger;
    QByteArray channel;
    QByteArray message;
    QByteArray reply;
    std::optional<MethodError> error;

    bool await_ready() const noexcept { return false; }
    // Always suspends. The callback fills either reply or error and then resumes the coroutine,
    // which can happen before sendRawCall returns when the send fails.
    void await_suspend(std::coroutine_handle<> handle)
    {
        sendRawCall(messenger, channel, message, [this, handle](std::optional<QByteArray> bytes) {
            if (bytes)
                reply = std::move(*bytes);
            else
                error = noHandler(channel);
            handle.resume();
        });
    }
    void await_resume() const noexcept {}
};

} // namespace

} // namespace detail

void MethodChannel::invokeMethod(const QString &method, const QCborValue &arguments,
                                 std::function<void(Reply)> onReply) const
{
    detail::sendMethodCall(m_messenger, m_nameUtf8, MethodCall{method, arguments}, std::move(onReply));
}

QCoro::Task<QCborValue> MethodChannel::call(QString method, QCborValue arguments) const
{
    detail::ReplyAwaiter awaiter{m_messenger, m_nameUtf8, MethodCall{method, arguments}, {}};
    Reply reply = co_await awaiter;
    // Error replies, including a missing handler, are thrown as ChannelError instead of being
    // returned.
    if (auto *error = std::get_if<MethodError>(&reply))
        throw ChannelError(std::move(*error));
    co_return std::get<QCborValue>(std::move(reply));
}

QCoro::Task<QByteArray> MethodChannel::callForBytes(QString method, QCborValue arguments) const
{
    detail::RawReplyAwaiter awaiter{
        m_messenger, m_nameUtf8, encodeMethodCall(MethodCall{method, arguments}), {}, {}};
    co_await awaiter;
    // The reply bytes are returned undecoded, so an error encoded inside them is not thrown here;
    // only a missing handler is.
    if (awaiter.error)
        throw ChannelError(std::move(*awaiter.error));
    co_return std::move(awaiter.reply);
}

} // namespace velnor::engine
