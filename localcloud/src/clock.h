#pragma once

#include <QtGlobal>

namespace velnor::localcloud::detail {

// Wall clock of the service. Tests move it forward to let tokens expire without waiting.
class Clock final
{
public:
    static qint64 nowNanos();
    static qint64 nowSeconds() { return nowNanos() / 1'000'000'000; }
    static void setOffsetSecondsForTesting(qint64 seconds);
};

} // namespace velnor::localcloud::detail
