#pragma once

#include "velnor/toolkit/value.h"

#include "velnor/engine/method_channel.h"

#include <QCborValue>

namespace velnor::toolkit::detail {

// Tags shared with the document database plugin (timestamps use the engine's tag 1001).
inline constexpr quint64 kReferenceTag = 40001;
inline constexpr quint64 kGeoPointTag = 40002;

QCborValue toCbor(const Value &value);
Value fromCbor(const QCborValue &value);
QCborValue fieldsToCbor(const FieldMap &fields);
FieldMap fieldsFromCbor(const QCborValue &fields);

// Calls a plugin method; a failure comes back as a CloudException.
QCoro::Task<QCborValue> callPlugin(const engine::MethodChannel &channel, QString method,
                                   QCborValue arguments);

} // namespace velnor::toolkit::detail
