#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velnor::localcloud::detail {

// A dotted path to a field inside a document ("a.b", "`odd name`.c").
class FieldPath final
{
public:
    static constexpr char16_t documentName[] = u"__name__";

    // The path's segments, or nothing when the text is not a valid path.
    static std::optional<QStringList> parse(const QString &text);
    // The value (in the REST encoding) at path inside a document's fields; nothing when absent.
    static std::optional<QJsonObject> valueIn(const QJsonObject &fields, const QStringList &path);
};

} // namespace velnor::localcloud::detail
