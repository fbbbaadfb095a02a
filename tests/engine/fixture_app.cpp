// A small application library for the engine's tests: its entry point reports the arguments it was
// given on the channel "fixture", then asks for frames.
#include "ui_engine.h"
#include "velnor/engine/codec.h"

#include <QCborArray>

extern "C" __attribute__((visibility("default"))) void ui_entry_main(UiEngineRef engine, int argc,
                                                                     const char *const *argv)
{
    QCborArray arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    const QByteArray message =
        velnor::engine::encodeMethodCall({QStringLiteral("started"), QCborValue(arguments)});
    UiMessengerSend(UiEngineAppMessenger(engine), "fixture",
                    reinterpret_cast<const uint8_t *>(message.constData()), size_t(message.size()), nullptr,
                    nullptr);
    // Two requests before the frame: one frame, one run of the next-frame callback.
    UiEngineScheduleFrame(engine);
    UiEngineScheduleFrame(engine);
}
