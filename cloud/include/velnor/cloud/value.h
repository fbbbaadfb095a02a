#pragma once

#include "velnor/values/value.h"

namespace velnor::cloud {

// The REST client speaks the shared value model.
using values::GeoPoint;
using values::Reference;
using values::Timestamp;
using values::Value;

} // namespace velnor::cloud
