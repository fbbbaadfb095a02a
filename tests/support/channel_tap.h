#pragma once

#include "ui_engine.h"
#include "velnor/engine/codec.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace velnor::testing {

// Stands in front of a real plugin on one channel and writes down what reaches it. The calls that
// arrive on `front` (the side where plugins serve their channels) go on unchanged to the plugin,
// registered in an engine of its own, and its answers come back unchanged. Goes before the engine
// of `front`.
class ChannelTap final
{
public:
    using Registration = void (*)(UiPluginRegistrarRef);

    ChannelTap(UiMessengerRef front, const char *channel, const char *pluginName, Registration registerPlugin)
        : m_front(front), m_channel(channel),
          m_back(UiEngineCreate(nullptr, nullptr, nullptr, nullptr, 0, nullptr))
    {
        UiEngineRunHeadless(m_back);
        registerPlugin(UiEngineRegistrarFor(m_back, pluginName));
        UiMessengerSetHandler(m_front, m_channel.constData(), &ChannelTap::pass, this);
    }
    ~ChannelTap()
    {
        UiMessengerSetHandler(m_front, m_channel.constData(), nullptr, nullptr);
        UiEngineDestroy(m_back);
    }
    ChannelTap(const ChannelTap &) = delete;
    ChannelTap &operator=(const ChannelTap &) = delete;

    // Each call so far as "method arguments", its arguments in their diagnostic form.
    QStringList calls() const { return m_calls; }

private:
    struct Pending
    {
        UiMessengerRef front;
        UiResponseHandle response;
    };

    static void pass(UiMessengerRef, const char *channel, const uint8_t *data, size_t size,
                     UiResponseHandle response, void *userData)
    {
        auto *self = static_cast<ChannelTap *>(userData);
        const auto call =
            engine::decodeMethodCall(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        self->m_calls << (call ? call->method + u' ' + call->arguments.toDiagnosticNotation()
                               : QStringLiteral("(not a method call)"));
        UiMessengerSend(UiEngineAppMessenger(self->m_back), channel, data, size, &ChannelTap::answer,
                        new Pending{self->m_front, response});
    }

    static void answer(const uint8_t *data, size_t size, void *userData)
    {
        const std::unique_ptr<Pending> pending(static_cast<Pending *>(userData));
        UiMessengerSendResponse(pending->front, pending->response, data, size);
    }

    UiMessengerRef m_front;
    QByteArray m_channel;
    UiEngineRef m_back;
    QStringList m_calls;
};

} // namespace velnor::testing
