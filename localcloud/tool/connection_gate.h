#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <thread>

namespace velnor::localcloud {

// Accepts connections on 127.0.0.1 and holds each one until its request head has arrived, then hands
// it on. A head must arrive whole within a deadline, however slowly its bytes trickle in; when the
// waiting slots run out, the connection that has waited longest is closed first. So connections that
// never send a request cannot keep a new client from being answered.
class ConnectionGate final
{
public:
    struct Limits
    {
        unsigned waiting;                       // connections held at once before their head is complete
        std::chrono::milliseconds headDeadline; // from accepting to the end of the head
        size_t headBytes;                       // a head this long is handed on as it is (to be refused)
    };
    // Takes over the socket; runs on the gate's thread.
    using HandOff = std::function<void(int socket)>;

    ConnectionGate(Limits limits, HandOff handOff);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate &) = delete;
    ConnectionGate &operator=(const ConnectionGate &) = delete;

    // Listens on 127.0.0.1 (port 0: any free port) and starts the gate's thread.
    bool listen(quint16 port, QString *error);
    quint16 port() const { return m_port; }
    // Closes the listening socket and every connection still waiting, and ends the thread.
    void stop();

private:
    void run();

    Limits m_limits;
    HandOff m_handOff;
    int m_listener = -1;
    int m_epoll = -1;
    int m_wake = -1; // an eventfd: written to end the thread
    quint16 m_port = 0;
    std::thread m_thread;
};

} // namespace velnor::localcloud
