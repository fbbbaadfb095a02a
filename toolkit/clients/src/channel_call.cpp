/*
 * Makes plugin method calls in which any failure the channel reports reaches the caller as a
 * CloudException, after one line naming the channel and method is written to stderr.
 */
#include "channel_call.h"

#include "velnor/toolkit/cloud_exception.h"

#include <QCborMap>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace velnor::toolkit::detail {

void throwFailure(const engine::MethodChannel &channel, const QString &method,
                  const engine::MethodError &failure)
{
    // The service label comes from a "service" string in the error details. When there is none,
    // for example when the details are not a map, it reads "channel".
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
    // Only ChannelError is converted; any other exception from the call passes through unchanged.
    try {
        value = co_await channel.call(method, arguments);
    } catch (const engine::ChannelError &error) {
        failure = error.error();
    }
    // The failure is thrown after the catch block has ended, from the captured copy of the error.
    if (failure)
        throwFailure(channel, method, *failure);
    co_return value;
}

QCoro::Task<QByteArray> callPluginForBytes(const engine::MethodChannel &channel, QString method,
                                           QCborValue arguments)
{
    std::optional<engine::MethodError> failure;
    QByteArray bytes;
    try {
        // The reply stays encoded here. callPluginOffThread decodes it on the serial worker.
        bytes = co_await channel.callForBytes(method, std::move(arguments));
    } catch (const engine::ChannelError &error) {
        failure = error.error();
    }
    if (failure)
        throwFailure(channel, method, *failure);
    co_return bytes;
}

} // namespace velnor::toolkit::detail
