/*
 * Checks incoming document values in the service's REST encoding and rewrites them in one
 * canonical form, then derives an equality key and a storage size from canonical values. normalize
 * recurses through maps and arrays, tracking depth and whether the parent is an array, and stops
 * at the first bad value with a message in *error. appendKey serialises a value into a tagged,
 * length-prefixed byte string in which numerically equal integers and doubles, every NaN, and both
 * zeros coincide. storageSize sums per-kind sizes recursively. The key and size code expect
 * normalised input and fall back to defaults instead of failing.
 */
#include "value_codec.h"

#include "velnor/values/json_double.h"
#include "velnor/values/rfc3339.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

// Limit on a field name's UTF-8 length, applied to top-level field names and map keys alike.
constexpr qint64 maxFieldNameBytes = 1500;

QJsonObject single(const QString &kind, const QJsonValue &v)
{
    return QJsonObject{{kind, v}};
}

// values::doubleFromJson is tried first, and the value's text is parsed only when it gives
// nothing. So "2.5" gives 2.5, while a non-string, whose text is empty, gives nothing.
std::optional<double> asDouble(const QJsonValue &v)
{
    if (const auto d = values::doubleFromJson(v))
        return d;
    // The service also takes a number written as text.
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// A string must parse as a whole 64-bit integer, so "12" passes and "1.5" fails. A JSON number
// passes only when Qt holds it as a 64-bit integer, so 12 passes and 12.5 is refused.
std::optional<qint64> asInteger(const QJsonValue &v)
{
    if (v.isString()) {
        bool ok = false;
        const qint64 i = v.toString().toLongLong(&ok);
        if (ok)
            return i;
        return std::nullopt;
    }
    if (v.isDouble()) {
        const QVariant var = v.toVariant();
        if (var.typeId() == QMetaType::LongLong)
            return var.toLongLong();
    }
    return std::nullopt;
}

bool isReservedName(const QString &name)
{
    // Names of at least four characters that start and end with two underscores, such as "__id__"
    // or "____"; "__" alone is not reserved.
    return name.size() >= 4 && name.startsWith(u"__") && name.endsWith(u"__");
}

// A four-byte big-endian length prefix keeps adjacent parts apart, so the strings "ab" and "c" key
// differently from "a" and "bc".
void appendLength(QByteArray &out, qint64 n)
{
    char buf[4];
    qToBigEndian(quint32(n), buf);
    out.append(buf, 4);
}

void appendDoubleBits(QByteArray &out, double d)
{
    // Turns -0.0 into +0.0, whose bit patterns differ though they compare equal.
    if (d == 0)
        d = 0; // -0 equals 0
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    char buf[8];
    qToBigEndian(bits, buf);
    out.append(buf, 8);
}

void appendInt(QByteArray &out, qint64 i)
{
    char buf[8];
    qToBigEndian(i, buf);
    out += 'i';
    out.append(buf, 8);
}

// Writes one tag byte per kind, followed by a fixed-width or length-prefixed body; an empty object
// is keyed like null.
void appendKey(QByteArray &out, const QJsonObject &value)
{
    const auto it = value.constBegin();
    if (it == value.constEnd()) {
        out += 'z';
        return;
    }
    const QString kind = it.key();
    const QJsonValue v = it.value();
    if (kind == u"nullValue") {
        out += 'z';
    } else if (kind == u"booleanValue") {
        out += v.toBool() ? "b1" : "b0";
    } else if (kind == u"integerValue") {
        // Integers become tag i and eight big-endian bytes, the same form that whole doubles take
        // below.
        appendInt(out, asInteger(v).value_or(0));
    } else if (kind == u"doubleValue") {
        const double d = asDouble(v).value_or(0);
        // NaN gets a bare tag, so all NaNs share one key. A whole double within [-2^63, 2^63) is
        // keyed as an integer, so doubleValue 3.0 matches integerValue 3, and those bounds keep
        // the cast defined. Other doubles keep their bits under tag d.
        if (std::isnan(d))
            out += 'N';
        else if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            appendInt(out, qint64(d));
        else {
            out += 'd';
            appendDoubleBits(out, d);
        }
    } else if (kind == u"timestampValue") {
        // An unparsable timestamp falls back to a default Timestamp instead of failing. The
        // seconds and then the nanos follow the tag, big-endian.
        const values::Timestamp t = values::timestampFromRfc3339(v.toString()).value_or(values::Timestamp{});
        char buf[12];
        qToBigEndian(t.seconds, buf);
        qToBigEndian(t.nanos, buf + 8);
        out += 't';
        out.append(buf, 12);
    } else if (kind == u"geoPointValue") {
        const QJsonObject g = v.toObject();
        out += 'g';
        appendDoubleBits(out, g.value(u"latitude").toDouble());
        appendDoubleBits(out, g.value(u"longitude").toDouble());
    } else if (kind == u"arrayValue") {
        // Arrays key as their count followed by each element in order, so element order matters.
        const QJsonArray values = v.toObject().value(u"values").toArray();
        out += 'a';
        appendLength(out, values.size());
        for (const QJsonValue &e : values)
            appendKey(out, e.toObject());
    } else if (kind == u"mapValue") {
        // Each entry adds its UTF-8 name with its length and then its value's key; the count up
        // front separates maps of different sizes.
        const QJsonObject fields = v.toObject().value(u"fields").toObject();
        out += 'm';
        appendLength(out, fields.size());
        for (auto f = fields.constBegin(); f != fields.constEnd(); ++f) { // keys come sorted
            const QByteArray name = f.key().toUtf8();
            appendLength(out, name.size());
            out += name;
            appendKey(out, f.value().toObject());
        }
    } else {
        // Strings, bytes and references compare by their exact content.
        const QByteArray content =
            kind == u"bytesValue" ? QByteArray::fromBase64(v.toString().toLatin1()) : v.toString().toUtf8();
        // Tags s, y and r keep a string, bytes and a reference with the same content apart. Bytes
        // are keyed by decoded content, so two base64 spellings of the same bytes match.
        out += kind == u"stringValue" ? 's' : kind == u"bytesValue" ? 'y' : 'r';
        appendLength(out, content.size());
        out += content;
    }
}

} // namespace

