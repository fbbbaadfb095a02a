#include "channel_call.h"

#include "velnor/toolkit/cloud_exception.h"

#include "velnor/engine/codec.h"

#include <QCborArray>
#include <QCborMap>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace velnor::toolkit::detail {

QCborValue toCbor(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Null:
        return QCborValue(nullptr);
    case Value::Kind::Boolean:
        return QCborValue(value.toBool());
    case Value::Kind::Integer:
        return QCborValue(value.toInteger());
    case Value::Kind::Double:
        return QCborValue(value.toDouble());
    case Value::Kind::Timestamp:
        return engine::encodeTimestamp(
            engine::Timestamp{value.toTimestamp().seconds, value.toTimestamp().nanos});
    case Value::Kind::String:
        return QCborValue(value.toString());
    case Value::Kind::Bytes:
        return QCborValue(value.toBytes());
    case Value::Kind::Reference:
        return QCborValue(QCborTag(kReferenceTag), value.toReference().path);
    case Value::Kind::GeoPoint:
        return QCborValue(QCborTag(kGeoPointTag),
                          QCborArray{value.toGeoPoint().latitude, value.toGeoPoint().longitude});
    case Value::Kind::Array: {
        QCborArray items;
        for (const Value &item : value.toArray())
            items.append(toCbor(item));
        return items;
    }
    case Value::Kind::Map:
        return fieldsToCbor(value.toMap());
    }
    return {};
}

Value fromCbor(const QCborValue &value)
{
    switch (value.type()) {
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
        for (const QCborValue &item : value.toArray())
            items.append(fromCbor(item));
        return Value(items);
    }
    case QCborValue::Map:
        return Value(fieldsFromCbor(value));
    case QCborValue::Tag: {
        if (const auto t = engine::decodeTimestamp(value))
            return Value(Timestamp{t->seconds, t->nanoseconds});
        const QCborValue content = value.taggedValue();
        if (value.tag() == QCborTag(kReferenceTag))
            return Value(DocumentPath{content.toString()});
        if (value.tag() == QCborTag(kGeoPointTag))
            return Value(GeoPoint{content.toArray().at(0).toDouble(), content.toArray().at(1).toDouble()});
        return Value();
    }
    default:
        return Value();
    }
}

QCborValue fieldsToCbor(const FieldMap &fields)
{
    QCborMap map;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        map.insert(it.key(), toCbor(it.value()));
    return map;
}

FieldMap fieldsFromCbor(const QCborValue &fields)
{
    FieldMap map;
    const QCborMap cbor = fields.toMap();
    for (auto it = cbor.begin(); it != cbor.end(); ++it)
        map.insert(it.key().toString(), fromCbor(it.value()));
    return map;
}

QCoro::Task<QCborValue> callPlugin(const engine::MethodChannel &channel, QString method, QCborValue arguments)
{
    std::optional<engine::MethodError> failure;
    QCborValue value;
    try {
        value = co_await channel.call(method, arguments);
    } catch (const engine::ChannelError &error) {
        failure = error.error();
    }
    if (!failure)
        co_return value;
    QString service = failure->details.toMap().value(u"service"_s).toString();
    if (service.isEmpty())
        service = u"channel"_s;
    const CloudException exception(service, failure->code, failure->message);
    std::fprintf(stderr, "%s.%s failed: %s\n", qUtf8Printable(channel.name()), qUtf8Printable(method),
                 exception.what());
    throw exception;
}

} // namespace velnor::toolkit::detail
