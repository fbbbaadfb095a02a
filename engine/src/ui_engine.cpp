// The C interface over the engine's Qt implementation.
#include "ui_engine.h"
#include "engine.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

using velnor::engine::detail::AppSide;
using velnor::engine::detail::Engine;
using velnor::engine::detail::EngineViewWidget;
using velnor::engine::detail::HostSide;

// Holds only the engine it started; destroying the controller destroys that engine.
struct UiViewController_
{
    UiEngineRef engine = nullptr;
};

namespace {

// A null string gives a null QString.
QString fromWide(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// Every entry point below goes through this, so a null engine handle makes each call do nothing or
// return its empty value.
Engine *engineOf(UiEngineRef engine)
{
    return engine ? engine->impl.get() : nullptr;
}

} // namespace

extern "C" {

UiEngineRef UiEngineCreate(const wchar_t *asset_folder, const wchar_t *icu_data_file,
                           const wchar_t *app_library_file, const char *entry_point_name, int argc,
                           const char *const *argv)
{
    QList<QByteArray> arguments;
    // A null argv gives no arguments, and a null entry becomes an empty argument, so the list
    // still has argc entries.
    for (int i = 0; argv && i < argc; ++i)
        arguments.append(QByteArray(argv[i] ? argv[i] : ""));
    auto *engine = new UiEngine_;
    engine->impl =
        std::make_unique<Engine>(fromWide(asset_folder), fromWide(icu_data_file), fromWide(app_library_file),
                                 QByteArray(entry_point_name), std::move(arguments));
    // The engine keeps a pointer back to the C handle that owns it.
    engine->impl->setHandle(engine);
    return engine;
}

void UiEngineDestroy(UiEngineRef engine)
{
    delete engine;
}

// The host messenger and the app messenger are the two ends of one hub: what one sends reaches the
// handlers set on the other.
UiMessengerRef UiEngineMessenger(UiEngineRef engine)
{
    Engine *e = engineOf(engine);
    return e ? e->hub().side(HostSide) : nullptr;
}

UiMessengerRef UiEngineAppMessenger(UiEngineRef engine)
{
    Engine *e = engineOf(engine);
    return e ? e->hub().side(AppSide) : nullptr;
}

UiPluginRegistrarRef UiEngineRegistrarFor(UiEngineRef engine, const char *plugin_name)
{
    Engine *e = engineOf(engine);
    return e ? e->registrarFor(plugin_name) : nullptr;
}

void UiEngineOnNextFrame(UiEngineRef engine, UiVoidCallback callback, void *user_data)
{
    if (Engine *e = engineOf(engine))
        e->setNextFrameCallback(callback, user_data);
}

void UiEngineReloadFonts(UiEngineRef engine)
{
    if (Engine *e = engineOf(engine))
        e->reloadFonts();
}

bool UiEngineRunHeadless(UiEngineRef engine)
{
    Engine *e = engineOf(engine);
    return e && e->runHeadless();
}

void *UiEngineRootWidget(UiEngineRef engine)
{
    Engine *e = engineOf(engine);
    return e ? static_cast<QWidget *>(e->view()) : nullptr;
}

const char *UiEngineAssetFolder(UiEngineRef engine)
{
    Engine *e = engineOf(engine);
    return e ? e->assetFolderUtf8().constData() : "";
}

void UiEngineScheduleFrame(UiEngineRef engine)
{
    if (Engine *e = engineOf(engine))
        e->scheduleFrame();
}

void UiEngineAddPostFrameCallback(UiEngineRef engine, UiVoidCallback callback, void *user_data)
{
    if (Engine *e = engineOf(engine))
        e->addPostFrameCallback(callback, user_data);
}

UiViewControllerRef UiViewControllerCreate(int width, int height, UiEngineRef engine)
{
    Engine *e = engineOf(engine);
    if (!e)
        return nullptr;
    // run starts the engine at the given size; on failure the engine handle is deleted here, so
    // the caller must not destroy it again.
    if (!e->run(QSize(width, height))) {
        // The controller took the engine over, so it goes with the failure.
        delete engine;
        return nullptr;
    }
    return new UiViewController_{engine};
}

UiViewRef UiViewControllerView(UiViewControllerRef controller)
{
    if (!controller)
        return nullptr;
    // The view widget pointer itself serves as the opaque view handle.
    return reinterpret_cast<UiViewRef>(controller->engine->impl->view());
}

// A view handle is passed through unchanged as the window handle.
UiWindowHandle UiViewWindowHandle(UiViewRef view)
{
    return reinterpret_cast<UiWindowHandle>(view);
}

void UiViewControllerRedraw(UiViewControllerRef controller)
{
    if (!controller)
        return;
    if (EngineViewWidget *view = controller->engine->impl->view())
        view->update();
}

bool UiViewControllerOfferMessage(UiViewControllerRef, UiWindowHandle, uint32_t, uintptr_t, intptr_t,
                                  intptr_t *)
{
    // Qt delivers its own events to the view; there are no native window messages to take here.
    return false;
}

void UiViewControllerDestroy(UiViewControllerRef controller)
{
    if (!controller)
        return;
    // Destroying a controller destroys its engine too, so UiEngineDestroy must not be called on
    // that engine afterwards.
    delete controller->engine;
    delete controller;
}

unsigned UiMonitorDpi(void *monitor)
{
    const QScreen *screen =
        monitor ? static_cast<QScreen *>(monitor) : (qGuiApp ? QGuiApplication::primaryScreen() : nullptr);
    // A non-null monitor is taken as a QScreen pointer. DPI is 96 times the screen's device pixel
    // ratio, rounded: a ratio of 1.5 gives 144. With no screen available the result is 96.
    return screen ? unsigned(qRound(96.0 * screen->devicePixelRatio())) : 96u;
}

void UiResyncStdStreams(void)
{
    // Flushes whatever the C runtime has buffered on both streams; the host calls this after
    // reopening them on a new console.
    std::fflush(stdout);
    std::fflush(stderr);
}

bool UiMessengerSend(UiMessengerRef messenger, const char *channel, const uint8_t *data, size_t size,
                     UiBinaryReply reply, void *user_data)
{
    // The sender's side travels with the call, so the hub delivers to the handler on the opposite
    // side.
    return messenger && messenger->hub->send(messenger->side, channel, data, size, reply, user_data);
}

void UiMessengerSetHandler(UiMessengerRef messenger, const char *channel, UiMessageHandler handler,
                           void *user_data)
{
    // A null handler removes this side's registration for the channel.
    if (messenger)
        messenger->hub->setHandler(messenger->side, channel, handler, user_data);
}

bool UiMessengerSendResponse(UiMessengerRef messenger, UiResponseHandle response, const uint8_t *data,
                             size_t size)
{
    // The response handle belongs to the hub, not to the messenger passed in; an unknown or
    // already used handle gives false.
    return messenger && messenger->hub->respond(response, data, size);
}

UiMessengerRef UiPluginRegistrarMessenger(UiPluginRegistrarRef registrar)
{
    // Every registrar's messenger is the host side, so plugins exchange messages with the app
    // side.
    return registrar ? registrar->engine->hub().side(HostSide) : nullptr;
}

UiViewRef UiPluginRegistrarView(UiPluginRegistrarRef registrar)
{
    return registrar ? reinterpret_cast<UiViewRef>(registrar->engine->view()) : nullptr;
}

void UiPluginRegistrarOnDestroy(UiPluginRegistrarRef registrar, UiVoidCallback callback, void *user_data)
{
    // Callbacks are kept in the order they were added; a null callback is ignored.
    if (registrar && callback)
        registrar->onDestroy.emplace_back(callback, user_data);
}

} // extern "C"
