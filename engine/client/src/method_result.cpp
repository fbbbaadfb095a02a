#include "velnor/engine/method_result.h"

#include "velnor/engine/codec.h"

#include <atomic>

namespace velnor::engine {

struct MethodResult::State
{
    UiMessengerRef messenger;
    UiResponseHandle response;
    std::atomic<bool> answered{false};

    void send(const QByteArray &bytes)
    {
        if (answered.exchange(true))
            return;
        UiMessengerSendResponse(messenger, response, reinterpret_cast<const uint8_t *>(bytes.constData()),
                                size_t(bytes.size()));
    }

    ~State()
    {
        send(encodeError({QString::fromLatin1(kNoAnswer),
                          QStringLiteral("The request was dropped without an answer."),
                          {}}));
    }
};

MethodResult::MethodResult(UiMessengerRef messenger, UiResponseHandle response)
    : m_state(std::make_shared<State>())
{
    m_state->messenger = messenger;
    m_state->response = response;
}

void MethodResult::success(const QCborValue &value) const
{
    m_state->send(encodeSuccess(value));
}

void MethodResult::error(const QString &code, const QString &message, const QCborValue &details) const
{
    m_state->send(encodeError({code, message, details}));
}

void MethodResult::notImplemented(const QString &method) const
{
    error(QString::fromLatin1(kNotImplemented),
          QStringLiteral("The method \"%1\" is not implemented.").arg(method));
}

bool MethodResult::answered() const
{
    return m_state->answered.load();
}

} // namespace velnor::engine
