#pragma once

#include "velnor/values/value.h"

namespace velnor::toolkit {

// The clients hand the screens the shared value model; references hold document paths ("notes/abc").
using values::GeoPoint;
using values::Reference;
using values::Timestamp;
using values::Value;
using FieldMap = Value::Map;

} // namespace velnor::toolkit
