/*
 * The engine library's plain C interface.
 *
 * The host creates an engine from the paths of an EngineProject, hands it to a view controller that
 * takes it over and runs it, and registers its plugins through the engine's registrars. The
 * application library loaded by the engine reaches the same engine through the app-side calls at
 * the end of this file. Every call is made on the UI thread unless it says otherwise.
 */
#ifndef UI_ENGINE_H
#define UI_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#if defined(_WIN32)
#if defined(UI_ENGINE_BUILD)
#define UI_ENGINE_EXPORT __declspec(dllexport)
#else
#define UI_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define UI_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UiEngine_ *UiEngineRef;
typedef struct UiViewController_ *UiViewControllerRef;
typedef struct UiView_ *UiViewRef;
typedef struct UiMessenger_ *UiMessengerRef;
typedef struct UiPluginRegistrar_ *UiPluginRegistrarRef;
/* A native window: an HWND on Windows, a QWidget pointer elsewhere. */
typedef void *UiWindowHandle;
/* Identifies one message awaiting its answer; answering it twice is ignored. */
typedef uint64_t UiResponseHandle;

typedef void (*UiVoidCallback)(void *user_data);

/* ---- Engine ---------------------------------------------------------------------------------- */

/* Records what the engine is to load. Relative paths are resolved against the program's folder.
 * An empty or null entry_point_name runs "main". Returns null only when out of memory. */
UI_ENGINE_EXPORT UiEngineRef UiEngineCreate(const wchar_t *asset_folder, const wchar_t *icu_data_file,
                                            const wchar_t *app_library_file, const char *entry_point_name,
                                            int argc, const char *const *argv);
/* Destroys an engine that was never handed to a view controller. */
UI_ENGINE_EXPORT void UiEngineDestroy(UiEngineRef engine);
/* The host's side of the engine's messenger (plugins serve their channels on it). */
UI_ENGINE_EXPORT UiMessengerRef UiEngineMessenger(UiEngineRef engine);
/* The registrar for a plugin name, made at first request; null when the engine is not running. */
UI_ENGINE_EXPORT UiPluginRegistrarRef UiEngineRegistrarFor(UiEngineRef engine, const char *plugin_name);
/* Runs callback once after the engine's next frame, in place of any callback set before. */
UI_ENGINE_EXPORT void UiEngineOnNextFrame(UiEngineRef engine, UiVoidCallback callback, void *user_data);
UI_ENGINE_EXPORT void UiEngineReloadFonts(UiEngineRef engine);

/* ---- View controller ------------------------------------------------------------------------- */

/* Takes the engine over (also on failure) and runs it: loads the application library, resolves its
 * entry point and calls it from the event loop. Null when the library or its entry point is missing. */
UI_ENGINE_EXPORT UiViewControllerRef UiViewControllerCreate(int width, int height, UiEngineRef engine);
UI_ENGINE_EXPORT UiViewRef UiViewControllerView(UiViewControllerRef controller);
UI_ENGINE_EXPORT UiWindowHandle UiViewWindowHandle(UiViewRef view);
UI_ENGINE_EXPORT void UiViewControllerRedraw(UiViewControllerRef controller);
/* Offers a top-level window message to the engine; true when consumed, with *result set. */
UI_ENGINE_EXPORT bool UiViewControllerOfferMessage(UiViewControllerRef controller, UiWindowHandle window,
                                                   uint32_t message, uintptr_t wparam, intptr_t lparam,
                                                   intptr_t *result);
/* Destroys the controller together with the engine it took over. */
UI_ENGINE_EXPORT void UiViewControllerDestroy(UiViewControllerRef controller);

/* ---- Platform helpers ------------------------------------------------------------------------ */

/* The DPI of a monitor (an HMONITOR on Windows, a QScreen pointer elsewhere; null: the primary). */
UI_ENGINE_EXPORT unsigned UiMonitorDpi(void *monitor);
/* Re-binds the engine's own output to the process's current standard streams. */
UI_ENGINE_EXPORT void UiResyncStdStreams(void);

/* ---- Messenger ------------------------------------------------------------------------------- */

/* A reply of size 0 with null data means no handler answered on that channel. */
typedef void (*UiBinaryReply)(const uint8_t *data, size_t size, void *user_data);
typedef void (*UiMessageHandler)(UiMessengerRef messenger, const char *channel, const uint8_t *data,
                                 size_t size, UiResponseHandle response, void *user_data);

/* Sends to the handler on the other side. Callable from any thread; the handler and the reply
 * callback always run on the UI thread. reply may be null. */
UI_ENGINE_EXPORT bool UiMessengerSend(UiMessengerRef messenger, const char *channel, const uint8_t *data,
                                      size_t size, UiBinaryReply reply, void *user_data);
/* Sets (or with a null handler removes) this side's handler for a channel. */
UI_ENGINE_EXPORT void UiMessengerSetHandler(UiMessengerRef messenger, const char *channel,
                                            UiMessageHandler handler, void *user_data);
/* Answers a message. Callable from any thread; only the first answer is delivered (returns false
 * for any later one, or when the sender is gone). */
UI_ENGINE_EXPORT bool UiMessengerSendResponse(UiMessengerRef messenger, UiResponseHandle response,
                                              const uint8_t *data, size_t size);

/* ---- Plugin registrar ------------------------------------------------------------------------ */

UI_ENGINE_EXPORT UiMessengerRef UiPluginRegistrarMessenger(UiPluginRegistrarRef registrar);
UI_ENGINE_EXPORT UiViewRef UiPluginRegistrarView(UiPluginRegistrarRef registrar);
/* Runs callback when the engine goes away, so a plugin can free what it made. */
UI_ENGINE_EXPORT void UiPluginRegistrarOnDestroy(UiPluginRegistrarRef registrar, UiVoidCallback callback,
                                                 void *user_data);

/* ---- Application side ------------------------------------------------------------------------ */

/* The application library exports its entry point NAME as "ui_entry_" NAME with this type. */
typedef void (*UiEntryPoint)(UiEngineRef engine, int argc, const char *const *argv);

/* The application's side of the messenger. */
UI_ENGINE_EXPORT UiMessengerRef UiEngineAppMessenger(UiEngineRef engine);
/* The widget the application fills with its root (a QWidget pointer). */
UI_ENGINE_EXPORT void *UiEngineRootWidget(UiEngineRef engine);
/* The engine's asset folder as an absolute UTF-8 path. */
UI_ENGINE_EXPORT const char *UiEngineAssetFolder(UiEngineRef engine);
/* Asks for a frame; post-frame callbacks run after it. */
UI_ENGINE_EXPORT void UiEngineScheduleFrame(UiEngineRef engine);
UI_ENGINE_EXPORT void UiEngineAddPostFrameCallback(UiEngineRef engine, UiVoidCallback callback,
                                                   void *user_data);

/* Runs an engine without a view or application library, so tools and tests can register plugins
 * and talk to them through the app-side messenger. */
UI_ENGINE_EXPORT bool UiEngineRunHeadless(UiEngineRef engine);

#ifdef __cplusplus
}
#endif

#endif /* UI_ENGINE_H */
