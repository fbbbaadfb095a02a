#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

#include <chrono>

namespace velnor::testing {

// Drives every animation of the thread by hand while it lives: animation time stands still until
// step() moves it, so a test can look at a transition at an exact moment, however loaded the
// machine is.
class AnimationClock final : public QAnimationDriver
{
public:
    AnimationClock()
    {
        install();
        // While any animation runs, the animation system reads only this clock; without one it
        // would fall back on the wall clock between animations.
        m_keepRunning.setDuration(1000);
        m_keepRunning.setLoopCount(-1);
        m_keepRunning.start();
        QCoreApplication::processEvents();
        // The first tick sets where the animation system's time starts.
        QAnimationDriver::advance();
    }
    ~AnimationClock() override { uninstall(); }
    AnimationClock(const AnimationClock &) = delete;
    AnimationClock &operator=(const AnimationClock &) = delete;

    void step(std::chrono::milliseconds by)
    {
        m_elapsed += by.count();
        QAnimationDriver::advance();
    }

    // Lets the animation system take on the animations started since the last step, then steps.
    void advanceBy(std::chrono::milliseconds by)
    {
        QCoreApplication::processEvents();
        step(by);
    }

    qint64 elapsed() const override { return m_elapsed; }

protected:
    void start() override
    {
        // The animation system adds this clock's time to the moment it started it.
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
    QVariantAnimation m_keepRunning;
};

} // namespace velnor::testing
