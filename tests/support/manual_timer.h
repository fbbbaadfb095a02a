#pragma once

#include "velnor/ui/auto_play_timer.h"

#include <QList>

// An auto-play clock that moves only when the test fires it, and remembers each start.
class ManualTimer final : public velnor::ui::AutoPlayTimer
{
public:
    void start(std::chrono::milliseconds period) override
    {
        periods << period.count();
        active = true;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    void fire() { Q_EMIT timeout(); }

    QList<qint64> periods; // the period of each start, in ms
    bool active = false;
};
