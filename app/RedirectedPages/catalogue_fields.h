#pragma once

#include "velnor/toolkit/value.h"

#include <QString>

#include <exception>
#include <optional>

namespace velnor::app {

// A field's text. A missing or null field is absent, and so is a value of any other kind: a page
// shows what it can rather than failing on one odd document.
std::optional<QString> catalogueText(const toolkit::FieldMap &fields, const QString &name);

// A failure's text form, as the catalogue pages show it after "Error: ".
QString failureText(const std::exception &error);

// A stored timestamp's calendar day in local time, "9/7/2024": no leading zeros.
QString localDayText(const toolkit::Timestamp &timestamp);
// The same followed by the local time, "9/7/2024 at 8:5": no leading zeros, hours 0 to 23.
QString localDayAndTimeText(const toolkit::Timestamp &timestamp);

} // namespace velnor::app
