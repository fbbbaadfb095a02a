#include "channel_call.h"

#include "velnor/engine/channel_error_codes.h"
#include "velnor/toolkit/cloud_exception.h"

#include <QCborMap>

#include <coroutine>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace velnor::toolkit::detail {

namespace {

// Awaits the raw bytes of one reply; nothing when no handler serves the channel.
class RawReply final
{
public:
    RawReply(UiMessengerRef messenger, QByteArray channel, QByteArray message)
        : m_messenger(messenger), m_channel(std::move(channel)), m_message(std::move(message))
    {}

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        return UiMessengerSend(m_messenger, m_channel.constData(),
                               reinterpret_cast<const uint8_t *>(m_message.constData()),
                               size_t(m_message.size()), &RawReply::receive, this);
    }
    std::optional<QByteArray> await_resume() { return std::move(m_reply); }

private:
    static void receive(const uint8_t *data, size_t size, void *userData)
    {
        auto *self = static_cast<RawReply *>(userData);
        if (data)
            self->m_reply = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
        self->m_handle.resume();
    }

    UiMessengerRef m_messenger;
    QByteArray m_channel;
    QByteArray m_message;
    std::coroutine_handle<> m_handle;
    std::optional<QByteArray> m_reply;
};

} // namespace

void throwFailure(const engine::MethodChannel &channel, const QString &method,
                  const engine::MethodError &failure)
{
    QString service = failure.details.toMap().value(u"service"_s).toString();
    if (service.isEmpty())
        service = u"channel"_s;
    const CloudException exception(service, failure.code, failure.message);
    std::fprintf(stderr, "%s.%s failed: %s\n", qUtf8Printable(channel.name()), qUtf8Printable(method),
                 exception.what());
    throw exception;
}

QCoro::Task<QCborValue> callPlugin(const engine::MethodChannel &channel, QString method, QCborValue arguments)
{
    std::optional<engine::MethodError> failure;
    QCborValue value;
    try {
        value = co_await channel.call(method, arguments);
    } catch (const engine::ChannelError &error) {
        failure = error.error();
    }
    if (failure)
        throwFailure(channel, method, *failure);
    co_return value;
}

QCoro::Task<QByteArray> callPluginForBytes(const engine::MethodChannel &channel, QString method,
                                           QCborValue arguments)
{
    const QByteArray message = engine::encodeMethodCall(engine::MethodCall{method, std::move(arguments)});
    std::optional<QByteArray> reply =
        co_await RawReply(channel.messenger(), channel.name().toUtf8(), message);
    if (!reply)
        throwFailure(
            channel, method,
            engine::MethodError{QString::fromLatin1(engine::kNoHandler),
                                u"No handler is registered for the channel \"%1\"."_s.arg(channel.name()),
                                {}});
    co_return std::move(*reply);
}

} // namespace velnor::toolkit::detail
