#pragma once

#include "ui_engine.h"

#include <QByteArray>
#include <QSet>

#include <mutex>

namespace velnor::engine {

// The messenger that one channel's answers go to, for as long as the channel lives. The engine
// destroys the plugins' channels before it frees their messenger, but work still running may answer
// later: closing answers every open call with "no-answer" and drops what comes after. Usable from
// any thread.
class ResponseLink final
{
public:
    explicit ResponseLink(UiMessengerRef messenger) : m_messenger(messenger) {}

    void open(UiResponseHandle response);
    // Only the first answer to an open call is sent.
    void respond(UiResponseHandle response, const QByteArray &bytes);
    void abandon(UiResponseHandle response);
    void close();

private:
    void send(UiResponseHandle response, const QByteArray &bytes);

    std::mutex m_mutex;
    UiMessengerRef m_messenger;
    QSet<UiResponseHandle> m_open;
};

} // namespace velnor::engine
