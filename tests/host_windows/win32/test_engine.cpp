// A test build of the engine library: it implements the engine's C interface with plain Win32,
// makes a real child window for the view, produces a frame when it starts and on every redraw,
// runs the next-frame callback after a frame, and records every call in the test log. In place of
// the application library it runs TestApplication. Set per run through the environment:
//   VELNOR_TEST_ENGINE_DPI      what UiMonitorDpi answers (default 96)
//   VELNOR_TEST_ENGINE_REFUSE   "1": the view controller cannot be made
//   VELNOR_TEST_ENGINE_CONSUME  comma-separated message numbers the engine consumes (result 0)
#include "test_engine.h"
#include "test_application.h"
#include "test_log.h"
#include "velnor/plugins/window_frame.h"

#include <cstdlib>
#include <sstream>

namespace {

// Reads the environment on every call and parses each comma-separated item with base 0, so
// "0x0084" and "132" both match message 132. Empty items are skipped; text that is not a number
// parses as 0.
bool consumes(uint32_t message)
{
    std::stringstream list(environment("VELNOR_TEST_ENGINE_CONSUME"));
    std::string item;
    while (std::getline(list, item, ','))
        if (!item.empty() && std::strtoul(item.c_str(), nullptr, 0) == message)
            return true;
    return false;
}

// Two passes: the first call, with no buffer, returns the byte count, and the second fills exactly
// that many bytes. Empty input returns early because a zero-length conversion reports 0.
std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

void produceFrame(UiEngine_ *engine)
{
    // Frame numbers start at 1 and count every frame produced by this engine.
    const int frame = ++engine->frames;
    const HWND root = GetAncestor(engine->view.window, GA_ROOT);
    RECT window{}, client{};
    GetWindowRect(root, &window);
    GetClientRect(root, &client);
    testLog("frame %d visible=%d window=%s client=%s", frame, IsWindowVisible(root) ? 1 : 0,
            rectText(window).c_str(), rectText(client).c_str());
    if (UiVoidCallback callback = engine->nextFrame) {
        // Cleared before the call, so a callback that registers a new one through
        // UiEngineOnNextFrame keeps it for the following frame.
        engine->nextFrame = nullptr;
        testLog("next-frame callback");
        callback(engine->nextFrameData);
        testLog("next-frame callback done visible=%d", IsWindowVisible(root) ? 1 : 0);
    }
    // Only the first frame starts the application's sequence; later frames only log.
    if (frame == 1)
        TestApplication::afterFirstFrame(engine, root);
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // GWLP_USERDATA stays zero until WM_NCCREATE stores the engine, so earlier messages see null,
    // and each custom case checks for it.
    auto *engine = reinterpret_cast<UiEngine_ *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        // lpCreateParams is the engine passed as the last argument of CreateWindowExW in makeView.
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW *>(lparam)->lpCreateParams));
        break;
    // Posted by UiViewControllerCreate, UiViewControllerRedraw and UiEngineScheduleFrame; each one
    // produces a frame.
    case kFrameMessage:
        if (engine)
            produceFrame(engine);
        return 0;
    case kCheckMessage:
        if (engine)
            TestApplication::check(engine, GetAncestor(window, GA_ROOT));
        return 0;
    case kCheckMaximizedMessage:
        if (engine)
            TestApplication::checkMaximized(engine, GetAncestor(window, GA_ROOT));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // Fills the invalid area white; BeginPaint and EndPaint validate it, which stops further
        // WM_PAINT messages for that area.
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Registers both classes on every call; a repeated registration fails and the existing class is
// used. The view is created as a visible child of a hidden popup window, because a WS_CHILD window
// needs a parent.
HWND makeView(UiEngine_ *engine, int width, int height)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = &viewProc;
    viewClass.hInstance = instance;
    viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    viewClass.lpszClassName = ENGINE_VIEW_WINDOW_CLASS_WIDE;
    RegisterClassW(&viewClass);
    WNDCLASSW parkingClass{};
    parkingClass.lpfnWndProc = &DefWindowProcW;
    parkingClass.hInstance = instance;
    parkingClass.lpszClassName = L"VelnorTestEngineParking";
    RegisterClassW(&parkingClass);
    // The parking window has no WS_VISIBLE and is never shown here, so it stays hidden; it is
    // destroyed with the view in UiViewControllerDestroy.
    engine->parking = CreateWindowExW(0, parkingClass.lpszClassName, L"", WS_POPUP, 0, 0, width, height,
                                      nullptr, nullptr, instance, nullptr);
    return CreateWindowExW(0, ENGINE_VIEW_WINDOW_CLASS_WIDE, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                           0, width, height, engine->parking, nullptr, instance, engine);
}

} // namespace

