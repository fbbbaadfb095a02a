/*
 * Wraps one top-level Win32 window for the host. A shared window class is registered at first
 * creation, the window is created scaled to its monitor's DPI, and StaticWindowProc routes
 * messages to the object's virtual HandleMessage. Subclasses hook OnWindowCreated and
 * OnWindowDestroyed; the latter can run more than once, from WM_DESTROY and from
 * DestroyTopLevelWindow. live_window_count counts Win32Window objects, not open windows, and a
 * destroy unregisters the class once that count is zero. EmbedChildView adopts a child window that
 * is kept filling the client area and given focus on activation.
 */
#include "win32_window.h"

#include "resource_ids.h"
#include "ui_engine.h"
#include "velnor/plugins/window_frame.h"

#include <dwmapi.h>

namespace velnor::host {

namespace {

// Touched only on the window thread.
int live_window_count = 0;

// Whether the host's window class is registered now; made at first use and never freed.
struct WindowClassHolder
{
    // Cleared when the class is unregistered, so the next creation registers it again.
    bool class_registered = false;
};

WindowClassHolder &windowClassHolder()
{
    static auto *holder = new WindowClassHolder;
    return *holder;
}

void unregisterWindowClass()
{
    UnregisterClassW(HOST_WINDOW_CLASS_WIDE, nullptr);
    windowClassHolder().class_registered = false;
}

void registerWindowClass()
{
    WindowClassHolder &holder = windowClassHolder();
    if (holder.class_registered)
        return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Window::StaticWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = HOST_WINDOW_CLASS_WIDE;
    RegisterClassW(&windowClass); // a failure shows as a failing CreateWindowExW
    // Set even when RegisterClassW fails, so registration is not tried again until the class is
    // unregistered.
    holder.class_registered = true;
}

int scaled(int value, double factor)
{
    // Truncates toward zero: 10 at factor 1.5 gives 15, and 11 gives 16 (16.5 truncated).
    return static_cast<int>(static_cast<double>(value) * factor);
}

void enableNonClientDpiScaling(HWND window)
{
    // Looked up anew each time: older systems lack it.
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI *)(HWND);
    if (auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
            reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    // Releases the reference taken by LoadLibraryA.
    FreeLibrary(user32);
}

void fitChildToClient(HWND parent, HWND child)
{
    RECT frame{};
    GetClientRect(parent, &frame);
    MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
}

} // namespace

Win32Window::Win32Window()
{
    ++live_window_count;
}

Win32Window::~Win32Window()
{
    --live_window_count;
    // The count drops first, so destroying the last object also unregisters the class. Inside this
    // destructor OnWindowDestroyed resolves to the base version, so a subclass must do its own
    // cleanup in its destructor.
    DestroyTopLevelWindow();
}

bool Win32Window::CreateTopLevelWindow(const std::wstring &title, WindowOrigin origin, WindowExtent extent)
{
    // Any earlier window of this object is destroyed first, so one object owns at most one window.
    DestroyTopLevelWindow();
    registerWindowClass();

    HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    // Scale factor of the monitor nearest the origin against 96 DPI: 144 DPI gives 1.5, turning a
    // 1280 by 720 request into 1920 by 1080.
    const double factor = UiMonitorDpi(monitor) / 96.0;

    // this goes in as the creation parameter, which StaticWindowProc picks up at WM_NCCREATE.
    HWND window =
        CreateWindowExW(0, HOST_WINDOW_CLASS_WIDE, title.c_str(), WS_OVERLAPPEDWINDOW,
                        scaled(origin.x, factor), scaled(origin.y, factor), scaled(extent.width, factor),
                        scaled(extent.height, factor), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    // The handle was stored during WM_NCCREATE inside CreateWindowExW, so OnWindowCreated can
    // already use it; its result decides whether creation succeeded.
    return OnWindowCreated();
}

void Win32Window::DestroyTopLevelWindow()
{
    // Subclasses release their side first, while the top-level handle is still valid.
    OnWindowDestroyed();
    if (top_level_handle) {
        DestroyWindow(top_level_handle);
        top_level_handle = nullptr;
    }
    if (live_window_count == 0)
        unregisterWindowClass();
}

RECT Win32Window::QueryClientRect() const
{
    RECT frame{};
    GetClientRect(top_level_handle, &frame);
    return frame;
}

void Win32Window::EmbedChildView(HWND child)
{
    child_view_handle = child;
    SetParent(child, top_level_handle);
    fitChildToClient(top_level_handle, child);
    SetFocus(child);
}

bool Win32Window::ShowTopLevelWindow()
{
    return ShowWindow(top_level_handle, SW_SHOWNORMAL) != 0;
}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // WM_NCCREATE carries the creation parameter; storing the object in the window's user data
    // lets later messages reach it, while earlier ones go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        // Set before CreateWindowExW returns, because later creation messages already reach
        // HandleMessage.
        self->top_level_handle = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // The handle is cleared first, so a later DestroyTopLevelWindow does not destroy the
        // window again.
        top_level_handle = nullptr;
        OnWindowDestroyed();
        if (live_window_count == 0)
            unregisterWindowClass();
        if (quit_when_destroyed)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        // The size type is not looked at: a minimised window resizes its child too.
        if (child_view_handle)
            fitChildToClient(top_level_handle, child_view_handle);
        return 0;
    case WM_ACTIVATE:
        if (child_view_handle)
            SetFocus(child_view_handle);
        return 0;
    case WM_DPICHANGED: {
        // lparam holds the system's suggested rectangle for the new DPI, applied as is.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnWindowCreated()
{
    return true;
}

void Win32Window::OnWindowDestroyed()
{}

void ApplySystemTheme(HWND window)
{
    // AppsUseLightTheme of 0 means dark; a missing or unreadable value leaves the frame unchanged.
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    if (status != ERROR_SUCCESS)
        return;
    constexpr DWORD kUseImmersiveDarkMode = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

} // namespace velnor::host
