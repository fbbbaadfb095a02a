/*
 * Drives the window-frame layer the way the application would, and records in the test log what
 * the host does in response. The entry points run in a fixed chain on the view's window procedure.
 * afterFirstFrame ends by posting kCheckMessage, and its handler runs check. check ends by posting
 * kCheckMaximizedMessage, and its handler runs checkMaximized, which closes the window. The frame
 * table is looked up once through the executable's own export and then cached; if it is absent,
 * afterFirstFrame logs that and the chain stops there. observe sees each message the host offers
 * and logs the moment the main window is shown.
 */
#include "test_application.h"

#include "test_log.h"
#include "velnor/plugins/window_frame.h"

#include <vector>

namespace {

// Looked up by name in the running executable's own exports, the name tst_windows_pe expects at
// ordinal 4. The static initialiser runs once, so a missing export stays null for the rest of the
// process.
const WindowFrameFunctions *frameFunctions()
{
    using Entry = WindowFrameApi (*)();
    static const WindowFrameFunctions *functions = [] {
        auto entry = reinterpret_cast<Entry>(
            reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(nullptr), "window_frame_api")));
        return entry ? entry().window : nullptr;
    }();
    return functions;
}

// Builds a FrameCommand with its two middle fields zero and passes its address to post_command;
// the command is a stack object that ends when post returns.
void post(const WindowFrameFunctions *frame, int kind, int flags, int width = 0, int height = 0,
          const char *caption = nullptr)
{
    const FrameCommand command{kind, flags, 0, 0, width, height, caption};
    frame->post_command(&command);
}

std::string captionOf(HWND window)
{
    wchar_t text[256] = {};
    // At most 255 characters plus the terminator are copied, so a longer caption is cut.
    const int length = GetWindowTextW(window, text, 256);
    // Allows 4 UTF-8 bytes per UTF-16 unit, e.g. 60 bytes for a 15-unit caption. resize then
    // shrinks the string to the count the conversion wrote; a failed conversion returns 0 and
    // leaves an empty string.
    std::string utf8(size_t(length) * 4, '\0');
    utf8.resize(
        WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), int(utf8.size()), nullptr, nullptr));
    return utf8;
}

RECT childRect(HWND child)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    // Treats the RECT as two POINTs to turn screen coordinates into the parent's client
    // coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

void logState(const char *label, UiEngine_ *engine, HWND mainWindow)
{
    RECT window{}, client{};
    GetWindowRect(mainWindow, &window);
    GetClientRect(mainWindow, &client);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(mainWindow, MONITOR_DEFAULTTONEAREST), &monitor);
    MINMAXINFO limits{};
    // The struct starts zeroed, so the logged minimum track size is whatever the main window's
    // procedure fills in.
    SendMessageW(mainWindow, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    testLog("state %s visible=%d window=%s work=%s caption=%s min-track=%ld,%ld client=%s child=%s "
            "focus-child=%d",
            label, IsWindowVisible(mainWindow) ? 1 : 0, rectText(window).c_str(),
            rectText(monitor.rcWork).c_str(), hex(captionOf(mainWindow)).c_str(), limits.ptMinTrackSize.x,
            limits.ptMinTrackSize.y, rectText(client).c_str(),
            rectText(childRect(engine->view.window)).c_str(), GetFocus() == engine->view.window ? 1 : 0);
}

// Sends a method call to the host's window-frame channel and records the reply.
void callFrameChannel(UiEngine_ *engine, const std::vector<uint8_t> &message)
{
    // The reply lambda has no captures, so it converts to a plain function pointer; no user data
    // is needed.
    UiMessengerSend(
        &engine->messenger, "WindowFrameChannel", message.data(), message.size(),
        [](const uint8_t *data, size_t size, void *) {
            testLog("frame-channel reply %s",
                    hex(std::string(reinterpret_cast<const char *>(data), size)).c_str());
        },
        nullptr);
}

void changeTheme(HWND mainWindow)
{
    const std::string value = environment("VELNOR_TEST_THEME_CHANGE");
    // Without VELNOR_TEST_THEME_CHANGE nothing is written and no message is sent.
    if (value.empty())
        return;
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    if (value == "delete") {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
    } else {
        const DWORD light = DWORD(std::stoul(value));
        RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
    }
    testLog("probe theme-change %s", value.c_str());
    // Sent rather than posted, so the host has handled the theme change before check continues.
    SendMessageW(mainWindow, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
}

} // namespace

