#pragma once

#include <functional>
#include <memory>

namespace velnor::toolkit {

// A listener's handle on the sign-in state stream: cancel() (or letting the last copy go) stops
// the events.
class AuthSubscription final
{
public:
    AuthSubscription() = default;
    explicit AuthSubscription(std::function<void()> cancel);

    void cancel();
    bool isActive() const { return m_state && !m_state->cancelled; }

private:
    struct State
    {
        std::function<void()> cancel;
        bool cancelled = false;
        ~State();
    };
    std::shared_ptr<State> m_state;
};

} // namespace velnor::toolkit
