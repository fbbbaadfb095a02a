#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velnor::localcloud::detail {

// The document service's REST value encoding: checking and normalising values on the way in,
// the equality form used by queries, and the stored-size rule behind the 1 MiB limit.
class ValueCodec final
{
public:
    // Checks a document's "fields" object and returns it in canonical form, or sets *error.
    static std::optional<QJsonObject> normalizeFields(const QJsonValue &fields, QString *error);
    static constexpr int maxNesting = 20; // maps and arrays inside one another

    // Checks one encoded value ({"stringValue": ...} and so on).
    static std::optional<QJsonObject> normalizeValue(const QJsonValue &value, QString *error);

    // Byte string equal for two values exactly when the service treats them as equal
    // (an integer equals the same double; NaN equals NaN, as in equality filters).
    static QByteArray equalityKey(const QJsonObject &value);

    // Stored size of a value, by the service's published size rules.
    static qint64 storageSize(const QJsonObject &value);
    static qint64 stringSize(const QString &text) { return text.toUtf8().size() + 1; }

private:
    // nesting: how many maps and arrays enclose the value.
    static std::optional<QJsonObject> normalize(const QJsonValue &value, QString *error, int nesting,
                                                bool insideArray);
};

} // namespace velnor::localcloud::detail
