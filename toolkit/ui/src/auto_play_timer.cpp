/*
 * Wraps a coarse-precision QTimer and forwards its timeout as this object's own timeout signal;
 * start, stop and isActive act directly on that timer.
 */
#include "velnor/ui/auto_play_timer.h"

namespace velnor::ui {

AutoPlayTimer::AutoPlayTimer(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AutoPlayTimer::timeout);
}

AutoPlayTimer::~AutoPlayTimer() = default;

void AutoPlayTimer::start(std::chrono::milliseconds period)
{
    m_timer.start(period);
}

void AutoPlayTimer::stop()
{
    m_timer.stop();
}

bool AutoPlayTimer::isActive() const
{
    return m_timer.isActive();
}

} // namespace velnor::ui
