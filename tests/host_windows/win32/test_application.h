#pragma once

#include "test_engine.h"

// Plays the application's part inside the test engine: after the first frame it does what the
// application's window-ready callback does through the window-frame layer's table (unless the run
// says it never allows showing), then records the window's state, probes the host and closes the
// window. Set per run through the environment:
//   VELNOR_TEST_APP           "never-allow": ask for the show without allowing it
//   VELNOR_TEST_THEME_CHANGE  a DWORD for AppsUseLightTheme ("delete" removes it), written before a
//                             WM_DWMCOLORIZATIONCOLORCHANGED is sent to the main window
class TestApplication
{
public:
    static void afterFirstFrame(UiEngine_ *engine, HWND mainWindow);
    static void check(UiEngine_ *engine, HWND mainWindow);
    static void checkMaximized(UiEngine_ *engine, HWND mainWindow);
    // Every message the host offers to the engine passes here.
    static void observe(UiEngine_ *engine, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
};
