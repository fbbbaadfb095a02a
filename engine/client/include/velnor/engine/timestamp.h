#pragma once

#include <QCborMap>
#include <QCborValue>

#include <optional>

namespace velnor::engine {

// A point in time with nanoseconds, carried on every channel as CBOR tag 1001
// {1: seconds, -9: nanoseconds}. Header-only on Qt Core, so the document value codec writes the
// same form without linking the engine.
struct Timestamp
{
    qint64 seconds = 0;
    qint32 nanoseconds = 0;
    friend bool operator==(const Timestamp &, const Timestamp &) = default;
};

inline constexpr quint64 kTimestampTag = 1001;

inline QCborValue encodeTimestamp(const Timestamp &timestamp)
{
    QCborMap map;
    map.insert(1, timestamp.seconds);
    map.insert(-9, timestamp.nanoseconds);
    return QCborValue(QCborTag(kTimestampTag), map);
}

// Nothing unless the value is the tag around whole seconds and nanoseconds in 0 .. 999'999'999
// (left out, they are 0).
inline std::optional<Timestamp> decodeTimestamp(const QCborValue &value)
{
    if (!value.isTag() || value.tag() != QCborTag(kTimestampTag) || !value.taggedValue().isMap())
        return std::nullopt;
    const QCborMap map = value.taggedValue().toMap();
    const QCborValue seconds = map.value(1);
    const QCborValue nanos = map.value(-9);
    if (!seconds.isInteger() || !(nanos.isInteger() || nanos.isUndefined()))
        return std::nullopt;
    const qint64 n = nanos.toInteger(0);
    if (n < 0 || n > 999'999'999)
        return std::nullopt;
    return Timestamp{seconds.toInteger(), qint32(n)};
}

} // namespace velnor::engine
