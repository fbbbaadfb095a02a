#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace velnor::cloud {

// A point in time with nanosecond precision, as the document database stores it.
struct Timestamp
{
    qint64 seconds = 0; // since the Unix epoch, UTC
    qint32 nanos = 0;   // 0 .. 999'999'999
    friend bool operator==(const Timestamp &, const Timestamp &) = default;
};

struct GeoPoint
{
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const GeoPoint &, const GeoPoint &) = default;
};

// A reference to another document, as its full resource name
// ("projects/<p>/databases/(default)/documents/<path>").
struct Reference
{
    QString name;
    friend bool operator==(const Reference &, const Reference &) = default;
};

// One field value of a document, with every kind of the REST encoding.
class Value final
{
public:
    enum class Kind {
        Null,
        Boolean,
        Integer,
        Double,
        Timestamp,
        String,
        Bytes,
        Reference,
        GeoPoint,
        Array,
        Map
    };
    using Array = QList<Value>;
    using Map = QMap<QString, Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : m_data(value) {}
    Value(int value) : m_data(qint64(value)) {}
    Value(qint64 value) : m_data(value) {}
    Value(double value) : m_data(value) {}
    Value(const cloud::Timestamp &value) : m_data(value) {}
    Value(const QString &value) : m_data(value) {}
    Value(const QByteArray &bytes) : m_data(bytes) {}
    Value(const cloud::Reference &value) : m_data(value) {}
    Value(const cloud::GeoPoint &value) : m_data(value) {}
    Value(const Array &values);
    Value(const Map &fields);
    Value(const char *) = delete; // would silently become a bool

    Kind kind() const { return Kind(m_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    bool toBool() const;
    qint64 toInteger() const;
    double toDouble() const;
    cloud::Timestamp toTimestamp() const;
    QString toString() const;
    QByteArray toBytes() const;
    cloud::Reference toReference() const;
    cloud::GeoPoint toGeoPoint() const;
    Array toArray() const;
    Map toMap() const;

    // The REST encoding: {"stringValue": "..."}, {"integerValue": "42"}, ...
    QJsonObject toJson() const;
    static std::optional<Value> fromJson(const QJsonValue &json);

    static QJsonObject fieldsToJson(const Map &fields);
    static std::optional<Map> fieldsFromJson(const QJsonObject &fields);

    friend bool operator==(const Value &a, const Value &b);

private:
    std::variant<std::monostate, bool, qint64, double, cloud::Timestamp, QString, QByteArray,
                 cloud::Reference, cloud::GeoPoint, std::shared_ptr<const Array>, std::shared_ptr<const Map>>
        m_data;
};

} // namespace velnor::cloud
