#pragma once

#include "velnor/engine/channel_error_codes.h"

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

// A point in time with nanoseconds, carried as CBOR tag 1001 {1: seconds, -9: nanoseconds}.
struct Timestamp
{
    qint64 seconds = 0;
    qint32 nanoseconds = 0;
    friend bool operator==(const Timestamp &, const Timestamp &) = default;
};

inline constexpr quint64 kTimestampTag = 1001;

QCborValue encodeTimestamp(const Timestamp &timestamp);
std::optional<Timestamp> decodeTimestamp(const QCborValue &value);

QByteArray encodeMethodCall(const MethodCall &call);
std::optional<MethodCall> decodeMethodCall(const QByteArray &bytes);

QByteArray encodeSuccess(const QCborValue &value);
QByteArray encodeError(const MethodError &error);
// A reply that cannot be read becomes an error with code "malformed-reply".
Reply decodeReply(const QByteArray &bytes);

} // namespace velnor::engine
