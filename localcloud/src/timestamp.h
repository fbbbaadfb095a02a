#pragma once

#include <QString>

#include <optional>

namespace velnor::localcloud::detail {

// A point in time as the document service encodes it: seconds since the Unix epoch plus nanoseconds.
struct Timestamp
{
    qint64 seconds = 0;
    qint32 nanos = 0;

    static Timestamp fromNanos(qint64 nanos);
    // RFC 3339 with an offset or Z and up to nine fractional digits, years 1 to 9999.
    static std::optional<Timestamp> parse(QStringView text);
    // Z-normalised, with 0, 3, 6 or 9 fractional digits.
    QString toString() const { return QString::fromLatin1(toLatin1()); }
    QByteArray toLatin1() const;

    friend bool operator==(const Timestamp &, const Timestamp &) = default;
};

} // namespace velnor::localcloud::detail
