#include "channel_call.h"

#include "velnor/toolkit/cloud_exception.h"

#include <QCborMap>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace velnor::toolkit::detail {

QCoro::Task<QCborValue> callPlugin(const engine::MethodChannel &channel, QString method, QCborValue arguments)
{
    std::optional<engine::MethodError> failure;
    QCborValue value;
    try {
        value = co_await channel.call(method, arguments);
    } catch (const engine::ChannelError &error) {
        failure = error.error();
    }
    if (!failure)
        co_return value;
    QString service = failure->details.toMap().value(u"service"_s).toString();
    if (service.isEmpty())
        service = u"channel"_s;
    const CloudException exception(service, failure->code, failure->message);
    std::fprintf(stderr, "%s.%s failed: %s\n", qUtf8Printable(channel.name()), qUtf8Printable(method),
                 exception.what());
    throw exception;
}

} // namespace velnor::toolkit::detail
