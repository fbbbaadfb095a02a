#pragma once

#include <QJsonObject>

#include <compare>

namespace velnor::localcloud::detail {

// The document service's total order of values (in their canonical REST encoding): by kind first
// (null, boolean, number, timestamp, string, bytes, reference, geo point, array, map), then within
// the kind. Integers and doubles compare by numeric value, NaN below every other number; strings,
// bytes and map keys by their UTF-8 bytes.
class ValueOrder final
{
public:
    static std::weak_ordering compare(const QJsonObject &a, const QJsonObject &b);
};

} // namespace velnor::localcloud::detail
