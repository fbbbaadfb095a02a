#pragma once

#include "velnor/plugins/window_frame.h"

#include <windows.h>

#include <atomic>

namespace velnor::frame {

// The Win32 side of the window-frame layer. It watches window creation on the thread that made it,
// subclasses the host's main window and the engine's view as they are created, gives the main
// window its custom frame, holds back every show until the application allows it, and applies the
// commands posted to the main window. Plain values are stored at once from any thread; everything
// that touches the window is posted to it.
class Win32FrameLayer final
{
public:
    static Win32FrameLayer &instance();
    Win32FrameLayer(const Win32FrameLayer &) = delete;
    Win32FrameLayer &operator=(const Win32FrameLayer &) = delete;

    void configure(unsigned flags) { m_flags = flags; }
    unsigned flags() const { return m_flags; }

    HWND mainWindow() const { return m_main; }
    HWND viewWindow() const { return m_view; }

    void setMinSize(int width, int height);
    void setMaxSize(int width, int height);
    void allowShow(bool allowed) { m_showAllowed = allowed; }
    bool isShowAllowed() const { return m_showAllowed; }
    void setMaximizedCut(int cut) { m_maximizedCut = cut; }
    int maximizedCut() const { return m_maximizedCut; }

    unsigned windowDpi() const;
    double captionHeight() const;
    double captionButtonWidth() const;
    double captionButtonHeight() const;

    void postCommand(const FrameCommand &command) const;
    void postSystemCommand(int command) const;
    void startDrag() const;

private:
    Win32FrameLayer();

    static LRESULT CALLBACK watchCreation(int code, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR id, DWORD_PTR data);
    static LRESULT CALLBACK viewWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR id, DWORD_PTR data);

    LRESULT handleMainMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT calcCustomFrame(HWND window, WPARAM wparam, LPARAM lparam);
    LRESULT hitTest(HWND window, WPARAM wparam, LPARAM lparam);
    void limitTrackSize(HWND window, MINMAXINFO *info) const;
    void applyCommand(HWND window, const FrameCommand &command, const wchar_t *caption) const;
    bool inTopResizeBand(POINT screenPoint) const;
    bool showHeldBack() const { return (m_flags & FRAME_START_HIDDEN) && !m_showAllowed; }

    std::atomic<unsigned> m_flags = 0;
    std::atomic<bool> m_showAllowed = false;
    std::atomic<int> m_maximizedCut = 0;
    std::atomic<int> m_minWidth = 0;
    std::atomic<int> m_minHeight = 0;
    std::atomic<int> m_maxWidth = 0;
    std::atomic<int> m_maxHeight = 0;
    std::atomic<HWND> m_main = nullptr;
    std::atomic<HWND> m_view = nullptr;
    HHOOK m_watch = nullptr;
};

} // namespace velnor::frame