void TestApplication::afterFirstFrame(UiEngine_ *engine, HWND mainWindow)
{
    const WindowFrameFunctions *frame = frameFunctions();
    testLog("app first-frame visible=%d frame-api=%d", IsWindowVisible(mainWindow) ? 1 : 0, frame ? 1 : 0);
    if (!frame)
        return;
    // Any value other than "never-allow", including an unset variable, allows the show.
    const bool allow = environment("VELNOR_TEST_APP") != "never-allow";
    if (allow)
        frame->allow_show(true);
    // The window-ready callback's requests, in its order.
    frame->set_min_size(900, 600);
    // The first position request sets 900 by 600 without moving, and the second centres the window
    // without resizing. Only the last one carries FRAME_POS_SHOW, so observe's "event shown" line
    // tells whether showing waited for that request.
    post(frame, FRAME_SET_POSITION, FRAME_POS_NO_MOVE, 900, 600);
    post(frame, FRAME_SET_POSITION, FRAME_POS_CENTER | FRAME_POS_NO_SIZE);
    // The caption is written as UTF-8 bytes so it contains non-ASCII characters; logState logs it
    // back in hex for comparison.
    post(frame, FRAME_SET_CAPTION, 0, 0, 0, "VELNOR \xe2\x80\x94 test \xe2\x9c\x93");
    post(frame, FRAME_SET_POSITION, FRAME_POS_SHOW | FRAME_POS_NO_MOVE | FRAME_POS_NO_SIZE);
    post(frame, FRAME_REFRESH_VIEW, 0);
    // Posted after the requests, so it runs once the main window has applied them.
    PostMessageW(engine->view.window, kCheckMessage, 0, 0);
}

void TestApplication::check(UiEngine_ *engine, HWND mainWindow)
{
    // frame is not checked for null here: check is reached only through kCheckMessage, which
    // afterFirstFrame posts only after it has found the table.
    const WindowFrameFunctions *frame = frameFunctions();
    logState("ready", engine, mainWindow);

    testLog("probe font-change");
    SendMessageW(mainWindow, WM_FONTCHANGE, 0, 0);
    changeTheme(mainWindow);

    // A resize by 100 x 50 physical pixels: the child follows through WM_SIZE.
    RECT window{};
    GetWindowRect(mainWindow, &window);
    // Grows the outer rectangle from its current size; for example, 900 by 600 becomes 1000 by
    // 650.
    SetWindowPos(mainWindow, nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top + 50,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    logState("resized", engine, mainWindow);

    // The custom frame: no caption; the top edge resizes, through the view too.
    GetWindowRect(mainWindow, &window);
    // Middle of the window in screen coordinates, because WM_NCHITTEST takes screen points.
    const LONG middle = (window.left + window.right) / 2;
    const auto hit = [](HWND target, LONG x, LONG y) {
        return static_cast<long long>(SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(x, y)));
    };
    // Probes 1 pixel inside the top edge, the top-left corner, a point 12 pixels down, and the
    // same top point sent to the view. The raw hit-test codes are logged.
    testLog("hit-test top=%lld top-left=%lld caption-area=%lld view-top=%lld",
            hit(mainWindow, middle, window.top + 1), hit(mainWindow, window.left + 1, window.top + 1),
            hit(mainWindow, middle, window.top + 12), hit(engine->view.window, middle, window.top + 1));

    // {"method": "fly"}, then [1, 2]
    callFrameChannel(engine, {0xa1, 0x66, 'm', 'e', 't', 'h', 'o', 'd', 0x63, 'f', 'l', 'y'});
    // Each reply is logged in hex by callFrameChannel's callback, including a reply to this array,
    // which is not a method map.
    callFrameChannel(engine, {0x82, 0x01, 0x02});

    // Maximised, the application's 1-pixel border is cut off.
    frame->set_maximized_cut(1);
    frame->post_system_command(FRAME_SC_MAXIMIZE);
    PostMessageW(engine->view.window, kCheckMaximizedMessage, 0, 0);
}

void TestApplication::checkMaximized(UiEngine_ *, HWND mainWindow)
{
    const WindowFrameFunctions *frame = frameFunctions();
    RECT client{};
    GetClientRect(mainWindow, &client);
    // The client rectangle is mapped to screen coordinates so it can be compared directly with the
    // work area logged next to it.
    MapWindowPoints(mainWindow, nullptr, reinterpret_cast<POINT *>(&client), 2);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(mainWindow, MONITOR_DEFAULTTONEAREST), &monitor);
    testLog("maximized zoomed=%d reported=%d client-on-screen=%s work=%s", IsZoomed(mainWindow) ? 1 : 0,
            frame->is_maximized() ? 1 : 0, rectText(client).c_str(), rectText(monitor.rcWork).c_str());
    testLog("app close");
    // Closing through the frame layer ends the run; the test application drives nothing after
    // this.
    frame->post_system_command(FRAME_SC_CLOSE);
}

void TestApplication::observe(UiEngine_ *, HWND, UINT message, WPARAM, LPARAM lparam)
{
    // Only the move that makes the window visible is logged, together with whether showing was
    // allowed at that moment.
    if (message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS *>(lparam)->flags & SWP_SHOWWINDOW)) {
        const WindowFrameFunctions *frame = frameFunctions();
        testLog("event shown allowed=%d", frame && frame->is_show_allowed() ? 1 : 0);
    }
}
