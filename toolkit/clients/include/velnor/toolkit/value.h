#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <variant>

namespace velnor::toolkit {

// A point in time as the document database stores it.
struct Timestamp
{
    qint64 seconds = 0; // since the Unix epoch, UTC
    qint32 nanos = 0;
    friend bool operator==(const Timestamp &, const Timestamp &) = default;
};

struct GeoPoint
{
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const GeoPoint &, const GeoPoint &) = default;
};

// A reference to another document, by its path ("notes/abc").
struct DocumentPath
{
    QString path;
    friend bool operator==(const DocumentPath &, const DocumentPath &) = default;
};

// One field value of a document, typed.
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
    Value(const toolkit::Timestamp &value) : m_data(value) {}
    Value(const QString &value) : m_data(value) {}
    Value(const QByteArray &bytes) : m_data(bytes) {}
    Value(const DocumentPath &value) : m_data(value) {}
    Value(const toolkit::GeoPoint &value) : m_data(value) {}
    Value(const Array &values) : m_data(std::make_shared<const Array>(values)) {}
    Value(const Map &fields) : m_data(std::make_shared<const Map>(fields)) {}
    Value(const char *) = delete; // would silently become a bool

    Kind kind() const { return Kind(m_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isString() const { return kind() == Kind::String; }
    bool isTimestamp() const { return kind() == Kind::Timestamp; }

    bool toBool() const { return get<bool>(); }
    qint64 toInteger() const { return get<qint64>(); }
    double toDouble() const { return kind() == Kind::Integer ? double(get<qint64>()) : get<double>(); }
    toolkit::Timestamp toTimestamp() const { return get<toolkit::Timestamp>(); }
    QString toString() const { return get<QString>(); }
    QByteArray toBytes() const { return get<QByteArray>(); }
    DocumentPath toReference() const { return get<DocumentPath>(); }
    toolkit::GeoPoint toGeoPoint() const { return get<toolkit::GeoPoint>(); }
    Array toArray() const;
    Map toMap() const;

    // A readable text of any value, for screens that show a stored value as it is.
    QString text() const;

    friend bool operator==(const Value &a, const Value &b);

private:
    template <typename T>
    T get() const
    {
        const T *v = std::get_if<T>(&m_data);
        return v ? *v : T{};
    }

    std::variant<std::monostate, bool, qint64, double, toolkit::Timestamp, QString, QByteArray, DocumentPath,
                 toolkit::GeoPoint, std::shared_ptr<const Array>, std::shared_ptr<const Map>>
        m_data;
};

using FieldMap = Value::Map;

} // namespace velnor::toolkit