extern "C" {

UiEngineRef UiEngineCreate(const wchar_t *asset_folder, const wchar_t *icu_data_file,
                           const wchar_t *app_library_file, const char *entry_point_name, int argc,
                           const char *const *argv)
{
    auto *engine = new UiEngine_;
    // Null strings become empty ones, so logging and later reads never see null.
    engine->assetFolder = asset_folder ? asset_folder : L"";
    engine->icuDataFile = icu_data_file ? icu_data_file : L"";
    engine->appLibraryFile = app_library_file ? app_library_file : L"";
    engine->entryPointName = entry_point_name ? entry_point_name : "";
    // Paths and names are logged as hex of their UTF-8 bytes, so every character survives the log
    // unchanged.
    testLog("UiEngineCreate assets=%s icu=%s app=%s entry=%s argc=%d argv-null=%d",
            hex(utf8(engine->assetFolder)).c_str(), hex(utf8(engine->icuDataFile)).c_str(),
            hex(utf8(engine->appLibraryFile)).c_str(), hex(engine->entryPointName).c_str(), argc,
            argv ? 0 : 1);
    // Each argv entry is copied into arguments, so argv does not have to outlive this call.
    for (int i = 0; i < argc; ++i) {
        engine->arguments.emplace_back(argv[i]);
        testLog("argument %d %s", i, hex(argv[i]).c_str());
    }
    return engine;
}

void UiEngineDestroy(UiEngineRef engine)
{
    testLog("UiEngineDestroy");
    delete engine;
}

UiMessengerRef UiEngineMessenger(UiEngineRef engine)
{
    testLog("UiEngineMessenger");
    return &engine->messenger;
}

UiPluginRegistrarRef UiEngineRegistrarFor(UiEngineRef engine, const char *plugin_name)
{
    // Until a view controller has started the engine, no registrar is handed out.
    if (!engine->running) {
        testLog("UiEngineRegistrarFor name=%s registrar=none", plugin_name);
        return nullptr;
    }
    // The first request for a name creates an empty slot; later requests for the same name return
    // the same registrar.
    auto &registrar = engine->registrars[plugin_name];
    if (!registrar)
        registrar.reset(new UiPluginRegistrar_{plugin_name, &engine->messenger, {}});
    testLog("UiEngineRegistrarFor name=%s registrar=%p", plugin_name, static_cast<void *>(registrar.get()));
    return registrar.get();
}

void UiEngineOnNextFrame(UiEngineRef engine, UiVoidCallback callback, void *user_data)
{
    testLog("UiEngineOnNextFrame");
    // Only one callback can be pending: a second call before the next frame replaces the first.
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

void UiEngineReloadFonts(UiEngineRef)
{
    testLog("UiEngineReloadFonts");
}

UiViewControllerRef UiViewControllerCreate(int width, int height, UiEngineRef engine)
{
    const bool refuse = environment("VELNOR_TEST_ENGINE_REFUSE") == "1";
    testLog("UiViewControllerCreate width=%d height=%d refused=%d", width, height, refuse ? 1 : 0);
    if (refuse) {
        delete engine; // taken over, also on failure
        return nullptr;
    }
    engine->view.window = makeView(engine, width, height);
    engine->running = true;
    // The first frame is posted rather than produced here, so it comes from the message loop after
    // the host holds the controller.
    PostMessageW(engine->view.window, kFrameMessage, 0, 0);
    return new UiViewController_{engine};
}

UiViewRef UiViewControllerView(UiViewControllerRef controller)
{
    testLog("UiViewControllerView");
    return &controller->engine->view;
}

UiWindowHandle UiViewWindowHandle(UiViewRef view)
{
    testLog("UiViewWindowHandle window=%p", static_cast<void *>(view->window));
    return view->window;
}

void UiViewControllerRedraw(UiViewControllerRef controller)
{
    testLog("UiViewControllerRedraw");
    // InvalidateRect without erasing queues a WM_PAINT; the posted kFrameMessage produces a frame
    // whether or not painting happens.
    InvalidateRect(controller->engine->view.window, nullptr, FALSE);
    PostMessageW(controller->engine->view.window, kFrameMessage, 0, 0);
}

bool UiViewControllerOfferMessage(UiViewControllerRef controller, UiWindowHandle window, uint32_t message,
                                  uintptr_t wparam, intptr_t lparam, intptr_t *result)
{
    // A consumed message gets result 0 and returns true. Any other message leaves *result
    // untouched and returns false, so the host handles it.
    const bool consumed = consumes(message);
    testLog("offer message=0x%04x consumed=%d", message, consumed ? 1 : 0);
    // Every offered message reaches observe, whether consumed or not.
    TestApplication::observe(controller->engine, static_cast<HWND>(window), message, wparam, lparam);
    if (consumed)
        *result = 0;
    return consumed;
}

void UiViewControllerDestroy(UiViewControllerRef controller)
{
    MSG quit;
    // PM_NOREMOVE only looks at the queue, so a pending WM_QUIT still ends the host's loop; the
    // log shows whether destruction came after the quit was posted.
    const bool quitPending = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
    testLog("UiViewControllerDestroy quit-pending=%d", quitPending ? 1 : 0);
    UiEngine_ *engine = controller->engine;
    // Every registrar's destroy callbacks run, each registrar's in the order they were registered,
    // before the windows and the engine are destroyed.
    for (auto &[name, registrar] : engine->registrars)
        for (auto &[callback, data] : registrar->onDestroy)
            callback(data);
    DestroyWindow(engine->view.window);
    DestroyWindow(engine->parking);
    delete engine;
    delete controller;
}

unsigned UiMonitorDpi(void *monitor)
{
    const std::string configured = environment("VELNOR_TEST_ENGINE_DPI");
    // Unset means 96; a value that is not a number parses as 0.
    const unsigned dpi = configured.empty() ? 96u : unsigned(std::strtoul(configured.c_str(), nullptr, 10));
    // Only logs whether the monitor asked about is the one nearest the point (10, 10); every
    // monitor gets the same DPI.
    const HMONITOR atOrigin = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST);
    testLog("UiMonitorDpi monitor-at-origin=%d dpi=%u", monitor == atOrigin ? 1 : 0, dpi);
    return dpi;
}

void UiResyncStdStreams(void)
{
    testLog("UiResyncStdStreams");
}

bool UiMessengerSend(UiMessengerRef messenger, const char *channel, const uint8_t *data, size_t size,
                     UiBinaryReply reply, void *user_data)
{
    testLog("UiMessengerSend channel=%s", channel);
    const auto handler = messenger->handlers.find(channel);
    // A channel without a handler gets an empty reply at once, and the send still reports success.
    if (handler == messenger->handlers.end()) {
        if (reply)
            reply(nullptr, 0, user_data);
        return true;
    }
    // Each send gets the next handle; its reply and data wait in pending until
    // UiMessengerSendResponse is called with that handle.
    const UiResponseHandle response = messenger->nextResponse++;
    messenger->pending[response] = {reply, user_data};
    handler->second.first(messenger, channel, data, size, response, handler->second.second);
    return true;
}

void UiMessengerSetHandler(UiMessengerRef messenger, const char *channel, UiMessageHandler handler,
                           void *user_data)
{
    testLog("UiMessengerSetHandler channel=%s set=%d", channel, handler ? 1 : 0);
    // A null handler removes the channel, so later sends to it get the immediate empty reply.
    if (handler)
        messenger->handlers[channel] = {handler, user_data};
    else
        messenger->handlers.erase(channel);
}

bool UiMessengerSendResponse(UiMessengerRef messenger, UiResponseHandle response, const uint8_t *data,
                             size_t size)
{
    const auto pending = messenger->pending.find(response);
    testLog("UiMessengerSendResponse bytes=%s",
            hex(std::string(reinterpret_cast<const char *>(data), size)).c_str());
    // An unknown or already-answered handle returns false.
    if (pending == messenger->pending.end())
        return false;
    const auto [reply, userData] = pending->second;
    // Erased before the reply runs, so each handle is answered at most once, even if the reply
    // sends again.
    messenger->pending.erase(pending);
    if (reply)
        reply(data, size, userData);
    return true;
}

UiMessengerRef UiPluginRegistrarMessenger(UiPluginRegistrarRef registrar)
{
    testLog("UiPluginRegistrarMessenger name=%s", registrar->name.c_str());
    return registrar->messenger;
}

UiViewRef UiPluginRegistrarView(UiPluginRegistrarRef)
{
    testLog("UiPluginRegistrarView");
    // No view is ever returned to plugins.
    return nullptr;
}

void UiPluginRegistrarOnDestroy(UiPluginRegistrarRef registrar, UiVoidCallback callback, void *user_data)
{
    testLog("UiPluginRegistrarOnDestroy name=%s", registrar->name.c_str());
    registrar->onDestroy.emplace_back(callback, user_data);
}

// The application's side is not used by the host; present so the library has the whole interface.
UiMessengerRef UiEngineAppMessenger(UiEngineRef engine)
{
    // The same messenger the host uses.
    return &engine->messenger;
}

void *UiEngineRootWidget(UiEngineRef)
{
    return nullptr;
}

const char *UiEngineAssetFolder(UiEngineRef)
{
    return "";
}

void UiEngineScheduleFrame(UiEngineRef engine)
{
    // Nothing is posted before a view window exists.
    if (engine->view.window)
        PostMessageW(engine->view.window, kFrameMessage, 0, 0);
}

void UiEngineAddPostFrameCallback(UiEngineRef, UiVoidCallback, void *)
{}

bool UiEngineRunHeadless(UiEngineRef)
{
    // Headless running is not offered; the call always reports failure.
    return false;
}

} // extern "C"
