/*
 * Shows the host's top-level window when the engine calls this functor.
 */
#include "show_on_next_frame.h"

#include "win32_window.h"

namespace velnor::host {

void ShowOnNextFrame::operator()() const
{
    m_window->ShowTopLevelWindow();
}

} // namespace velnor::host
