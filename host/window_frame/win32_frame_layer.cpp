/*
 * Gives the host's main window a captionless custom frame and lets any thread steer it. The single
 * instance installs a thread-local creation hook that subclasses the host's main window and the
 * engine's view as they are created. The main window's subclass procedure stretches the client
 * area over the caption, turns hit tests into resize edges, applies size limits, holds back shows
 * until allowed, and carries out FrameCommands. Other threads only store atomic values or post
 * messages; each posted command travels as a heap PendingCommand in lParam, freed by the window
 * that handles it or by dropPendingCommands when the window is destroyed.
 */
#include "win32_frame_layer.h"

#include <commctrl.h>
#include <dwmapi.h>
#include <windowsx.h>

#include <cmath>
#include <memory>
#include <string>

namespace velnor::frame {

namespace {

// Both subclasses share this id; they are told apart by their procedure.
constexpr UINT_PTR kSubclassId = 1;

// A FRAME_COMMAND_MESSAGE's own copy of the command, freed by the window that applies it.
struct PendingCommand
{
    FrameCommand command;
    std::wstring caption;
};

std::wstring windowClassName(HWND window)
{
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    // Class names longer than 63 characters are cut short; a failed call gives an empty name.
    return std::wstring(name, length > 0 ? length : 0);
}

std::wstring fromUtf8(const char *text)
{
    if (!text || !*text)
        return {};
    // The length includes the terminator, so 1 means an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring wide(length - 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    return wide;
}

int physical(int logical, unsigned dpi)
{
    // Example: 100 logical units at 144 DPI give 150 physical pixels.
    return static_cast<int>(std::lround(logical * (dpi / 96.0)));
}

unsigned dpiOf(HWND window)
{
    const unsigned dpi = window ? GetDpiForWindow(window) : 0;
    // A null or invalid window yields 0, so the system DPI is used instead.
    return dpi ? dpi : GetDpiForSystem();
}

// The width of the resize frame on each side of a captionless window, in physical pixels.
int resizeFrame(unsigned dpi)
{
    return GetSystemMetricsForDpi(SM_CYSIZEFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
}

void dropPendingCommands(HWND window)
{
    MSG message;
    // The filter takes only frame commands, and each one's PendingCommand is deleted so none
    // outlives the window.
    while (PeekMessageW(&message, window, FRAME_COMMAND_MESSAGE, FRAME_COMMAND_MESSAGE, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Any filter also yields the quit message, which belongs to the message loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        delete reinterpret_cast<PendingCommand *>(message.lParam);
    }
}

} // namespace

Win32FrameLayer &Win32FrameLayer::instance()
{
    // Never deleted, so the hook and subclass procedures still find it late in shutdown.
    static auto *layer = new Win32FrameLayer; // lives as long as the process
    return *layer;
}

Win32FrameLayer::Win32FrameLayer()
{
    // Made during static initialisation: this is the thread that creates the host's windows.
    m_watch = SetWindowsHookExW(WH_CBT, &Win32FrameLayer::watchCreation, nullptr, GetCurrentThreadId());
}

LRESULT CALLBACK Win32FrameLayer::watchCreation(int code, WPARAM wparam, LPARAM lparam)
{
    Win32FrameLayer &layer = instance();
    if (code == HCBT_CREATEWND) {
        auto window = reinterpret_cast<HWND>(wparam);
        const auto *create = reinterpret_cast<CBT_CREATEWNDW *>(lparam)->lpcs;
        const std::wstring name = windowClassName(window);
        // Only a host-class window created with non-null creation parameters becomes the main
        // window; a later one replaces the stored handle.
        if (name == HOST_WINDOW_CLASS_WIDE && create->lpCreateParams) {
            layer.m_main = window;
            SetWindowSubclass(window, &Win32FrameLayer::mainWindowProc, kSubclassId, 0);
        } else if (name == ENGINE_VIEW_WINDOW_CLASS_WIDE) {
            layer.m_view = window;
            SetWindowSubclass(window, &Win32FrameLayer::viewWindowProc, kSubclassId, 0);
        }
    }
    // Every hook code is passed on, whether or not a window was recognised.
    return CallNextHookEx(layer.m_watch, code, wparam, lparam);
}

LRESULT CALLBACK Win32FrameLayer::mainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                 UINT_PTR, DWORD_PTR)
{
    return instance().handleMainMessage(window, message, wparam, lparam);
}

LRESULT CALLBACK Win32FrameLayer::viewWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                 UINT_PTR, DWORD_PTR)
{
    Win32FrameLayer &layer = instance();
    // The view covers the client area, so in the top band HTTRANSPARENT sends the hit test on to
    // the main window underneath, whose hitTest answers with a top resize code.
    if (message == WM_NCHITTEST && layer.inTopResizeBand(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}))
        return HTTRANSPARENT; // the main window turns it into its top resize edge
    // The subclass is removed on the last message; m_view is cleared only if it still names this
    // window.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &Win32FrameLayer::viewWindowProc, kSubclassId);
        if (layer.m_view == window)
            layer.m_view = nullptr;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

LRESULT Win32FrameLayer::handleMainMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case FRAME_COMMAND_MESSAGE: {
        // Owning the copy at once frees it even when lParam is null.
        const std::unique_ptr<PendingCommand> pending(reinterpret_cast<PendingCommand *>(lparam));
        if (pending)
            applyCommand(window, pending->command, pending->caption.c_str());
        return 0;
    }
    case WM_WINDOWPOSCHANGING:
        if (showHeldBack()) {
            auto *position = reinterpret_cast<WINDOWPOS *>(lparam);
            // While held back, a show request loses SWP_SHOWWINDOW and does not activate; position
            // and size changes still apply.
            if (position->flags & SWP_SHOWWINDOW)
                position->flags = (position->flags & ~SWP_SHOWWINDOW) | SWP_NOACTIVATE;
        }
        break;
    case WM_CREATE:
        if (m_flags & FRAME_CUSTOM) {
            // Keeps the system's shadow around the captionless window.
            const MARGINS margins{0, 0, 1, 0};
            DwmExtendFrameIntoClientArea(window, &margins);
        }
        break;
    case WM_NCCALCSIZE:
        // A nonzero wparam means lParam is NCCALCSIZE_PARAMS with the proposed window rectangle;
        // the plain-RECT form keeps the default frame.
        if ((m_flags & FRAME_CUSTOM) && wparam)
            return calcCustomFrame(window, wparam, lparam);
        break;
    case WM_NCHITTEST:
        if (m_flags & FRAME_CUSTOM)
            return hitTest(window, wparam, lparam);
        break;
    case WM_GETMINMAXINFO: {
        // The default fills the limits first, so only the pairs set here override them.
        const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
        limitTrackSize(window, reinterpret_cast<MINMAXINFO *>(lparam));
        return result;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, &Win32FrameLayer::mainWindowProc, kSubclassId);
        // Commands still queued are freed while the handle is valid.
        dropPendingCommands(window);
        if (m_main == window)
            m_main = nullptr;
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

LRESULT Win32FrameLayer::calcCustomFrame(HWND window, WPARAM wparam, LPARAM lparam)
{
    auto *params = reinterpret_cast<NCCALCSIZE_PARAMS *>(lparam);
    // Saved before the default processing moves the top edge down by the caption and border.
    const RECT proposed = params->rgrc[0];
    const LRESULT result = DefSubclassProc(window, WM_NCCALCSIZE, wparam, lparam);
    RECT &client = params->rgrc[0];
    // No caption: the client area reaches the top edge; the side and bottom resize borders stay.
    client.top = proposed.top;
    if (IsZoomed(window)) {
        // A maximised window overhangs the monitor by its frame; the application's border is cut off.
        const unsigned dpi = dpiOf(window);
        const int cut = physical(m_maximizedCut, dpi);
        // Example: at 96 DPI with a resize frame of 8 and a cut of 1, the top moves down 7 and the
        // other sides grow outward by 1.
        client.top += resizeFrame(dpi) - cut;
        client.left -= cut;
        client.right += cut;
        client.bottom += cut;
    }
    return result;
}

LRESULT Win32FrameLayer::hitTest(HWND window, WPARAM wparam, LPARAM lparam)
{
    const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    // Checked first, because with no caption the default would report client area here.
    if (inTopResizeBand(point)) {
        RECT frame{};
        GetWindowRect(window, &frame);
        const int corner = resizeFrame(dpiOf(window));
        // The corners are as wide as the resize frame: with a left edge of 100 and a frame of 8, x
        // from 100 to 107 gives HTTOPLEFT.
        if (point.x < frame.left + corner)
            return HTTOPLEFT;
        if (point.x >= frame.right - corner)
            return HTTOPRIGHT;
        return HTTOP;
    }
    const LRESULT hit = DefSubclassProc(window, WM_NCHITTEST, wparam, lparam);
    switch (hit) {
    case HTCAPTION:
    case HTSYSMENU:
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
    case HTHELP:
        return HTCLIENT; // the system's caption is gone: that area belongs to the application
    default:
        return hit;
    }
}

bool Win32FrameLayer::inTopResizeBand(POINT screenPoint) const
{
    const HWND window = m_main;
    // No band without a main window or custom frame, or when maximised.
    if (!window || !(m_flags & FRAME_CUSTOM) || IsZoomed(window))
        return false;
    RECT frame{};
    GetWindowRect(window, &frame);
    // The band starts at the window's top edge and holds resizeFrame pixels; a point at exactly
    // top plus that width is outside.
    return screenPoint.y >= frame.top && screenPoint.y < frame.top + resizeFrame(dpiOf(window));
}

void Win32FrameLayer::limitTrackSize(HWND window, MINMAXINFO *info) const
{
    const unsigned dpi = dpiOf(window);
    // A limit applies only when both its dimensions are positive; otherwise the system's value
    // stays.
    if (m_minWidth > 0 && m_minHeight > 0)
        info->ptMinTrackSize = POINT{physical(m_minWidth, dpi), physical(m_minHeight, dpi)};
    if (m_maxWidth > 0 && m_maxHeight > 0)
        info->ptMaxTrackSize = POINT{physical(m_maxWidth, dpi), physical(m_maxHeight, dpi)};
}

void Win32FrameLayer::setMinSize(int width, int height)
{
    // Stored only; the next WM_GETMINMAXINFO picks it up, and the current size is not changed.
    m_minWidth = width;
    m_minHeight = height;
}

void Win32FrameLayer::setMaxSize(int width, int height)
{
    m_maxWidth = width;
    m_maxHeight = height;
}

unsigned Win32FrameLayer::windowDpi() const
{
    return dpiOf(m_main);
}

double Win32FrameLayer::captionHeight() const
{
    const unsigned dpi = windowDpi();
    const double s = dpi / 96.0;
    // In logical units: caption plus sizing frame scaled back, plus the padded border rounded up
    // to a whole unit.
    return (GetSystemMetricsForDpi(SM_CYCAPTION, dpi) + GetSystemMetricsForDpi(SM_CYSIZEFRAME, dpi)) / s +
           std::ceil(GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi) / s);
}

