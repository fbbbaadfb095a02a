#pragma once

#include "velnor/toolkit/value.h"

#include "velnor/engine/method_channel.h"
#include "velnor/values/channel_codec.h"

#include <QCborValue>

namespace velnor::toolkit::detail {

// Calls a plugin method; a failure comes back as a CloudException.
QCoro::Task<QCborValue> callPlugin(const engine::MethodChannel &channel, QString method,
                                   QCborValue arguments);

} // namespace velnor::toolkit::detail
