/*
 * Routes messages between the host side and the app side. send copies the payload and queues
 * delivery on the hub's thread. deliver looks up the receiving side's handler for the channel and
 * files a pending reply under a fresh handle. respond later takes that handle back and queues the
 * reply callback. m_pending and m_nextId are shared with responders on other threads, so they are
 * touched only under m_mutex. Because respond erases the handle, each handle can be answered once.
 */
#include "messenger_hub.h"

#include <QThread>

namespace velnor::engine::detail {

MessengerHub::MessengerHub()
{
    // Each side records the hub and its own index, so a C messenger handle leads back to this hub
    // and side.
    m_sides[HostSide] = {this, HostSide};
    m_sides[AppSide] = {this, AppSide};
}

MessengerHub::~MessengerHub() = default;

bool MessengerHub::send(int fromSide, const char *channel, const uint8_t *data, size_t size,
                        UiBinaryReply reply, void *userData)
{
    if (!channel)
        return false;
    // Always delivered later from the event loop: a handler never runs inside its sender's call.
    QByteArray bytes(reinterpret_cast<const char *>(data), data ? qsizetype(size) : 0);
    // The channel name and payload are copied now, so the queued delivery does not depend on the
    // caller's buffers.
    std::string name(channel);
    // Sides are 0 and 1, so 1 - fromSide picks the other one: HostSide (0) sends to AppSide (1)
    // and back.
    const int toSide = 1 - fromSide;
    QMetaObject::invokeMethod(
        this, [this, toSide, name, bytes, reply, userData] { deliver(toSide, name, bytes, reply, userData); },
        Qt::QueuedConnection);
    return true;
}

void MessengerHub::deliver(int toSide, const std::string &channel, const QByteArray &bytes,
                           UiBinaryReply reply, void *userData)
{
    const auto it = m_handlers[toSide].find(channel);
    if (it == m_handlers[toSide].end()) {
        // A channel with no handler still answers, with a null pointer and size 0; respond never
        // passes null, even for an empty answer.
        if (reply)
            reply(nullptr, 0, userData);
        return;
    }
    UiResponseHandle id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        m_pending.emplace(id, Pending{reply, userData});
    }
    // The handler is copied out before the call, so a handler that replaces or removes its own
    // registration does not pull the entry from under this call.
    const Handler handler = it->second;
    handler.function(&m_sides[toSide], channel.c_str(), reinterpret_cast<const uint8_t *>(bytes.constData()),
                     size_t(bytes.size()), id, handler.userData);
}

void MessengerHub::setHandler(int side, const char *channel, UiMessageHandler handler, void *userData)
{
    if (!channel)
        return;
    if (handler)
        m_handlers[side][channel] = Handler{handler, userData};
    else
        m_handlers[side].erase(channel);
}

bool MessengerHub::respond(UiResponseHandle response, const uint8_t *data, size_t size)
{
    Pending pending;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_pending.find(response);
        if (it == m_pending.end())
            return false;
        pending = it->second;
        m_pending.erase(it);
    }
    // With no reply callback the handle is still consumed and the answer dropped, yet the call
    // reports success.
    if (!pending.reply)
        return true;
    QByteArray bytes(reinterpret_cast<const char *>(data), data ? qsizetype(size) : 0);
    QMetaObject::invokeMethod(
        this,
        [pending, bytes] {
            // An empty answer still counts as an answer: give the reply callback a valid pointer.
            static const uint8_t kEmpty = 0;
            const auto *p = bytes.isEmpty() ? &kEmpty : reinterpret_cast<const uint8_t *>(bytes.constData());
            pending.reply(p, size_t(bytes.size()), pending.userData);
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace velnor::engine::detail
