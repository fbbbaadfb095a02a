/*
 * Checks Value's JSON form, the service's tagged objects such as {"integerValue":"…"}. Every kind
 * must survive a trip through compact JSON text. Encoding must match the service byte for byte.
 * Decoding also accepts the looser forms the service sends: timestamps with offsets or lower-case
 * letters, integers as numbers, and geo points, arrays and maps with omitted members. Malformed
 * input, including nested bad items, yields no value, and equality never equates different kinds.
 */
#include "velnor/values/value.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using velnor::values::GeoPoint;
using velnor::values::Reference;
using velnor::values::Timestamp;
using velnor::values::Value;

Q_DECLARE_METATYPE(Value)

namespace {

// Serialises without whitespace so that encodings can be compared byte for byte with the expected
// strings.
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject parse(const QByteArray &text)
{
    // Text that is not a JSON object comes back as an empty object, which fromJson must then
    // reject.
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestValue final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripsEveryKind_data()
    {
        QTest::addColumn<Value>("value");
        QTest::newRow("null") << Value();
        QTest::newRow("true") << Value(true);
        QTest::newRow("false") << Value(false);
        QTest::newRow("int64 max") << Value(std::numeric_limits<qint64>::max());
        QTest::newRow("int64 min") << Value(std::numeric_limits<qint64>::min());
        QTest::newRow("double") << Value(0.1 + 0.2);
        // This is the smallest positive double. Its text form must carry enough digits to read
        // back exactly.
        QTest::newRow("double tiny") << Value(4.9406564584124654e-324);
        QTest::newRow("NaN") << Value(std::nan(""));
        QTest::newRow("infinity") << Value(std::numeric_limits<double>::infinity());
        QTest::newRow("-infinity") << Value(-std::numeric_limits<double>::infinity());
        QTest::newRow("timestamp nanos") << Value(Timestamp{1720512300, 123456789});
        // The nanoseconds end in three zeros, so a shortened fraction must still read back to the
        // same count.
        QTest::newRow("timestamp micros") << Value(Timestamp{1720512300, 123456000});
        QTest::newRow("timestamp before epoch") << Value(Timestamp{-86400 * 365, 5});
        QTest::newRow("string unicode") << Value(u"Login Successful! 🎉 \"q\" \\ é"_s);
        QTest::newRow("empty string") << Value(QString());
        QTest::newRow("bytes binary") << Value(QByteArray("\x00\xff\x10 abc", 8));
        QTest::newRow("reference") << Value(
            Reference{u"projects/p/databases/(default)/documents/Carousel Ads/x"_s});
        QTest::newRow("geo point") << Value(GeoPoint{-33.8688, 151.2093});
        QTest::newRow("geo point at origin") << Value(GeoPoint{0, 0});
        QTest::newRow("empty array") << Value(Value::Array{});
        QTest::newRow("empty map") << Value(Value::Map{});
        QTest::newRow("nested") << Value(
            Value::Map{{u"list"_s, Value::Array{Value(1), Value(u"two"_s), Value(),
                                                Value(Value::Map{{u"d"_s, Value(2.5)}})}},
                       {u"college/University"_s, Value(u"X"_s)},
                       {u"when"_s, Value(Timestamp{0, 1})}});
    }

    void roundTripsEveryKind()
    {
        QFETCH(Value, value);
        // Through text, as it travels.
        const auto decoded = Value::fromJson(parse(compact(value.toJson())));
        QVERIFY(decoded.has_value());
        // Kinds are compared first so that a failure names the wrong kind before the deeper
        // equality is checked.
        QCOMPARE(decoded->kind(), value.kind());
        QVERIFY(*decoded == value);
    }

    void encodesAsTheServiceDoes_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("integer as text")
            << Value(qint64(9007199254740993)) << QByteArray(R"({"integerValue":"9007199254740993"})");
        QTest::newRow("NaN as text") << Value(std::nan("")) << QByteArray(R"({"doubleValue":"NaN"})");
        QTest::newRow("timestamp whole second")
            << Value(Timestamp{1720512300, 0}) << QByteArray(R"({"timestampValue":"2024-07-09T08:05:00Z"})");
        // A zero fraction is omitted. Otherwise the digits shown grow with precision: 120000000
        // nanoseconds print as .120, and 1 prints all nine digits.
        QTest::newRow("timestamp millis") << Value(Timestamp{1720512300, 120000000})
                                          << QByteArray(R"({"timestampValue":"2024-07-09T08:05:00.120Z"})");
        QTest::newRow("timestamp nanos")
            << Value(Timestamp{1720512300, 1})
            << QByteArray(R"({"timestampValue":"2024-07-09T08:05:00.000000001Z"})");
        QTest::newRow("bytes base64") << Value(QByteArray("hi")) << QByteArray(R"({"bytesValue":"aGk="})");
        QTest::newRow("null") << Value() << QByteArray(R"({"nullValue":null})");
    }

    void encodesAsTheServiceDoes()
    {
        QFETCH(Value, value);
        QFETCH(QByteArray, json);
        QCOMPARE(compact(value.toJson()), json);
    }

