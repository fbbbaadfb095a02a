/*
 * Converts Values to and from a JSON form in which each value is an object with exactly one key
 * naming its kind. Integers travel as decimal strings, and doubles that JSON numbers cannot
 * express travel as named strings. Timestamps use the RFC 3339 helpers, and bytes use base64.
 * Arrays and maps recurse through fromJson and toJson, with map fields handled by fieldsToJson and
 * fieldsFromJson. A single bad element anywhere makes the whole decode return nullopt.
 */
#include "velnor/values/value.h"

#include "velnor/values/json_double.h"
#include "velnor/values/rfc3339.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velnor::values {

QJsonValue doubleToJson(double d)
{
    // JSON numbers cannot hold NaN or infinities, so these are written as strings.
    if (std::isnan(d))
        return u"NaN"_s;
    if (std::isinf(d))
        return d > 0 ? u"Infinity"_s : u"-Infinity"_s;
    return d;
}

std::optional<double> doubleFromJson(const QJsonValue &v)
{
    // Anything that is neither a number nor one of the three names below is rejected.
    if (v.isDouble())
        return v.toDouble();
    const QString s = v.toString();
    if (s == u"NaN"_s)
        return std::nan("");
    if (s == u"Infinity"_s)
        return HUGE_VAL;
    if (s == u"-Infinity"_s)
        return -HUGE_VAL;
    return std::nullopt;
}

QJsonObject Value::toJson() const
{
    switch (kind()) {
    case Kind::Null:
        return {{u"nullValue"_s, QJsonValue::Null}};
    case Kind::Boolean:
        return {{u"booleanValue"_s, toBool()}};
    case Kind::Integer:
        return {{u"integerValue"_s, QString::number(toInteger())}};
    case Kind::Double:
        return {{u"doubleValue"_s, doubleToJson(toDouble())}};
    case Kind::Timestamp:
        return {{u"timestampValue"_s, QString::fromLatin1(timestampToRfc3339(toTimestamp()))}};
    case Kind::String:
        return {{u"stringValue"_s, toString()}};
    case Kind::Bytes:
        return {{u"bytesValue"_s, QString::fromLatin1(toBytes().toBase64())}};
    case Kind::Reference:
        return {{u"referenceValue"_s, toReference().name}};
    case Kind::GeoPoint: {
        const GeoPoint g = toGeoPoint();
        return {{u"geoPointValue"_s, QJsonObject{{u"latitude"_s, doubleToJson(g.latitude)},
                                                 {u"longitude"_s, doubleToJson(g.longitude)}}}};
    }
    case Kind::Array: {
        QJsonArray values;
        for (const Value &v : toArray())
            values.append(v.toJson());
        return {{u"arrayValue"_s, QJsonObject{{u"values"_s, values}}}};
    }
    case Kind::Map:
        return {{u"mapValue"_s, QJsonObject{{u"fields"_s, fieldsToJson(toMap())}}}};
    }
    return {};
}

std::optional<Value> Value::fromJson(const QJsonValue &json)
{
    const QJsonObject o = json.toObject();
    // Exactly one key is required. A non-object converts to an empty object and fails here.
    if (o.size() != 1)
        return std::nullopt;
    const QString key = o.begin().key();
    const QJsonValue v = o.begin().value();
    // The content of nullValue is not inspected.
    if (key == u"nullValue"_s)
        return Value();
    if (key == u"booleanValue"_s && v.isBool())
        return Value(v.toBool());
    if (key == u"integerValue"_s) {
        // Integers travel as text so that all 64 bits survive.
        if (v.isString()) {
            bool ok = false;
            const qint64 i = v.toString().toLongLong(&ok);
            return ok ? std::optional<Value>(Value(i)) : std::nullopt;
        }
        // A plain JSON number is also accepted as an integer.
        if (v.isDouble())
            return Value(v.toInteger());
        return std::nullopt;
    }
    if (key == u"doubleValue"_s) {
        const auto d = doubleFromJson(v);
        return d ? std::optional<Value>(Value(*d)) : std::nullopt;
    }
    if (key == u"timestampValue"_s) {
        // The timestamp text must match the RFC 3339 form completely, or the value is rejected.
        const auto t = timestampFromRfc3339(v.toString());
        return t ? std::optional<Value>(Value(*t)) : std::nullopt;
    }
    if (key == u"stringValue"_s && v.isString())
        return Value(v.toString());
    if (key == u"bytesValue"_s && v.isString()) {
        // Strict decoding rejects malformed base64 instead of skipping bad characters.
        auto decoded =
            QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? std::optional<Value>(Value(*decoded)) : std::nullopt;
    }
    if (key == u"referenceValue"_s && v.isString())
        return Value(Reference{v.toString()});
    if (key == u"geoPointValue"_s && v.isObject()) {
        // Zero coordinates may be left out of the encoding.
        const QJsonObject g = v.toObject();
        // A missing coordinate counts as 0.0, but one that is present and not a valid double
        // rejects the point. No latitude or longitude range is checked here.
        const auto lat = g.contains(u"latitude"_s) ? doubleFromJson(g[u"latitude"_s]) : 0.0;
        const auto lng = g.contains(u"longitude"_s) ? doubleFromJson(g[u"longitude"_s]) : 0.0;
        if (!lat || !lng)
            return std::nullopt;
        return Value(GeoPoint{*lat, *lng});
    }
    if (key == u"arrayValue"_s && v.isObject()) {
        Array values;
        // A missing "values" key reads as an empty array and decodes to an empty array value.
        for (const QJsonValue &item : v.toObject().value(u"values"_s).toArray()) {
            auto value = fromJson(item);
            if (!value)
                return std::nullopt;
            values.append(*value);
        }
        return Value(values);
    }
    if (key == u"mapValue"_s && v.isObject()) {
        // A missing "fields" key reads as an empty object and decodes to an empty map.
        auto fields = fieldsFromJson(v.toObject().value(u"fields"_s).toObject());
        return fields ? std::optional<Value>(Value(*fields)) : std::nullopt;
    }
    return std::nullopt;
}

QJsonObject Value::fieldsToJson(const Map &fields)
{
    QJsonObject json;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        json.insert(it.key(), it.value().toJson());
    return json;
}

std::optional<Value::Map> Value::fieldsFromJson(const QJsonObject &fields)
{
    Map map;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        auto value = fromJson(it.value());
        // One undecodable field discards the whole map.
        if (!value)
            return std::nullopt;
        map.insert(it.key(), *value);
    }
    return map;
}

} // namespace velnor::values
