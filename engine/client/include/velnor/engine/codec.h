#pragma once

#include "velnor/engine/channel_error_codes.h"
#include "velnor/engine/timestamp.h"

#include <QByteArray>
#include <QCborValue>
#include <QString>

#include <optional>
#include <variant>

namespace velnor::engine {

// One codec for every channel: CBOR. A method call is a map {"method": text, "args": value}; a reply
// is {"ok": value} or {"error": {"code", "message", "details"}}.

struct MethodCall
{
    QString method;
    QCborValue arguments;
};

struct MethodError
{
    QString code;
    QString message;
    QCborValue details;
};

using Reply = std::variant<QCborValue, MethodError>;

QByteArray encodeMethodCall(const MethodCall &call);
std::optional<MethodCall> decodeMethodCall(const QByteArray &bytes);

QByteArray encodeSuccess(const QCborValue &value);
QByteArray encodeError(const MethodError &error);
// A reply that cannot be read becomes an error with code "malformed-reply".
Reply decodeReply(const QByteArray &bytes);

} // namespace velnor::engine
