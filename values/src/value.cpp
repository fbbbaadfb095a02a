/*
 * Value holds one value of its kind in the variant m_data, with arrays and maps kept behind shared
 * pointers to const contents. Copying a Value therefore shares those containers instead of
 * duplicating them. text renders a readable form, recursing into containers. Equality requires the
 * same kind and then compares by content, with NaN doubles counted as equal.
 */
#include "velnor/values/value.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velnor::values {

// The container argument is copied once into shared, immutable storage.
Value::Value(const Array &values) : m_data(std::make_shared<const Array>(values))
{}
Value::Value(const Map &fields) : m_data(std::make_shared<const Map>(fields))
{}

double Value::toDouble() const
{
    // An Integer value also converts, so code reading numbers can call this for either numeric
    // kind.
    return kind() == Kind::Integer ? double(get<qint64>()) : get<double>();
}

Value::Array Value::toArray() const
{
    const auto *v = std::get_if<std::shared_ptr<const Array>>(&m_data);
    // Returns a copy of the stored array, or an empty array for any other kind.
    return v ? **v : Array{};
}

Value::Map Value::toMap() const
{
    const auto *v = std::get_if<std::shared_ptr<const Map>>(&m_data);
    return v ? **v : Map{};
}

QString Value::text() const
{
    switch (kind()) {
    case Kind::Null:
        return u"null"_s;
    case Kind::Boolean:
        return toBool() ? u"true"_s : u"false"_s;
    case Kind::Integer:
        return QString::number(toInteger());
    case Kind::Double:
        return QString::number(toDouble());
    case Kind::Timestamp:
        return u"Timestamp(seconds=%1, nanoseconds=%2)"_s.arg(toTimestamp().seconds).arg(toTimestamp().nanos);
    case Kind::String:
        return toString();
    case Kind::Bytes:
        return QString::fromLatin1(toBytes().toBase64());
    case Kind::Reference:
        return toReference().name;
    case Kind::GeoPoint:
        return u"GeoPoint(%1, %2)"_s.arg(toGeoPoint().latitude).arg(toGeoPoint().longitude);
    case Kind::Array: {
        QStringList items;
        for (const Value &v : toArray())
            items.append(v.text());
        return u'[' + items.join(u", "_s) + u']';
    }
    case Kind::Map: {
        QStringList items;
        const Map map = toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            items.append(it.key() + u": "_s + it.value().text());
        return u'{' + items.join(u", "_s) + u'}';
    }
    }
    return {};
}

bool operator==(const Value &a, const Value &b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Value::Kind::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // Treating two NaNs as equal lets a NaN value equal itself. 0.0 and -0.0 still compare
        // equal.
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) && std::isnan(y);
        return x == y;
    }
    case Value::Kind::Array:
        // Containers are compared element by element, not by pointer identity.
        return a.toArray() == b.toArray();
    case Value::Kind::Map:
        return a.toMap() == b.toMap();
    default:
        // For every other kind the variants are compared directly.
        return a.m_data == b.m_data;
    }
}

} // namespace velnor::values
