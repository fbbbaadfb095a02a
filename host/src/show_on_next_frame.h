#pragma once

namespace velnor::host {

class Win32Window;

// The engine's next-frame callback that asks for the host's window to be shown; the window-frame
// layer holds the show back until the application allows it.
class ShowOnNextFrame
{
public:
    explicit ShowOnNextFrame(Win32Window *window) : m_window(window) {}
    void operator()() const;

private:
    Win32Window *m_window; // not owned
};

} // namespace velnor::host
