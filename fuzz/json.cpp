// JSON to values: the service's strict parser and value codec, and the client's value model.
//
// Beyond not crashing: what the service accepts it keeps in a form it accepts again unchanged, the
// client reads every value the service stores and writes it back as the same value, and a value
// the client reads survives its own write and read.
#include "fuzz_check.h"

#include "strict_json.h"
#include "value_codec.h"

#include <velnor/values/value.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

using velnor::localcloud::detail::StrictJson;
using velnor::localcloud::detail::ValueCodec;
using velnor::values::Value;

namespace {

void checkStoredValue(const QJsonObject &normal)
{
    QString error;
    const auto again = ValueCodec::normalizeValue(normal, &error);
    fuzzCheck(again && *again == normal, "a normalised value normalises to itself");
    fuzzCheck(ValueCodec::equalityKey(normal) == ValueCodec::equalityKey(*again), "equality key is stable");
    fuzzCheck(ValueCodec::storageSize(normal) >= 0, "storage size");
    const auto read = Value::fromJson(normal);
    fuzzCheck(read.has_value(), "the client reads a stored value");
    const auto written = ValueCodec::normalizeValue(read->toJson(), &error);
    fuzzCheck(written && *written == normal, "the client writes a stored value back unchanged");
}

void checkStoredFields(const QJsonObject &normal)
{
    QString error;
    const auto again = ValueCodec::normalizeFields(normal, &error);
    fuzzCheck(again && *again == normal, "normalised fields normalise to themselves");
    const auto read = Value::fieldsFromJson(normal);
    fuzzCheck(read.has_value(), "the client reads stored fields");
    const auto written = ValueCodec::normalizeFields(Value::fieldsToJson(*read), &error);
    fuzzCheck(written && *written == normal, "the client writes stored fields back unchanged");
}

void checkClientValue(const QJsonValue &json)
{
    const auto read = Value::fromJson(json);
    if (!read)
        return;
    (void)read->text();
    const auto again = Value::fromJson(read->toJson());
    fuzzCheck(again && *again == *read, "a value the client reads survives its write and read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto doc = StrictJson::parse(body, &error);
    fuzzCheck(doc.has_value() || !error.isEmpty(), "a refusal says why");
    if (!doc)
        return 0;
    const QJsonValue root = doc->isArray() ? QJsonValue(doc->array()) : QJsonValue(doc->object());
    if (const auto normal = ValueCodec::normalizeValue(root, &error))
        checkStoredValue(*normal);
    if (const auto fields = ValueCodec::normalizeFields(root.toObject().value(u"fields"), &error))
        checkStoredFields(*fields);
    checkClientValue(root);
    return 0;
}