// An absent or null fields value means an empty document. Each name must be non-empty, at most
// 1500 UTF-8 bytes and not reserved, and each value is normalised at depth 0. The first bad name
// or value ends the loop.
std::optional<QJsonObject> ValueCodec::normalizeFields(const QJsonValue &fields, QString *error)
{
    if (fields.isUndefined() || fields.isNull())
        return QJsonObject{};
    if (!fields.isObject()) {
        *error = u"Invalid value for \"fields\": expected an object."_s;
        return std::nullopt;
    }
    const QJsonObject in = fields.toObject();
    QJsonObject out;
    for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
        const QString &name = it.key();
        if (name.isEmpty() || name.toUtf8().size() > maxFieldNameBytes || isReservedName(name)) {
            *error = u"Invalid field name \"%1\"."_s.arg(name);
            return std::nullopt;
        }
        auto value = normalize(it.value(), error, 0, false);
        if (!value)
            return std::nullopt;
        out.insert(name, *value);
    }
    return out;
}

std::optional<QJsonObject> ValueCodec::normalizeValue(const QJsonValue &value, QString *error)
{
    return normalize(value, error, 0, false);
}

// The value must be an object with exactly one key naming its kind. Scalars are checked and
// rewritten, and maps and arrays recurse with nesting one higher. Each successful return has the
// kind as its only key.
std::optional<QJsonObject> ValueCodec::normalize(const QJsonValue &value, QString *error, int nesting,
                                                 bool insideArray)
{
    const QJsonObject in = value.toObject();
    if (!value.isObject() || in.size() != 1) {
        *error = u"Invalid value: exactly one value kind expected."_s;
        return std::nullopt;
    }
    const QString kind = in.constBegin().key();
    const QJsonValue v = in.constBegin().value();
    const auto fail = [&](const QString &why) -> std::optional<QJsonObject> {
        *error = u"Invalid value for %1: %2"_s.arg(kind, why);
        return std::nullopt;
    };
    if (kind == u"nullValue") {
        // Both JSON null and the name NULL_VALUE are accepted and stored as null.
        if (!v.isNull() && v.toString() != u"NULL_VALUE")
            return fail(u"expected null."_s);
        return single(kind, QJsonValue::Null);
    }
    if (kind == u"booleanValue") {
        if (!v.isBool())
            return fail(u"expected a boolean."_s);
        return single(kind, v);
    }
    if (kind == u"integerValue") {
        const auto i = asInteger(v);
        if (!i)
            return fail(u"expected a 64-bit integer."_s);
        // Stored as a decimal string, so the number 12 and the text "12" normalise alike.
        return single(kind, QString::number(*i));
    }
    if (kind == u"doubleValue") {
        const auto d = asDouble(v);
        if (!d)
            return fail(u"expected a number."_s);
        return single(kind, values::doubleToJson(*d));
    }
    if (kind == u"timestampValue") {
        const auto t = v.isString() ? values::timestampFromRfc3339(v.toString()) : std::nullopt;
        if (!t)
            return fail(u"expected an RFC 3339 time between years 1 and 9999."_s);
        // Stored in the text form values::timestampToRfc3339 produces, not as given.
        return single(kind, QString::fromLatin1(values::timestampToRfc3339(*t)));
    }
    if (kind == u"stringValue") {
        if (!v.isString())
            return fail(u"expected a string."_s);
        return single(kind, v);
    }
    if (kind == u"bytesValue") {
        QByteArray text = v.toString().toLatin1();
        // URL-safe characters are mapped to the standard alphabet before a strict decode, and the
        // result is re-encoded as padded standard base64, so either alphabet is accepted and one
        // form is stored.
        text.replace('-', '+').replace('_', '/');
        const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        // isString is tested after decoding because a non-string reads as empty text, which
        // decodes without error.
        if (!v.isString() || !decoded)
            return fail(u"expected base64 data."_s);
        return single(kind, QString::fromLatin1(decoded.decoded.toBase64()));
    }
    if (kind == u"referenceValue") {
        // Project and database segments come first, then collection and document segments in
        // pairs, so a name ending in a collection is refused.
        static const QRegularExpression form(
            u"^projects/[^/]+/databases/[^/]+/documents/[^/]+/[^/]+(/[^/]+/[^/]+)*$"_s);
        if (!v.isString() || !form.match(v.toString()).hasMatch())
            return fail(u"expected a document name."_s);
        return single(kind, v);
    }
    if (kind == u"geoPointValue") {
        const QJsonObject g = v.toObject();
        const QJsonValue lat = g.value(u"latitude"), lng = g.value(u"longitude");
        // A missing latitude or longitude reads as 0 and passes; a present one must be a number
        // within range.
        if (!v.isObject() || (!lat.isUndefined() && !lat.isDouble()) ||
            (!lng.isUndefined() && !lng.isDouble()) || std::abs(lat.toDouble()) > 90 ||
            std::abs(lng.toDouble()) > 180)
            return fail(u"expected a latitude in [-90, 90] and a longitude in [-180, 180]."_s);
        return single(kind, QJsonObject{{u"latitude"_s, lat.toDouble()}, {u"longitude"_s, lng.toDouble()}});
    }
    // A map or array is allowed only while fewer than 20 maps and arrays enclose it; scalars may
    // sit at any depth.
    if ((kind == u"arrayValue" || kind == u"mapValue") && nesting >= maxNesting)
        return fail(u"maps and arrays are nested more than 20 levels deep."_s);
    if (kind == u"arrayValue") {
        // Elements are normalised with insideArray set and a map clears it, so an array inside a
        // map inside an array is allowed.
        if (insideArray)
            return fail(u"an array cannot directly contain another array."_s);
        const QJsonValue values = v.toObject().value(u"values");
        if (!v.isObject() || (!values.isUndefined() && !values.isArray()))
            return fail(u"expected {\"values\": [...]}."_s);
        QJsonArray out;
        for (const QJsonValue &e : values.toArray()) {
            auto n = normalize(e, error, nesting + 1, true);
            if (!n)
                return std::nullopt;
            out.append(*n);
        }
        // An empty array is stored without its values key, so {} and {"values": []} normalise
        // alike.
        return single(kind, out.isEmpty() ? QJsonObject{} : QJsonObject{{u"values"_s, out}});
    }
    if (kind == u"mapValue") {
        const QJsonObject m = v.toObject();
        const QJsonValue fields = m.value(u"fields");
        if (!v.isObject() || (!fields.isUndefined() && !fields.isObject()))
            return fail(u"expected {\"fields\": {...}}."_s);
        QJsonObject out;
        const QJsonObject in = fields.toObject();
        for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
            // Map keys are checked only for length here, unlike top-level field names.
            if (it.key().toUtf8().size() > maxFieldNameBytes)
                return fail(u"field name too long."_s);
            auto n = normalize(it.value(), error, nesting + 1, false);
            if (!n)
                return std::nullopt;
            out.insert(it.key(), *n);
        }
        return single(kind, out.isEmpty() ? QJsonObject{} : QJsonObject{{u"fields"_s, out}});
    }
    *error = u"Invalid value: unknown kind \"%1\"."_s.arg(kind);
    return std::nullopt;
}