double Win32FrameLayer::captionButtonWidth() const
{
    const unsigned dpi = windowDpi();
    // Two caption heights wide, in logical units.
    return 2.0 * GetSystemMetricsForDpi(SM_CYCAPTION, dpi) / (dpi / 96.0);
}

double Win32FrameLayer::captionButtonHeight() const
{
    const unsigned dpi = windowDpi();
    // The caption height less one border width.
    return captionHeight() - GetSystemMetricsForDpi(SM_CXBORDER, dpi) / (dpi / 96.0);
}

void Win32FrameLayer::postCommand(const FrameCommand &command) const
{
    const HWND window = m_main;
    if (!window)
        return;
    // The caption is converted now so the window never reads the caller's UTF-8 text after this
    // call returns; the copy's own pointer is cleared.
    auto pending = std::make_unique<PendingCommand>(PendingCommand{command, fromUtf8(command.caption)});
    pending->command.caption = nullptr;
    // If posting fails, the unique_ptr still owns the copy and frees it.
    if (PostMessageW(window, FRAME_COMMAND_MESSAGE, static_cast<WPARAM>(command.kind),
                     reinterpret_cast<LPARAM>(pending.get())))
        pending.release(); // now the window's
}

void Win32FrameLayer::postSystemCommand(int command) const
{
    const HWND window = m_main;
    WPARAM systemCommand = 0;
    switch (command) {
    case FRAME_SC_MINIMIZE:
        systemCommand = SC_MINIMIZE;
        break;
    case FRAME_SC_MAXIMIZE:
        systemCommand = SC_MAXIMIZE;
        break;
    case FRAME_SC_RESTORE:
        systemCommand = SC_RESTORE;
        break;
    case FRAME_SC_CLOSE:
        systemCommand = SC_CLOSE;
        break;
    default:
        // Unknown commands are ignored.
        return;
    }
    if (window)
        PostMessageW(window, WM_SYSCOMMAND, systemCommand, 0);
}

