#pragma once

#include "velnor/values/value.h"

#include <QByteArray>
#include <QStringView>

#include <optional>

namespace velnor::values {

// The document service's text form of a point in time: RFC 3339 with an offset or Z and up to nine
// fractional digits, years 1 to 9999 once in UTC; anything else is refused.
std::optional<Timestamp> timestampFromRfc3339(QStringView text);
// Z-normalised, with 0, 3, 6 or 9 fractional digits.
QByteArray timestampToRfc3339(const Timestamp &t);
// Nanoseconds since the Unix epoch, negative ones included.
Timestamp timestampFromNanos(qint64 nanos);

} // namespace velnor::values