// Two normalised values share a key exactly when appendKey encodes them alike.
QByteArray ValueCodec::equalityKey(const QJsonObject &value)
{
    QByteArray out;
    appendKey(out, value);
    return out;
}

// Null and booleans count 1, numbers and timestamps 8, geo points 16, strings and references their
// UTF-8 length plus 1, and bytes their decoded length. Arrays sum their elements, and maps add
// each key's string size to its value's. A map holding "a" set to the string "hi" counts (1+1) +
// (2+1) = 5, an empty value counts 1, and an unknown kind counts 0.
qint64 ValueCodec::storageSize(const QJsonObject &value)
{
    const auto it = value.constBegin();
    if (it == value.constEnd())
        return 1;
    const QString kind = it.key();
    const QJsonValue v = it.value();
    if (kind == u"nullValue" || kind == u"booleanValue")
        return 1;
    if (kind == u"integerValue" || kind == u"doubleValue" || kind == u"timestampValue")
        return 8;
    if (kind == u"geoPointValue")
        return 16;
    if (kind == u"stringValue" || kind == u"referenceValue")
        return stringSize(v.toString());
    if (kind == u"bytesValue")
        return QByteArray::fromBase64(v.toString().toLatin1()).size();
    qint64 total = 0;
    if (kind == u"arrayValue") {
        for (const QJsonValue &e : v.toObject().value(u"values").toArray())
            total += storageSize(e.toObject());
    } else if (kind == u"mapValue") {
        const QJsonObject fields = v.toObject().value(u"fields").toObject();
        for (auto f = fields.constBegin(); f != fields.constEnd(); ++f)
            total += stringSize(f.key()) + storageSize(f.value().toObject());
    }
    return total;
}

} // namespace velnor::localcloud::detail
