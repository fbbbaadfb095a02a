/*
 * Returns system wall-clock nanoseconds since the epoch plus a process-wide atomic offset, which
 * is kept in whole seconds and scaled by 10^9 here.
 */
#include "clock.h"

#include <atomic>
#include <chrono>

namespace velnor::localcloud::detail {

namespace {
std::atomic<qint64> s_offsetSeconds{0};
}

qint64 Clock::nowNanos()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() +
           s_offsetSeconds.load() * 1'000'000'000;
}

void Clock::setOffsetSecondsForTesting(qint64 seconds)
{
    // Replaces the earlier offset rather than adding to it, and takes effect for every thread at
    // once.
    s_offsetSeconds.store(seconds);
}

} // namespace velnor::localcloud::detail
