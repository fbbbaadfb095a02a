#pragma once

#include "velnor/values/cloud_options.h"

namespace velnor::cloud {

using Options = values::CloudOptions;

} // namespace velnor::cloud
