#pragma once

#include <windows.h>

#include <string>

namespace velnor::host {

// A position and a size in logical units (96 per inch).
struct WindowOrigin
{
    int x = 0;
    int y = 0;
};

struct WindowExtent
{
    int width = 0;
    int height = 0;
};

// A DPI-aware top-level window that carries one child view. The window-frame layer subclasses it
// as it is created, so each message passes the layer before StaticWindowProc.
class Win32Window
{
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the hidden window, scaled by the DPI of the monitor at the unscaled origin; true when
    // the window exists and OnWindowCreated succeeded.
    bool CreateTopLevelWindow(const std::wstring &title, WindowOrigin origin, WindowExtent extent);
    void DestroyTopLevelWindow();
    RECT QueryClientRect() const;
    // Makes child the view that fills the client area and gives it the focus.
    void EmbedChildView(HWND child);
    void SetQuitWhenDestroyed(bool flag) { quit_when_destroyed = flag; }
    // True when the window was visible before the call.
    bool ShowTopLevelWindow();

    HWND topLevelHandle() const { return top_level_handle; }
    HWND childViewHandle() const { return child_view_handle; }

    // The window procedure of the class.
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

private:
    bool quit_when_destroyed = false;
    HWND top_level_handle = nullptr;
    HWND child_view_handle = nullptr;
};

// Sets the window's dark-mode attribute from the user's app theme; leaves it alone when the
// theme value cannot be read.
void ApplySystemTheme(HWND window);

} // namespace velnor::host
