#pragma once

#include "velnor/values/value.h"

#include <QCborValue>

#include <optional>

namespace velnor::values {

// Field values on the channel between the app's clients and the document plugin. CBOR's own kinds
// carry null, booleans, integers, doubles, text, bytes, arrays and maps; tagged values the rest:
//   timestamp  the engine channels' own (tag 1001, velnor/engine/timestamp.h)
//   reference  tag 40001 text, the document's path ("notes/abc")
//   geo point  tag 40002 [latitude, longitude]
class ChannelCodec final
{
public:
    static constexpr quint64 kReferenceTag = 40001;
    static constexpr quint64 kGeoPointTag = 40002;

    // With a documents root ("projects/<p>/databases/(default)/documents"), references are held as
    // full resource names and travel as paths below it; without one they are held as paths.
    explicit ChannelCodec(QString documentsRoot = {});

    QCborValue encode(const Value &value) const;
    // Nothing when the value is not one the codec writes.
    std::optional<Value> decode(const QCborValue &value) const;

    QCborValue encodeFields(const Value::Map &fields) const;
    std::optional<Value::Map> decodeFields(const QCborValue &fields) const;

private:
    QString m_documentsRoot;
};

} // namespace velnor::values
