#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <optional>

namespace velnor::localcloud::detail {

// Request bodies read as strictly as the real services read them: well-formed UTF-8, no raw control
// characters inside strings, no unpaired surrogate escapes, and a bounded nesting depth, then
// parsed. Qt's parser alone lets all of these through.
class StrictJson final
{
public:
    static constexpr int maxDepth = 100; // generous: values themselves stop at 20 levels

    // The parsed document, or std::nullopt with *error saying why.
    static std::optional<QJsonDocument> parse(const QByteArray &body, QString *error);
};

} // namespace velnor::localcloud::detail
