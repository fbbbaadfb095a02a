/*
 * Tracks which incoming messages on one messenger are still unanswered and sends each answer at
 * most once, under a mutex. close() answers every open message with the no-answer error and
 * detaches the messenger. After that, open() records nothing and respond() finds nothing to send.
 */
#include "velnor/engine/response_link.h"

#include "velnor/engine/codec.h"

namespace velnor::engine {

namespace {
QByteArray noAnswer()
{
    return encodeError(
        {QString::fromLatin1(kNoAnswer), QStringLiteral("The request was dropped without an answer."), {}});
}
} // namespace

void ResponseLink::open(UiResponseHandle response)
{
    std::lock_guard lock(m_mutex);
    if (m_messenger)
        m_open.insert(response);
}

void ResponseLink::respond(UiResponseHandle response, const QByteArray &bytes)
{
    // Held while answering, so close() waits for an answer under way on another thread.
    std::lock_guard lock(m_mutex);
    // Only handles still in m_open are answered, so a second answer, or one given after close(),
    // is dropped.
    if (m_open.remove(response))
        send(response, bytes);
}

void ResponseLink::abandon(UiResponseHandle response)
{
    respond(response, noAnswer());
}

void ResponseLink::close()
{
    std::lock_guard lock(m_mutex);
    for (const UiResponseHandle response : std::as_const(m_open))
        send(response, noAnswer());
    m_open.clear();
    m_messenger = nullptr;
}

void ResponseLink::send(UiResponseHandle response, const QByteArray &bytes)
{
    UiMessengerSendResponse(m_messenger, response, reinterpret_cast<const uint8_t *>(bytes.constData()),
                            size_t(bytes.size()));
}

} // namespace velnor::engine
