// The layer's exported C entry points over FrameLayer.
#include "frame_layer.h"
#include "velnor/engine/method_channel.h"
#include "velnor/plugins/window_frame.h"

#include <QCoreApplication>
#include <QtMath>

using velnor::frame::FrameLayer;

namespace {

// Windows 10's caption metrics at 96 DPI, scaled to the window's DPI as the system would.
constexpr int kCaption = 23;     // SM_CYCAPTION
// Together these give the caption's height in captionHeight below; kCaption alone also sets the
// caption-button width.
constexpr int kSizeFrame = 4;    // SM_CYSIZEFRAME
constexpr int kPaddedBorder = 4; // SM_CXPADDEDBORDER
constexpr int kBorder = 1;       // SM_CXBORDER

double metric(int value, unsigned dpi)
{
    return value * double(dpi) / 96.0;
}

double scale()
{
    return FrameLayer::instance().windowDpi() / 96.0;
}

double captionHeight()
{
    const unsigned dpi = FrameLayer::instance().windowDpi();
    const double s = dpi / 96.0;
    // Each metric is scaled to the DPI and then divided back by the scale, so the result is in
    // logical pixels. For example, at 144 DPI (s = 1.5) this gives (34.5 + 6) / 1.5 + ceil(6 /
    // 1.5) = 27 + 4 = 31.
    return (metric(kCaption, dpi) + metric(kSizeFrame, dpi)) / s + std::ceil(metric(kPaddedBorder, dpi) / s);
}

double captionButtonWidth()
{
    // At 144 DPI this gives 2 × 34.5 / 1.5 = 46 logical pixels.
    return 2.0 * metric(kCaption, FrameLayer::instance().windowDpi()) / scale();
}

double captionButtonHeight()
{
    // One border narrower than the caption, so 30 when the caption is 31.
    return captionHeight() - kBorder;
}

const WindowFrameFunctions kWindowFunctions = {
    [](int w, int h) { FrameLayer::instance().setMinSize(QSize(w, h)); },
    [](int w, int h) { FrameLayer::instance().setMaxSize(QSize(w, h)); },
    [](bool allowed) { FrameLayer::instance().allowShow(allowed); },
    [] { return FrameLayer::instance().isShowAllowed(); },
    [](int cut) { FrameLayer::instance().setMaximizedCut(cut); },
    [] { return FrameLayer::instance().maximizedCut(); },
    [] { return FrameLayer::instance().isMaximized(); },
    [] {
        const QWidget *w = FrameLayer::instance().mainWindow();
        // A window held back by the gate is shown off screen (WA_DontShowOnScreen), so it counts
        // as not visible here.
        return w && w->isVisible() && !w->testAttribute(Qt::WA_DontShowOnScreen);
    },
    [](const FrameCommand *command) {
        // A null command is dropped.
        if (command)
            FrameLayer::instance().postCommand(*command);
    },
    [](int command) { FrameLayer::instance().postSystemCommand(command); },
    [] { return FrameLayer::instance().windowDpi(); },
    &captionHeight,
    &captionButtonWidth,
    &captionButtonHeight,
    [] { return static_cast<UiWindowHandle>(FrameLayer::instance().mainWindow()); },
};

const WindowFrameViewFunctions kViewFunctions = {
    [] { return static_cast<UiWindowHandle>(FrameLayer::instance().view()); },
    [] {
        // Value-initialised, so the caption is null and the flags are zero. The window's thread
        // then repaints the recognised view, if there is one.
        FrameCommand refresh{};
        refresh.kind = FRAME_REFRESH_VIEW;
        FrameLayer::instance().postCommand(refresh);
    },
};

// The watch starts as soon as the application object exists, before the host makes its window.
void installWatch()
{
    // The filter recognises the main window on its Polish or WinIdChange events, so it must be
    // installed before those events arrive.
    FrameLayer::instance().installWatch();
}
Q_COREAPP_STARTUP_FUNCTION(installWatch)

} // namespace

extern "C" {

int frame_configure(unsigned flags)
{
    FrameLayer::instance().configure(flags);
    return 1;
}

WindowFrameApi window_frame_api(void)
{
    // Both tables are static, so these pointers stay valid for the whole process.
    return WindowFrameApi{&kWindowFunctions, &kViewFunctions};
}

void WindowFramePluginRegisterWithRegistrar(UiPluginRegistrarRef registrar)
{
    // The channel lives until the registrar is destroyed, when the callback below deletes it.
    auto *channel = new velnor::engine::MethodChannel(UiPluginRegistrarMessenger(registrar),
                                                      QStringLiteral("WindowFrameChannel"));
    channel->setMethodCallHandler(
        [](const velnor::engine::MethodCall &call, velnor::engine::MethodResult result) {
            if (call.method == QLatin1String("startDrag")) {
                FrameLayer::instance().startDrag();
                // Success is reported even when startDrag returned early because there was no
                // window.
                result.success();
            } else {
                result.notImplemented(call.method);
            }
        });
    UiPluginRegistrarOnDestroy(
        registrar, [](void *data) { delete static_cast<velnor::engine::MethodChannel *>(data); }, channel);
}

} // extern "C"
