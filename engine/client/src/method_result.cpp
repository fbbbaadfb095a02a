/*
 * Answers one incoming message at most once through a ResponseLink. All copies of a MethodResult
 * share one State, and the first success or error wins. If every copy is dropped unanswered, the
 * State's destructor sends the no-answer error.
 */
#include "velnor/engine/method_result.h"

#include "velnor/engine/codec.h"

#include <atomic>

namespace velnor::engine {

struct MethodResult::State
{
    std::shared_ptr<ResponseLink> link;
    UiResponseHandle response;
    std::atomic<bool> answered{false};

    void send(const QByteArray &bytes)
    {
        if (!answered.exchange(true))
            link->respond(response, bytes);
    }

    ~State()
    {
        if (!answered.exchange(true))
            link->abandon(response);
    }
};

MethodResult::MethodResult(std::shared_ptr<ResponseLink> link, UiResponseHandle response)
    : m_state(std::make_shared<State>())
{
    // Registers the handle with the link first, so the link's close() can still answer it if this
    // result outlives the channel.
    link->open(response);
    m_state->link = std::move(link);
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
