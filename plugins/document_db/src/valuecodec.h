#pragma once

#include <velnor/cloud/value.h>

#include <QCborValue>

#include <optional>

namespace velnor::plugins::detail {

// Field values on the channel. CBOR's own kinds carry null, booleans, integers, doubles, text, bytes,
// arrays and maps; tagged values carry the rest:
//   timestamp  tag 1001 {1: seconds, -9: nanoseconds}
//   reference  tag 40001 text, the document's path ("notes/abc")
//   geo point  tag 40002 [latitude, longitude]
inline constexpr quint64 kReferenceTag = 40001;
inline constexpr quint64 kGeoPointTag = 40002;

// documentsRoot turns a reference's path into the full resource name and back.
QCborValue toCbor(const cloud::Value &value, const QString &documentsRoot);
std::optional<cloud::Value> fromCbor(const QCborValue &value, const QString &documentsRoot);

QCborValue fieldsToCbor(const cloud::Value::Map &fields, const QString &documentsRoot);
std::optional<cloud::Value::Map> fieldsFromCbor(const QCborValue &fields, const QString &documentsRoot);

} // namespace velnor::plugins::detail