    void decodesTheServiceForms_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Value>("expected");
        // The offset is subtracted to reach UTC: 10:05 at +02:00 and 03:05 at -05:00 both land on
        // 08:05Z. The single fraction digit 5 scales to 500000000 nanoseconds.
        QTest::newRow("offset timestamp") << QByteArray(R"({"timestampValue":"2024-07-09T10:05:00.5+02:00"})")
                                          << Value(Timestamp{1720512300, 500000000});
        QTest::newRow("negative offset") << QByteArray(R"({"timestampValue":"2024-07-09T03:05:00-05:00"})")
                                         << Value(Timestamp{1720512300, 0});
        // The range is checked after applying the offset. 00:04 at +00:04 is exactly the lowest
        // second, -62135596800, and 23:58:59 at -00:01 is the highest, 253402300799. The rejected
        // rows below each fall one offset past these bounds.
        QTest::newRow("first instant by its offset")
            << QByteArray(R"({"timestampValue":"0001-01-01T00:04:00+00:04"})")
            << Value(Timestamp{-62135596800, 0});
        QTest::newRow("last instant by its offset")
            << QByteArray(R"({"timestampValue":"9999-12-31T23:58:59.999999999-00:01"})")
            << Value(Timestamp{253402300799, 999999999});
        QTest::newRow("lower-case t and z")
            << QByteArray(R"({"timestampValue":"2024-07-09t08:05:00z"})") << Value(Timestamp{1720512300, 0});
        QTest::newRow("29 February of a leap year")
            << QByteArray(R"({"timestampValue":"2024-02-29T00:00:00.000000001Z"})")
            << Value(Timestamp{1709164800, 1});
        // Decoding accepts a plain JSON number, although encoding always writes text.
        QTest::newRow("integer as number") << QByteArray(R"({"integerValue":42})") << Value(42);
        // An omitted longitude reads as 0, and arrays or maps without their values or fields read
        // as empty.
        QTest::newRow("geo point without zeros")
            << QByteArray(R"({"geoPointValue":{"latitude":1.5}})") << Value(GeoPoint{1.5, 0});
        QTest::newRow("array without values") << QByteArray(R"({"arrayValue":{}})") << Value(Value::Array{});
        QTest::newRow("map without fields") << QByteArray(R"({"mapValue":{}})") << Value(Value::Map{});
        QTest::newRow("-Infinity") << QByteArray(R"({"doubleValue":"-Infinity"})")
                                   << Value(-std::numeric_limits<double>::infinity());
    }

    void decodesTheServiceForms()
    {
        QFETCH(QByteArray, json);
        QFETCH(Value, expected);
        const auto decoded = Value::fromJson(parse(json));
        QVERIFY(decoded.has_value());
        QVERIFY(*decoded == expected);
    }

    void rejectsMalformedValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("unknown kind") << QByteArray(R"({"fooValue":1})");
        QTest::newRow("two kinds") << QByteArray(R"({"stringValue":"a","booleanValue":true})");
        QTest::newRow("integer not a number") << QByteArray(R"({"integerValue":"12a"})");
        // This is one above the largest qint64, so parsing must fail rather than wrap.
        QTest::newRow("integer overflow") << QByteArray(R"({"integerValue":"9223372036854775808"})");
        QTest::newRow("bad timestamp") << QByteArray(R"({"timestampValue":"2024-13-01T00:00:00Z"})");
        QTest::newRow("timestamp before year 1 by its offset")
            << QByteArray(R"({"timestampValue":"0001-01-01T00:00:00+00:04"})");
        QTest::newRow("timestamp after year 9999 by its offset")
            << QByteArray(R"({"timestampValue":"9999-12-31T23:59:59-00:01"})");
        // The calendar is checked: this day exists only in leap years, and the hour runs 0 to 23.
        QTest::newRow("29 February of a common year")
            << QByteArray(R"({"timestampValue":"2023-02-29T00:00:00Z"})");
        QTest::newRow("hour 24") << QByteArray(R"({"timestampValue":"2024-07-09T24:00:00Z"})");
        // At most nine fraction digits are accepted, and a dot needs at least one. The offset must
        // be present and written with a colon.
        QTest::newRow("ten fractional digits")
            << QByteArray(R"({"timestampValue":"2024-07-09T08:05:00.1234567890Z"})");
        QTest::newRow("empty fraction") << QByteArray(R"({"timestampValue":"2024-07-09T08:05:00.Z"})");
        QTest::newRow("no offset") << QByteArray(R"({"timestampValue":"2024-07-09T08:05:00"})");
        QTest::newRow("offset without colon")
            << QByteArray(R"({"timestampValue":"2024-07-09T08:05:00+0200"})");
        QTest::newRow("year 0") << QByteArray(R"({"timestampValue":"0000-12-31T23:59:59Z"})");
        // A non-ASCII digit at the start of the year must be refused, even where a Unicode-aware
        // digit test would accept it.
        QTest::newRow("digits of another script")
            << QByteArray(R"({"timestampValue":"\u0662024-07-09T08:05:00Z"})");
        QTest::newRow("trailing text") << QByteArray(R"({"timestampValue":"2024-07-09T08:05:00Z "})");
        QTest::newRow("timestamp not text") << QByteArray(R"({"timestampValue":1720512300})");
        QTest::newRow("bad base64") << QByteArray(R"({"bytesValue":"***"})");
        QTest::newRow("bad item in array") << QByteArray(R"({"arrayValue":{"values":[{"nope":1}]}})");
        // The item {} carries no kind, so the whole enclosing map is rejected, not just the field.
        QTest::newRow("bad field in map") << QByteArray(R"({"mapValue":{"fields":{"a":{}}}})");
    }

    void rejectsMalformedValues()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!Value::fromJson(parse(json)).has_value());
    }

    void equalityTellsKindsApart()
    {
        // 1 as an integer and 1.0 as a double differ by kind, as do text and bytes with the same
        // characters. Arrays compare item by item.
        QVERIFY(!(Value(1) == Value(1.0)));
        QVERIFY(!(Value(u"a"_s) == Value(QByteArray("a"))));
        QVERIFY(!(Value(Value::Array{Value(1)}) == Value(Value::Array{Value(2)})));
    }
};

QTEST_GUILESS_MAIN(TestValue)
#include "tst_value.moc"
