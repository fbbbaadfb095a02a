#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace velnor::values {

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

// A reference to another document. On the REST side its full resource name
// ("projects/<p>/databases/(default)/documents/<path>"); on the channel and in the app its path
// ("notes/abc"). ChannelCodec turns one into the other.
struct Reference
{
    QString name;
    friend bool operator==(const Reference &, const Reference &) = default;
};

// One field value of a document, with every kind the database stores.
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
    Value(const values::Timestamp &value) : m_data(value) {}
    Value(const QString &value) : m_data(value) {}
    Value(const QByteArray &bytes) : m_data(bytes) {}
    Value(const values::Reference &value) : m_data(value) {}
    Value(const values::GeoPoint &value) : m_data(value) {}
    Value(const Array &values);
    Value(const Map &fields);
    Value(const char *) = delete; // would silently become a bool

    Kind kind() const { return Kind(m_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isString() const { return kind() == Kind::String; }
    bool isTimestamp() const { return kind() == Kind::Timestamp; }

    // Each gives the kind's default when the value is of another kind (toDouble also takes integers).
    bool toBool() const { return get<bool>(); }
    qint64 toInteger() const { return get<qint64>(); }
    double toDouble() const;
    values::Timestamp toTimestamp() const { return get<values::Timestamp>(); }
    QString toString() const { return get<QString>(); }
    QByteArray toBytes() const { return get<QByteArray>(); }
    values::Reference toReference() const { return get<values::Reference>(); }
    values::GeoPoint toGeoPoint() const { return get<values::GeoPoint>(); }
    Array toArray() const;
    Map toMap() const;

    // A readable text of any value, for screens that show a stored value as it is.
    QString text() const;

    // The REST encoding: {"stringValue": "..."}, {"integerValue": "42"}, ...
    QJsonObject toJson() const;
    static std::optional<Value> fromJson(const QJsonValue &json);
    static QJsonObject fieldsToJson(const Map &fields);
    static std::optional<Map> fieldsFromJson(const QJsonObject &fields);

    // NaN equals NaN here: equality means "the same stored value". -0.0 equals 0.0, as in the database.
    friend bool operator==(const Value &a, const Value &b);

private:
    template <typename T>
    T get() const
    {
        const T *v = std::get_if<T>(&m_data);
        return v ? *v : T{};
    }

    std::variant<std::monostate, bool, qint64, double, values::Timestamp, QString, QByteArray,
                 values::Reference, values::GeoPoint, std::shared_ptr<const Array>,
                 std::shared_ptr<const Map>>
        m_data;
};

} // namespace velnor::values
