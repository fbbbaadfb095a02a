#pragma once

#include <QJsonValue>

#include <optional>

namespace velnor::values {

// Doubles in the REST encoding. JSON has no NaN or infinities, so they travel as the texts "NaN",
// "Infinity" and "-Infinity".
QJsonValue doubleToJson(double d);
// A JSON number or one of those texts; nothing for anything else.
std::optional<double> doubleFromJson(const QJsonValue &v);

} // namespace velnor::values
