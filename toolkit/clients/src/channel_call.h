#pragma once

#include "velnor/toolkit/value.h"

#include "velnor/engine/codec.h"
#include "velnor/engine/method_channel.h"
#include "velnor/values/channel_codec.h"
#include "velnor/values/serial_worker.h"

#include <QCborValue>

#include <type_traits>
#include <variant>

namespace velnor::toolkit::detail {

// Calls a plugin method; a failure comes back as a CloudException.
QCoro::Task<QCborValue> callPlugin(const engine::MethodChannel &channel, QString method,
                                   QCborValue arguments);

// Calls a plugin method and gives its reply as it arrived, undecoded; a channel with no handler
// comes back as a CloudException.
QCoro::Task<QByteArray> callPluginForBytes(const engine::MethodChannel &channel, QString method,
                                           QCborValue arguments);

// Reports a failed call and throws it as a CloudException.
[[noreturn]] void throwFailure(const engine::MethodChannel &channel, const QString &method,
                               const engine::MethodError &failure);

// Calls a plugin method and decodes its reply, then turns it into the caller's type with `read`, on
// the background thread: a reply of thousands of documents never holds up the UI thread. The caller
// resumes on its own thread, replies in the order they arrived. A failure comes back as a
// CloudException.
template <typename Read>
auto callPluginOffThread(const engine::MethodChannel &channel, QString method, QCborValue arguments,
                         Read read) -> QCoro::Task<std::invoke_result_t<Read &, const QCborValue &>>
{
    using Result = std::invoke_result_t<Read &, const QCborValue &>;
    using Outcome = std::variant<Result, engine::MethodError>;
    QByteArray bytes = co_await callPluginForBytes(channel, method, std::move(arguments));
    Outcome outcome =
        co_await values::SerialWorker::run([bytes = std::move(bytes), read = std::move(read)]() -> Outcome {
            engine::Reply reply = engine::decodeReply(bytes);
            if (auto *failure = std::get_if<engine::MethodError>(&reply))
                return std::move(*failure);
            return read(std::get<QCborValue>(reply));
        });
    if (const auto *failure = std::get_if<engine::MethodError>(&outcome))
        throwFailure(channel, method, *failure);
    co_return std::get<Result>(std::move(outcome));
}

} // namespace velnor::toolkit::detail
