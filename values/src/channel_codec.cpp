/*
 * Converts Value trees to and from CBOR, using CBOR tags for timestamps, references and geo
 * points. encode switches on the value's kind and decode switches on the CBOR type, and both
 * recurse into arrays, with maps going through encodeFields and decodeFields. Tagged items skip
 * decode's switch and are told apart by their tag afterwards. Reference names are sent relative to
 * m_documentsRoot: encode strips the root and a slash, and decode puts them back. A single
 * undecodable element anywhere makes decode return nullopt for the whole tree.
 */
#include "velnor/values/channel_codec.h"

#include "velnor/engine/timestamp.h"

#include <QCborArray>
#include <QCborMap>

using namespace Qt::StringLiterals;

namespace velnor::values {

namespace {

// Only a point on the globe: anything else (text, NaN, out of range) would silently become another
// point, or one not equal to itself.
std::optional<Value> decodeGeoPoint(const QCborValue &content)
{
    const QCborArray g = content.toArray();
    if (!content.isArray() || g.size() != 2)
        return std::nullopt;
    const auto isNumber = [](const QCborValue &v) { return v.isDouble() || v.isInteger(); };
    const double latitude = g.at(0).toDouble(), longitude = g.at(1).toDouble();
    // The range tests are written as negated conjunctions so that NaN, for which every comparison
    // is false, is rejected along with out-of-range numbers.
    if (!isNumber(g.at(0)) || !isNumber(g.at(1)) || !(latitude >= -90 && latitude <= 90) ||
        !(longitude >= -180 && longitude <= 180))
        return std::nullopt;
    return Value(GeoPoint{latitude, longitude});
}

} // namespace

ChannelCodec::ChannelCodec(QString documentsRoot) : m_documentsRoot(std::move(documentsRoot))
{}

QCborValue ChannelCodec::encode(const Value &value) const
{
    using Kind = Value::Kind;
    switch (value.kind()) {
    case Kind::Null:
        return QCborValue(nullptr);
    case Kind::Boolean:
        return QCborValue(value.toBool());
    case Kind::Integer:
        return QCborValue(value.toInteger());
    case Kind::Double:
        return QCborValue(value.toDouble());
    case Kind::Timestamp: {
        const Timestamp t = value.toTimestamp();
        return engine::encodeTimestamp({t.seconds, t.nanos});
    }
    case Kind::String:
        return QCborValue(value.toString());
    case Kind::Bytes:
        return QCborValue(value.toBytes());
    case Kind::Reference: {
        QString name = value.toReference().name;
        // With root "r" and name "r/users/a", the prefix "r/" is stripped and "users/a" is sent.
        // With an empty root nothing is stripped, so a leading "/" is kept.
        const QString prefix = m_documentsRoot + u'/';
        if (!m_documentsRoot.isEmpty() && name.startsWith(prefix))
            name = name.mid(prefix.size());
        return QCborValue(QCborTag(kReferenceTag), name);
    }
    case Kind::GeoPoint: {
        const GeoPoint g = value.toGeoPoint();
        return QCborValue(QCborTag(kGeoPointTag), QCborArray{g.latitude, g.longitude});
    }
    case Kind::Array: {
        QCborArray items;
        for (const Value &item : value.toArray())
            items.append(encode(item));
        return items;
    }
    case Kind::Map:
        return encodeFields(value.toMap());
    }
    // Only reached for a kind outside the enumerators, and yields a default CBOR value.
    return {};
}

std::optional<Value> ChannelCodec::decode(const QCborValue &value) const
{
    switch (value.type()) {
    case QCborValue::Null:
        return Value();
    case QCborValue::True:
    case QCborValue::False:
        return Value(value.toBool());
    case QCborValue::Integer:
        return Value(value.toInteger());
    case QCborValue::Double:
        return Value(value.toDouble());
    case QCborValue::String:
        return Value(value.toString());
    case QCborValue::ByteArray:
        return Value(value.toByteArray());
    case QCborValue::Array: {
        Value::Array items;
        for (const QCborValue &item : value.toArray()) {
            auto decoded = decode(item);
            // One bad element rejects the whole array, not just that element.
            if (!decoded)
                return std::nullopt;
            items.append(*decoded);
        }
        return Value(items);
    }
    case QCborValue::Map: {
        auto fields = decodeFields(value);
        return fields ? std::optional<Value>(Value(*fields)) : std::nullopt;
    }
    // Every tagged item leaves the switch and is matched by tag below. Untagged types not listed,
    // such as undefined or simple values, are rejected.
    case QCborValue::Tag:
        break;
    default:
        return std::nullopt;
    }
    // The timestamp tag is decoded by the engine, whose nanoseconds field maps onto
    // Timestamp::nanos.
    if (value.tag() == QCborTag(engine::kTimestampTag)) {
        const auto t = engine::decodeTimestamp(value);
        return t ? std::optional<Value>(Value(Timestamp{t->seconds, t->nanoseconds})) : std::nullopt;
    }
    const QCborValue content = value.taggedValue();
    // A reference tag holding anything other than a string matches no later test and ends in
    // nullopt. "users/a" with root "r" becomes "r/users/a".
    if (value.tag() == QCborTag(kReferenceTag) && content.isString()) {
        const QString path = content.toString();
        return Value(Reference{m_documentsRoot.isEmpty() ? path : m_documentsRoot + u'/' + path});
    }
    if (value.tag() == QCborTag(kGeoPointTag))
        return decodeGeoPoint(content);
    return std::nullopt;
}

QCborValue ChannelCodec::encodeFields(const Value::Map &fields) const
{
    QCborMap map;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        map.insert(it.key(), encode(it.value()));
    return map;
}

std::optional<Value::Map> ChannelCodec::decodeFields(const QCborValue &fields) const
{
    if (!fields.isMap())
        return std::nullopt;
    Value::Map map;
    const QCborMap cbor = fields.toMap();
    for (auto it = cbor.begin(); it != cbor.end(); ++it) {
        auto decoded = decode(it.value());
        // A non-string key rejects the whole map, just as a value that fails to decode does.
        if (!it.key().isString() || !decoded)
            return std::nullopt;
        map.insert(it.key().toString(), *decoded);
    }
    return map;
}

} // namespace velnor::values
