// The layer's exported C entry points over Win32FrameLayer, and its channel.
#include "method_call_codec.h"
#include "velnor/engine/channel_error_codes.h"
#include "velnor/plugins/window_frame.h"
#include "win32_frame_layer.h"

using velnor::frame::Win32FrameLayer;

namespace {

// Watches window creation from the program's static initialisation on, on the initialising thread.
[[maybe_unused]] const Win32FrameLayer &watching = Win32FrameLayer::instance();

// Every entry point reaches the one process-wide instance.
Win32FrameLayer &layer()
{
    return Win32FrameLayer::instance();
}

// Captureless lambdas become plain function pointers, and their order must match the fields of
// WindowFrameFunctions.
const WindowFrameFunctions kWindowFunctions = {
    [](int width, int height) { layer().setMinSize(width, height); },
    [](int width, int height) { layer().setMaxSize(width, height); },
    [](bool allowed) { layer().allowShow(allowed); },
    [] { return layer().isShowAllowed(); },
    [](int cut) { layer().setMaximizedCut(cut); },
    [] { return layer().maximizedCut(); },
    [] {
        const HWND window = layer().mainWindow();
        // False while there is no main window.
        return window && IsZoomed(window) != FALSE;
    },
    [] {
        const HWND window = layer().mainWindow();
        return window && IsWindowVisible(window) != FALSE;
    },
    [](const FrameCommand *command) {
        // A null command is ignored.
        if (command)
            layer().postCommand(*command);
    },
    [](int command) { layer().postSystemCommand(command); },
    [] { return layer().windowDpi(); },
    [] { return layer().captionHeight(); },
    [] { return layer().captionButtonWidth(); },
    [] { return layer().captionButtonHeight(); },
    [] { return static_cast<UiWindowHandle>(layer().mainWindow()); },
};

const WindowFrameViewFunctions kViewFunctions = {
    [] { return static_cast<UiWindowHandle>(layer().viewWindow()); },
    [] {
        // Zero-initialised, with only the kind set; the redraw runs on the main window's thread.
        FrameCommand refresh{};
        refresh.kind = FRAME_REFRESH_VIEW;
        layer().postCommand(refresh);
    },
};

void answer(UiMessengerRef messenger, UiResponseHandle response, const std::vector<uint8_t> &reply)
{
    UiMessengerSendResponse(messenger, response, reply.data(), reply.size());
}

// Each call gets exactly one reply: a decode error, success for startDrag, or not-implemented
// naming the method.
void handleFrameChannel(UiMessengerRef messenger, const char *, const uint8_t *data, size_t size,
                        UiResponseHandle response, void *)
{
    const auto method = velnor::frame::decodeMethodName(data, size);
    if (!method) {
        answer(messenger, response,
               velnor::frame::encodeError(velnor::engine::kMalformedMessage,
                                          "The message could not be decoded as a method call."));
    } else if (*method == "startDrag") {
        // The move is posted, so the reply below goes out before it starts.
        layer().startDrag();
        answer(messenger, response, velnor::frame::encodeNullSuccess());
    } else {
        answer(messenger, response,
               velnor::frame::encodeError(velnor::engine::kNotImplemented,
                                          "The method \"" + *method + "\" is not implemented."));
    }
}

} // namespace

extern "C" {

int frame_configure(unsigned flags)
{
    // Always reports success; the custom frame's shadow is set only on WM_CREATE, so flags must be
    // configured before the main window is created for it to apply.
    layer().configure(flags);
    return 1;
}

WindowFrameApi window_frame_api(void)
{
    // Both tables are static, so the pointers stay valid for the whole process.
    return WindowFrameApi{&kWindowFunctions, &kViewFunctions};
}

void WindowFramePluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    // Registered with no user data; handleFrameChannel ignores it.
    UiMessengerSetHandler(UiPluginRegistrarMessenger(registrar), "WindowFrameChannel", &handleFrameChannel,
                          nullptr);
}

} // extern "C"
