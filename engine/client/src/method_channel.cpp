#include "velnor/engine/method_channel.h"

namespace velnor::engine {

ChannelError::ChannelError(MethodError error)
    : m_error(std::move(error)), m_what((m_error.code + QStringLiteral(": ") + m_error.message).toUtf8())
{}

struct MethodChannel::Served
{
    Handler handler;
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
    m_link->close();
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    if (!handler) {
        UiMessengerSetHandler(m_messenger, m_nameUtf8.constData(), nullptr, nullptr);
        m_served.reset();
        return;
    }
    m_served = std::make_unique<Served>(Served{std::move(handler), m_link});
    UiMessengerSetHandler(m_messenger, m_nameUtf8.constData(), &MethodChannel::dispatch, m_served.get());
}

void MethodChannel::dispatch(UiMessengerRef, const char *, const uint8_t *data, size_t size,
                             UiResponseHandle response, void *userData)
{
    const auto &served = *static_cast<Served *>(userData);
    const Handler &handler = served.handler;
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
    std::function<void(Reply)> onReply;
    QByteArray channel;
};

void receiveReply(const uint8_t *data, size_t size, void *userData)
{
    std::unique_ptr<PendingCall> pending(static_cast<PendingCall *>(userData));
    if (!data) {
        pending->onReply(MethodError{QString::fromLatin1(kNoHandler),
                                     QStringLiteral("No handler is registered for the channel \"%1\".")
                                         .arg(QString::fromUtf8(pending->channel)),
                                     {}});
        return;
    }
    pending->onReply(decodeReply(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
}
} // namespace

void sendMethodCall(UiMessengerRef messenger, const QByteArray &channel, const MethodCall &call,
                    std::function<void(Reply)> onReply)
{
    auto *pending = new PendingCall{std::move(onReply), channel};
    const QByteArray bytes = encodeMethodCall(call);
    if (!UiMessengerSend(messenger, channel.constData(), reinterpret_cast<const uint8_t *>(bytes.constData()),
                         size_t(bytes.size()), &receiveReply, pending)) {
        receiveReply(nullptr, 0, pending);
    }
}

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
    if (auto *error = std::get_if<MethodError>(&reply))
        throw ChannelError(std::move(*error));
    co_return std::get<QCborValue>(std::move(reply));
}

} // namespace velnor::engine
