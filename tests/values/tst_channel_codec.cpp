/*
 * Checks the CBOR codec that carries Values over the document channel. Every kind survives a trip
 * through encoded bytes. Timestamps use tag 1001. References are cut to paths below the documents
 * root on the plugin side and restored on the way back. Input the codec never produces is refused
 * as nullopt, never repaired.
 */
#include "velnor/values/channel_codec.h"

#include <QCborArray>
#include <QCborMap>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using velnor::values::ChannelCodec;
using velnor::values::GeoPoint;
using velnor::values::Reference;
using velnor::values::Timestamp;
using velnor::values::Value;

// Needed so that QTest data columns and QFETCH can hold a Value.
Q_DECLARE_METATYPE(Value)

namespace {
// The plugin codec's documents root. References under it travel as the path below it.
const QString Root = u"projects/p/databases/(default)/documents"_s;
}

// The one codec both ends of the document channel use: the app's clients (no documents root) and
// the document plugin (with the project's root).
class TestChannelCodec final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The NaN row passes only if Value equality counts NaN equal to NaN. The bytes row gives its
    // length explicitly so that the leading NUL byte is kept.
    void roundTripsEveryKind_data()
    {
        QTest::addColumn<Value>("value");
        QTest::newRow("null") << Value();
        QTest::newRow("false") << Value(false);
        QTest::newRow("int64 min") << Value(std::numeric_limits<qint64>::min());
        QTest::newRow("double") << Value(0.1 + 0.2);
        QTest::newRow("NaN") << Value(std::nan(""));
        // The seconds are negative while the nanoseconds stay positive, the form a pre-epoch
        // instant takes here.
        QTest::newRow("timestamp before epoch") << Value(Timestamp{-1, 999'999'999});
        QTest::newRow("string") << Value(u"Login Successful! 🎉"_s);
        QTest::newRow("bytes") << Value(QByteArray("\x00\xff", 2));
        QTest::newRow("reference") << Value(Reference{u"notes/abc"_s});
        QTest::newRow("geo point") << Value(GeoPoint{-33.8688, 151.2093});
        QTest::newRow("geo point on the limits") << Value(GeoPoint{-90, 180});
        QTest::newRow("nested") << Value(Value::Map{
            {u"tags"_s, Value(Value::Array{Value(1), Value(), Value(Value::Map{{u"x"_s, Value(true)}})})}});
    }
    void roundTripsEveryKind()
    {
        QFETCH(Value, value);
        const ChannelCodec codec;
        // Through bytes, as the channel carries it.
        const QCborValue wire = QCborValue::fromCbor(codec.encode(value).toCbor());
        QCOMPARE(codec.decode(wire), std::optional<Value>(value));
    }

    void referencesTravelAsPathsBelowTheRoot()
    {
        const ChannelCodec plugin(Root);
        const ChannelCodec app;
        // The plugin drops Root and its slash when encoding. The app codec keeps "notes/abc" as it
        // is. When the plugin decodes the app's reference, it puts Root back, giving the held
        // value again.
        const Value held(Reference{Root + u"/notes/abc"_s});
        const QCborValue wire = plugin.encode(held);
        QCOMPARE(wire, QCborValue(QCborTag(ChannelCodec::kReferenceTag), u"notes/abc"_s));
        QCOMPARE(app.decode(wire), std::optional<Value>(Value(Reference{u"notes/abc"_s})));
        QCOMPARE(plugin.decode(app.encode(Value(Reference{u"notes/abc"_s}))), std::optional<Value>(held));
    }

    void timestampsUseTheEngineTag()
    {
        const QCborValue wire = ChannelCodec().encode(Value(Timestamp{1714557600, 5}));
        // The map uses key 1 for whole seconds and key -9 for nanoseconds.
        QCOMPARE(wire, QCborValue(QCborTag(1001), QCborMap{{1, 1714557600}, {-9, 5}}));
    }

    // Each row breaks one rule: a default QCborValue is undefined; nanoseconds must stay below
    // 1000000000; a geo point needs exactly two finite numbers, latitude within ±90 and longitude
    // within ±180; map keys must be text. One bad item at any depth rejects the whole value.
    void rejectsWhatItNeverWrites_data()
    {
        QTest::addColumn<QCborValue>("wire");
        QTest::newRow("undefined") << QCborValue();
        QTest::newRow("unknown tag") << QCborValue(QCborTag(40003), 1);
        QTest::newRow("nanos out of range")
            << QCborValue(QCborTag(1001), QCborMap{{1, 0}, {-9, 1'000'000'000}});
        QTest::newRow("seconds missing") << QCborValue(QCborTag(1001), QCborMap{{-9, 0}});
        QTest::newRow("reference not text") << QCborValue(QCborTag(ChannelCodec::kReferenceTag), 7);
        QTest::newRow("geo point of three")
            << QCborValue(QCborTag(ChannelCodec::kGeoPointTag), QCborArray{1, 2, 3});
        QTest::newRow("geo point of text")
            << QCborValue(QCborTag(ChannelCodec::kGeoPointTag), QCborArray{u"1"_s, 2});
        QTest::newRow("geo point with NaN")
            << QCborValue(QCborTag(ChannelCodec::kGeoPointTag), QCborArray{std::nan(""), 0.0});
        QTest::newRow("latitude beyond a pole")
            << QCborValue(QCborTag(ChannelCodec::kGeoPointTag), QCborArray{90.5, 0.0});
        QTest::newRow("longitude beyond the date line")
            << QCborValue(QCborTag(ChannelCodec::kGeoPointTag), QCborArray{0.0, -180.5});
        QTest::newRow("bad item deep in an array")
            << QCborValue(QCborArray{1, QCborValue(QCborTag(40003), 1)});
        QTest::newRow("map with a number key") << QCborValue(QCborMap{{1, u"x"_s}});
    }
    void rejectsWhatItNeverWrites()
    {
        QFETCH(QCborValue, wire);
        QCOMPARE(ChannelCodec(Root).decode(wire), std::nullopt);
    }

    void fieldsMustBeAMap()
    {
        QCOMPARE(ChannelCodec().decodeFields(QCborValue(nullptr)), std::nullopt);
        // An empty map decodes to empty fields. Null is not a map and gives nullopt.
        QCOMPARE(ChannelCodec().decodeFields(QCborMap{}), std::optional<Value::Map>(Value::Map{}));
    }
};

QTEST_APPLESS_MAIN(TestChannelCodec)
#include "tst_channel_codec.moc"
