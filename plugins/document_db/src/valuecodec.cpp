/*
 * Converts between cloud::Value and the CBOR used on the UI channels, in both directions and
 * recursively for arrays and maps. Scalars map to plain CBOR types and timestamps use the engine's
 * encoding. References and geo points are CBOR tags that hold a relative path or a two-number
 * array. References lose the documents root on the way out and get it back on the way in. Decoding
 * returns nullopt for anything it cannot represent, and one bad item anywhere fails the whole
 * value.
 */
#include "valuecodec.h"

#include "velnor/engine/codec.h"

#include <QCborArray>
#include <QCborMap>

using namespace Qt::StringLiterals;

namespace velnor::plugins::detail {

QCborValue toCbor(const cloud::Value &value, const QString &documentsRoot)
{
    using Kind = cloud::Value::Kind;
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
        const cloud::Timestamp t = value.toTimestamp();
        return engine::encodeTimestamp(engine::Timestamp{t.seconds, t.nanos});
    }
    case Kind::String:
        return QCborValue(value.toString());
    case Kind::Bytes:
        return QCborValue(value.toBytes());
    case Kind::Reference: {
        // Only a name under the root is shortened: with root R, "R/users/u1" becomes "users/u1",
        // while a name outside the root is sent whole.
        QString name = value.toReference().name;
        const QString prefix = documentsRoot + u'/';
        if (name.startsWith(prefix))
            name = name.mid(prefix.size());
        return QCborValue(QCborTag(kReferenceTag), name);
    }
    case Kind::GeoPoint: {
        const cloud::GeoPoint g = value.toGeoPoint();
        return QCborValue(QCborTag(kGeoPointTag), QCborArray{g.latitude, g.longitude});
    }
    case Kind::Array: {
        QCborArray items;
        for (const cloud::Value &item : value.toArray())
            items.append(toCbor(item, documentsRoot));
        return items;
    }
    case Kind::Map:
        return fieldsToCbor(value.toMap(), documentsRoot);
    }
    // Reached only for a kind outside the enum, and gives an undefined CBOR value.
    return {};
}

std::optional<cloud::Value> fromCbor(const QCborValue &value, const QString &documentsRoot)
{
    switch (value.type()) {
    case QCborValue::Null:
        return cloud::Value();
    case QCborValue::True:
    case QCborValue::False:
        return cloud::Value(value.toBool());
    case QCborValue::Integer:
        return cloud::Value(value.toInteger());
    case QCborValue::Double:
        return cloud::Value(value.toDouble());
    case QCborValue::String:
        return cloud::Value(value.toString());
    case QCborValue::ByteArray:
        return cloud::Value(value.toByteArray());
    case QCborValue::Array: {
        cloud::Value::Array items;
        for (const QCborValue &item : value.toArray()) {
            auto decoded = fromCbor(item, documentsRoot);
            if (!decoded)
                return std::nullopt;
            items.append(*decoded);
        }
        return cloud::Value(items);
    }
    case QCborValue::Map: {
        auto fields = fieldsFromCbor(value, documentsRoot);
        return fields ? std::optional<cloud::Value>(cloud::Value(*fields)) : std::nullopt;
    }
    case QCborValue::Tag:
        // Tagged values leave the switch and are examined below; other CBOR types, such as
        // undefined or simple values, are refused.
        break;
    default:
        return std::nullopt;
    }
    // Timestamps are tried first; any other tag gets nothing from decodeTimestamp and falls
    // through to the reference and geo point checks.
    if (const auto t = engine::decodeTimestamp(value))
        return cloud::Value(cloud::Timestamp{t->seconds, t->nanoseconds});
    const QCborValue content = value.taggedValue();
    if (value.tag() == QCborTag(kReferenceTag) && content.isString())
        return cloud::Value(cloud::Reference{documentsRoot + u'/' + content.toString()});
    // The array must hold exactly two items, read as latitude and then longitude, in the order
    // toCbor writes them.
    if (value.tag() == QCborTag(kGeoPointTag) && content.isArray() && content.toArray().size() == 2) {
        const QCborArray g = content.toArray();
        return cloud::Value(cloud::GeoPoint{g.at(0).toDouble(), g.at(1).toDouble()});
    }
    return std::nullopt;
}

QCborValue fieldsToCbor(const cloud::Value::Map &fields, const QString &documentsRoot)
{
    QCborMap map;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        map.insert(it.key(), toCbor(it.value(), documentsRoot));
    return map;
}

std::optional<cloud::Value::Map> fieldsFromCbor(const QCborValue &fields, const QString &documentsRoot)
{
    // A value that is not a map gives nullopt, not an empty map.
    if (!fields.isMap())
        return std::nullopt;
    cloud::Value::Map map;
    const QCborMap cbor = fields.toMap();
    for (auto it = cbor.begin(); it != cbor.end(); ++it) {
        auto decoded = fromCbor(it.value(), documentsRoot);
        // A key that is not a string, such as an integer, rejects the whole map, as does any value
        // that fails to decode.
        if (!it.key().isString() || !decoded)
            return std::nullopt;
        map.insert(it.key().toString(), *decoded);
    }
    return map;
}

} // namespace velnor::plugins::detail
