/*
 * The window-frame layer: a custom frame for the host's main window, a gate that holds back every
 * request to show it until the application allows it, and the operations the application uses on
 * the main window. The host configures it before its entry point; the application finds
 * window_frame_api() at run time.
 */
#ifndef VELNOR_WINDOW_FRAME_H
#define VELNOR_WINDOW_FRAME_H

#include "ui_engine.h"

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
/* On Windows the layer lives in the host program, whose module-definition file exports it. */
#define WINDOW_FRAME_EXPORT
#else
#define WINDOW_FRAME_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Flags of frame_configure. */
enum { FRAME_CUSTOM = 1, FRAME_START_HIDDEN = 2 };

/* The class (object) name the layer recognises as the host's main window. */
#define HOST_WINDOW_CLASS "VELNOR_HOST_WINDOW"
#define HOST_WINDOW_CLASS_WIDE L"" HOST_WINDOW_CLASS
/* The class (object) name of the engine's view window, which the layer also recognises. */
#define ENGINE_VIEW_WINDOW_CLASS "UiEngineView"
#define ENGINE_VIEW_WINDOW_CLASS_WIDE L"" ENGINE_VIEW_WINDOW_CLASS

/* The private window message that carries a FrameCommand to the main window (WM_APP + 0x100): wparam
 * is the kind, lparam the layer's own copy of the command. */
#define FRAME_COMMAND_MESSAGE 0x8100u

/* Kinds of FRAME_COMMAND_MESSAGE. */
enum { FRAME_SET_POSITION = 1, FRAME_SET_CAPTION = 2, FRAME_REFRESH_VIEW = 3 };
/* Flags of FRAME_SET_POSITION. */
enum { FRAME_POS_SHOW = 1, FRAME_POS_NO_MOVE = 2, FRAME_POS_NO_SIZE = 4, FRAME_POS_CENTER = 8 };
/* System commands posted to the main window. */
enum { FRAME_SC_MINIMIZE = 1, FRAME_SC_MAXIMIZE = 2, FRAME_SC_RESTORE = 3, FRAME_SC_CLOSE = 4 };

/* One FRAME_COMMAND_MESSAGE; sizes and positions in logical pixels, caption in UTF-8. */
typedef struct FrameCommand
{
    int kind;
    int flags;
    int x, y, width, height;
    const char *caption;
} FrameCommand;

/* The first table: the main window's operations. Callable from the UI thread; posted commands are
 * applied later on the window's thread. */
typedef struct WindowFrameFunctions
{
    void (*set_min_size)(int width, int height);
    void (*set_max_size)(int width, int height);
    void (*allow_show)(bool allowed);
    bool (*is_show_allowed)(void);
    void (*set_maximized_cut)(int cut);
    int (*maximized_cut)(void);
    bool (*is_maximized)(void);
    bool (*is_visible)(void);
    /* Posts a FRAME_COMMAND_MESSAGE; the caption is copied. */
    void (*post_command)(const FrameCommand *command);
    /* Posts a system command (FRAME_SC_*). */
    void (*post_system_command)(int command);
    /* The main window's DPI (96 = 100 %). */
    unsigned (*window_dpi)(void);
    /* Caption height and caption-button size in logical pixels. */
    double (*caption_height)(void);
    double (*caption_button_width)(void);
    double (*caption_button_height)(void);
    UiWindowHandle (*main_window)(void);
} WindowFrameFunctions;

/* The second table: the engine view's side. */
typedef struct WindowFrameViewFunctions
{
    UiWindowHandle (*view_window)(void);
    void (*refresh_view)(void);
} WindowFrameViewFunctions;

typedef struct WindowFrameApi
{
    const WindowFrameFunctions *window;
    const WindowFrameViewFunctions *view;
} WindowFrameApi;

WINDOW_FRAME_EXPORT int frame_configure(unsigned flags);
WINDOW_FRAME_EXPORT WindowFrameApi window_frame_api(void);
/* Serves the drag request of WindowFrameChannel. */
WINDOW_FRAME_EXPORT void WindowFramePluginRegisterWithRegistrar(UiPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
