/*
 * Wraps a cancel callback in shared state so it runs at most once: on the first cancel() call, or
 * when the shared state is destroyed without one.
 */
#include "velnor/toolkit/auth_subscription.h"

namespace velnor::toolkit {

AuthSubscription::AuthSubscription(std::function<void()> cancel) : m_state(std::make_shared<State>())
{
    m_state->cancel = std::move(cancel);
}

void AuthSubscription::cancel()
{
    if (!m_state || m_state->cancelled)
        return;
    m_state->cancelled = true;
    if (m_state->cancel)
        m_state->cancel();
}

AuthSubscription::State::~State()
{
    if (!cancelled && cancel)
        cancel();
}

} // namespace velnor::toolkit
