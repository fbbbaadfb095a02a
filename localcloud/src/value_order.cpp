/*
 * Orders two values given in their REST JSON encoding, each an object keyed by its kind.
 * ValueOrder::compare ranks the kinds through kindRank and, on equal rank, hands the payloads to
 * one helper per kind. Arrays and maps call back into compare for each element and entry, so
 * nesting is followed to any depth. Every helper returns a std::weak_ordering built with <=>.
 */
#include "value_order.h"

#include "velnor/values/json_double.h"
#include "velnor/values/rfc3339.h"

#include <QJsonArray>
#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

// Kinds rank by their place in the list. doubleValue shares the integers' rank so that both number
// kinds meet in compareNumbers, and a kind not in the list gets -1.
int kindRank(const QString &kind)
{
    static const QStringList kinds = {
        u"nullValue"_s,  u"booleanValue"_s,   u"integerValue"_s,  u"timestampValue"_s, u"stringValue"_s,
        u"bytesValue"_s, u"referenceValue"_s, u"geoPointValue"_s, u"arrayValue"_s,     u"mapValue"_s};
    if (kind == u"doubleValue")
        return 2; // one kind with the integers
    return int(kinds.indexOf(kind));
}

double toDouble(const QJsonValue &v)
{
    // Whatever doubleFromJson does not yield becomes NaN and sorts with the NaNs.
    return values::doubleFromJson(v).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::weak_ordering compareDoubles(double a, double b)
{
    // NaNs are equivalent to one another and below every other double, so the order stays total.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) == std::isnan(b) ? std::weak_ordering::equivalent
               : std::isnan(a)                ? std::weak_ordering::less
                                              : std::weak_ordering::greater;
    return a < b   ? std::weak_ordering::less
           : b < a ? std::weak_ordering::greater
                   : std::weak_ordering::equivalent;
}

// Exact, without rounding the integer to a double.
std::weak_ordering compareIntegerToDouble(qint64 i, double d)
{
    if (std::isnan(d))
        return std::weak_ordering::greater;
    // 2^63 is exact as a double and is one past the largest qint64, so any d at or above it
    // exceeds every integer.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (d >= twoTo63)
        return std::weak_ordering::less;
    if (d < -twoTo63)
        return std::weak_ordering::greater;
    // In range, the truncation converts exactly, and equal integer parts leave the fraction to
    // decide: i=-3 and d=-3.5 give whole -3, then -3.0 > -3.5, so greater. i=2^53+1 against d=2^53
    // stays greater, where converting i to a double would round it down to d.
    const double whole = std::trunc(d);
    const qint64 w = qint64(whole);
    if (i != w)
        return i <=> w;
    return compareDoubles(whole, d);
}

std::weak_ordering compareNumbers(const QString &kindA, const QJsonValue &a, const QString &kindB,
                                  const QJsonValue &b)
{
    const bool intA = kindA == u"integerValue", intB = kindB == u"integerValue";
    if (intA && intB)
        return a.toString().toLongLong() <=> b.toString().toLongLong();
    if (intA)
        return compareIntegerToDouble(a.toString().toLongLong(), toDouble(b));
    if (intB)
        return 0 <=> compareIntegerToDouble(b.toString().toLongLong(), toDouble(a));
    return compareDoubles(toDouble(a), toDouble(b));
}

std::weak_ordering compareBytes(const QByteArray &a, const QByteArray &b)
{
    const int c = a.compare(b);
    return c <=> 0;
}

std::weak_ordering compareTimestamps(const QJsonValue &a, const QJsonValue &b)
{
    // A timestamp that does not parse compares as a default Timestamp.
    const values::Timestamp ta = values::timestampFromRfc3339(a.toString()).value_or(values::Timestamp{});
    const values::Timestamp tb = values::timestampFromRfc3339(b.toString()).value_or(values::Timestamp{});
    if (ta.seconds != tb.seconds)
        return ta.seconds <=> tb.seconds;
    return ta.nanos <=> tb.nanos;
}

std::weak_ordering compareReferences(const QString &a, const QString &b)
{
    // Compared segment by segment, so '/' never competes with a name's bytes: "a/z" sorts before
    // "a!/z" since "a" is a prefix of "a!", though '/' is above '!'. A path that is a prefix of a
    // longer one sorts first.
    const QStringList sa = a.split(u'/'), sb = b.split(u'/');
    for (qsizetype i = 0; i < std::min(sa.size(), sb.size()); ++i) {
        if (const auto c = compareBytes(sa[i].toUtf8(), sb[i].toUtf8()); c != 0)
            return c;
    }
    return sa.size() <=> sb.size();
}

std::weak_ordering compareGeoPoints(const QJsonObject &a, const QJsonObject &b)
{
    if (const auto c = compareDoubles(a.value(u"latitude").toDouble(), b.value(u"latitude").toDouble());
        c != 0)
        return c;
    return compareDoubles(a.value(u"longitude").toDouble(), b.value(u"longitude").toDouble());
}

std::weak_ordering compareArrays(const QJsonArray &a, const QJsonArray &b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (const auto c = ValueOrder::compare(a[i].toObject(), b[i].toObject()); c != 0)
            return c;
    }
    return a.size() <=> b.size();
}

