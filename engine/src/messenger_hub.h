#pragma once

#include "ui_engine.h"

#include <QByteArray>
#include <QObject>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace velnor::engine::detail {
class MessengerHub;
}

// One side of the messenger: the host's (plugins) or the application's.
struct UiMessenger_
{
    velnor::engine::detail::MessengerHub *hub = nullptr;
    int side = 0;
};

namespace velnor::engine::detail {

enum Side { HostSide = 0, AppSide = 1 };

// Carries messages between the two sides. Handlers and replies always run on the thread the hub
// lives on (the UI thread); senders and responders may be on any thread.
class MessengerHub final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessengerHub)
public:
    MessengerHub();
    ~MessengerHub() override;

    UiMessengerRef side(Side s) { return &m_sides[s]; }

    bool send(int fromSide, const char *channel, const uint8_t *data, size_t size, UiBinaryReply reply,
              void *userData);
    void setHandler(int side, const char *channel, UiMessageHandler handler, void *userData);
    bool respond(UiResponseHandle response, const uint8_t *data, size_t size);

private:
    struct Handler
    {
        UiMessageHandler function = nullptr;
        void *userData = nullptr;
    };
    struct Pending
    {
        UiBinaryReply reply = nullptr;
        void *userData = nullptr;
    };

    void deliver(int toSide, const std::string &channel, const QByteArray &bytes, UiBinaryReply reply,
                 void *userData);

    UiMessenger_ m_sides[2];
    std::map<std::string, Handler> m_handlers[2]; // UI thread only
    std::mutex m_mutex;                           // guards m_pending and m_nextId
    std::unordered_map<UiResponseHandle, Pending> m_pending;
    UiResponseHandle m_nextId = 1;
};

} // namespace velnor::engine::detail