void Win32FrameLayer::startDrag() const
{
    const HWND window = m_main;
    if (!window)
        return;
    // A system move, as if the caption had been pressed; posted so the caller's reply goes first.
    ReleaseCapture();
    PostMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void Win32FrameLayer::applyCommand(HWND window, const FrameCommand &command, const wchar_t *caption) const
{
    switch (command.kind) {
    case FRAME_SET_POSITION: {
        const unsigned dpi = dpiOf(window);
        RECT frame{};
        GetWindowRect(window, &frame);
        // With FRAME_POS_NO_SIZE the current physical size is kept; otherwise the logical size is
        // scaled by the window's DPI.
        const bool keepSize = command.flags & FRAME_POS_NO_SIZE;
        const int width = keepSize ? frame.right - frame.left : physical(command.width, dpi);
        const int height = keepSize ? frame.bottom - frame.top : physical(command.height, dpi);
        int x = physical(command.x, dpi);
        int y = physical(command.y, dpi);
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (keepSize ? SWP_NOSIZE : 0);
        // Centring uses the monitor's work area and replaces x and y, so FRAME_POS_NO_MOVE is
        // ignored; a work area 1920 wide and a width of 800 give x = 560.
        if (command.flags & FRAME_POS_CENTER) {
            MONITORINFO monitor{};
            monitor.cbSize = sizeof(monitor);
            GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
            const RECT &work = monitor.rcWork;
            x = work.left + (work.right - work.left - width) / 2;
            y = work.top + (work.bottom - work.top - height) / 2;
        } else if (command.flags & FRAME_POS_NO_MOVE) {
            flags |= SWP_NOMOVE;
        }
        // Skipped only when both moving and sizing are suppressed.
        if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
            SetWindowPos(window, nullptr, x, y, width, height, flags);
        if (command.flags & FRAME_POS_SHOW)
            ShowWindow(window, SW_SHOW);
        break;
    }
    case FRAME_SET_CAPTION:
        // The wide caption lives in the PendingCommand for the length of this call.
        SetWindowTextW(window, caption);
        break;
    case FRAME_REFRESH_VIEW:
        if (const HWND view = m_view)
            RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        break;
    default:
        break;
    }
}

} // namespace velnor::frame