QList<std::pair<QByteArray, QJsonObject>> entriesByKeyBytes(const QJsonObject &fields)
{
    QList<std::pair<QByteArray, QJsonObject>> entries;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        entries.append({it.key().toUtf8(), it.value().toObject()});
    // Sorted by UTF-8 bytes so both maps are walked in that order, whatever order QJsonObject
    // iterates in.
    std::sort(entries.begin(), entries.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    return entries;
}

std::weak_ordering compareMaps(const QJsonObject &a, const QJsonObject &b)
{
    const auto ea = entriesByKeyBytes(a), eb = entriesByKeyBytes(b);
    for (qsizetype i = 0; i < std::min(ea.size(), eb.size()); ++i) {
        if (const auto c = compareBytes(ea[i].first, eb[i].first); c != 0)
            return c;
        if (const auto c = ValueOrder::compare(ea[i].second, eb[i].second); c != 0)
            return c;
    }
    return ea.size() <=> eb.size();
}

} // namespace

std::weak_ordering ValueOrder::compare(const QJsonObject &a, const QJsonObject &b)
{
    // The kind is the first key. An empty object counts as null, and later keys are not read.
    const QString kindA = a.isEmpty() ? u"nullValue"_s : a.constBegin().key();
    const QString kindB = b.isEmpty() ? u"nullValue"_s : b.constBegin().key();
    const int rankA = kindRank(kindA), rankB = kindRank(kindB);
    if (rankA != rankB)
        return rankA <=> rankB;
    const QJsonValue va = a.value(kindA), vb = b.value(kindB);
    if (kindA == u"nullValue")
        return std::weak_ordering::equivalent;
    if (kindA == u"booleanValue")
        return int(va.toBool()) <=> int(vb.toBool());
    // Matched by rank, not by name, so doubleValue lands here and the two kinds may differ.
    if (rankA == kindRank(u"integerValue"_s))
        return compareNumbers(kindA, va, kindB, vb);
    if (kindA == u"timestampValue")
        return compareTimestamps(va, vb);
    if (kindA == u"stringValue")
        return compareBytes(va.toString().toUtf8(), vb.toString().toUtf8());
    if (kindA == u"bytesValue")
        return compareBytes(QByteArray::fromBase64(va.toString().toLatin1()),
                            QByteArray::fromBase64(vb.toString().toLatin1()));
    if (kindA == u"referenceValue")
        return compareReferences(va.toString(), vb.toString());
    if (kindA == u"geoPointValue")
        return compareGeoPoints(va.toObject(), vb.toObject());
    if (kindA == u"arrayValue")
        return compareArrays(va.toObject().value(u"values").toArray(),
                             vb.toObject().value(u"values").toArray());
    return compareMaps(va.toObject().value(u"fields").toObject(), vb.toObject().value(u"fields").toObject());
}

} // namespace velnor::localcloud::detail
