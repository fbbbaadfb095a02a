/*
 * Accepts loopback connections on a thread of its own and holds each one until a peek shows its
 * whole request head, then hands the socket to the HandOff. listen() opens the listener, the epoll
 * set and the eventfd before starting run(); stop() wakes the thread through the eventfd, joins
 * it, then closes them. Only run() uses Waiting, which keeps held sockets in accept order along
 * with a map from socket to list position, so both the oldest and any given one are removed
 * without a search.
 */
#include "connection_gate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace velnor::localcloud {

namespace {

using Clock = std::chrono::steady_clock;

// Out of descriptors with nobody waiting to close: accepting pauses this long instead of spinning.
constexpr auto acceptPause = std::chrono::milliseconds(100);
// Accepted in one go before the waiting connections get their turn again.
constexpr int acceptBurst = 256;

// A head ends at its first blank line, with CRLF or bare LF line ends.
bool headComplete(std::string_view bytes)
{
    return bytes.find("\r\n\r\n") != std::string_view::npos || bytes.find("\n\n") != std::string_view::npos;
}

// The connections accepted whose head has not arrived yet, oldest first.
class Waiting
{
public:
    explicit Waiting(int epoll) : m_epoll(epoll) {}
    ~Waiting()
    {
        while (!m_order.empty())
            close(m_order.front().socket);
    }

    bool add(int socket, Clock::time_point deadline)
    {
        epoll_event event{};
        // Edge-triggered because the head is only peeked, never read: level-triggering would
        // report the same bytes on every wait, whereas here each event means new bytes or a
        // hangup.
        event.events = EPOLLIN | EPOLLET | EPOLLRDHUP;
        event.data.fd = socket;
        // On failure the socket is closed here, not by the caller.
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, socket, &event) != 0) {
            ::close(socket);
            return false;
        }
        m_order.push_back({socket, deadline});
        m_where[socket] = std::prev(m_order.end());
        return true;
    }
    // Forgets the socket and gives it back (to hand on), or -1 when it is not waiting.
    int take(int socket)
    {
        const auto it = m_where.find(socket);
        if (it == m_where.end())
            return -1;
        // Removed from the epoll set before handing on, so no more events arrive for a socket that
        // is now read elsewhere.
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
        m_order.erase(it->second);
        m_where.erase(it);
        return socket;
    }
    void close(int socket)
    {
        if (take(socket) >= 0)
            ::close(socket);
    }
    void closeExpired(Clock::time_point now)
    {
        // Every deadline is accept time plus the same headDeadline on a steady clock, so the list
        // is in deadline order and the first unexpired entry ends the sweep.
        while (!m_order.empty() && m_order.front().deadline <= now)
            close(m_order.front().socket);
    }
    bool closeOldest()
    {
        if (m_order.empty())
            return false;
        close(m_order.front().socket);
        return true;
    }
    size_t size() const { return m_order.size(); }
    std::optional<Clock::time_point> nextDeadline() const
    {
        return m_order.empty() ? std::nullopt : std::optional(m_order.front().deadline);
    }

private:
    struct Entry
    {
        int socket;
        Clock::time_point deadline;
    };
    int m_epoll;
    std::list<Entry> m_order;
    std::unordered_map<int, std::list<Entry>::iterator> m_where;
};

} // namespace

ConnectionGate::ConnectionGate(Limits limits, HandOff handOff)
    : m_limits(limits), m_handOff(std::move(handOff))
{}

ConnectionGate::~ConnectionGate()
{
    stop();
}

bool ConnectionGate::listen(quint16 port, QString *error)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname gives back the port actually bound, which differs from port when 0 asked for any
    // free one.
    if (m_listener < 0 || setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, SOMAXCONN) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        *error = u"the port is taken or cannot be bound (%1)"_s.arg(QString::fromLocal8Bit(strerror(errno)));
        stop();
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = m_listener;
    const bool watched =
        m_epoll >= 0 && m_wake >= 0 && epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listener, &event) == 0;
    event.data.fd = m_wake;
    if (!watched || epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event) != 0) {
        *error = u"cannot watch the connections (%1)"_s.arg(QString::fromLocal8Bit(strerror(errno)));
        stop();
        return false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void ConnectionGate::stop()
{
    if (m_thread.joinable()) {
        const quint64 one = 1;
        // An eventfd takes writes of exactly eight bytes.
        [[maybe_unused]] const auto written = write(m_wake, &one, sizeof one);
        // Joined before the descriptors close, so run() never touches a closed one. Resetting them
        // to -1 makes a second stop(), as from the destructor, do nothing.
        m_thread.join();
    }
    for (int *fd : {&m_listener, &m_wake, &m_epoll}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void ConnectionGate::run()
{
    Waiting waiting(m_epoll);
    std::vector<char> head(m_limits.headBytes);
    std::optional<Clock::time_point> pausedUntil;
    epoll_event events[64];
    for (;;) {
        auto wakeAt = waiting.nextDeadline();
        if (pausedUntil && (!wakeAt || *pausedUntil < *wakeAt))
            wakeAt = pausedUntil;
        int timeout = -1;
        if (wakeAt) {
            // Rounded up: 0.4 ms left waits 1 ms, not 0, so the loop does not wake early and spin.
            // A passed deadline gives 0, and nothing pending gives -1, meaning no timeout.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - Clock::now());
            timeout = int(std::max<qint64>(0, left.count()));
        }
        const int ready = epoll_wait(m_epoll, events, 64, timeout);
        const auto now = Clock::now();
        for (int i = 0; i < ready; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake)
                return; // the waiting ones are closed on the way out
            if (fd == m_listener) {
                for (int n = 0; n < acceptBurst; ++n) {
                    const int client = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (client >= 0) {
                        // At the limit, the longest-waiting connection is closed to make room.
                        if (waiting.size() >= m_limits.waiting)
                            waiting.closeOldest();
                        waiting.add(client, now + m_limits.headDeadline);
                    } else if (errno == EINTR || errno == ECONNABORTED) {
                        continue;
                    } else if ((errno == EMFILE || errno == ENFILE) && waiting.closeOldest()) {
                        continue;
                    } else {
                        if (errno == EMFILE || errno == ENFILE) {
                            epoll_event none{};
                            none.data.fd = m_listener;
                            // With no descriptor left to free, asking for no events stops the
                            // level-triggered listener from waking epoll_wait over and over until
                            // the pause ends. Other errors, EAGAIN among them, just end the burst.
                            epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listener, &none);
                            pausedUntil = now + acceptPause;
                        }
                        break;
                    }
                }
                continue;
            }
            // The head stays in the socket for the daemon to read: only look at it.
            const ssize_t got = recv(fd, head.data(), head.size(), MSG_PEEK);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            const std::string_view bytes(head.data(), size_t(std::max<ssize_t>(got, 0)));
            if (got > 0 && (headComplete(bytes) || size_t(got) >= head.size())) {
                // take() gives -1 when the socket was closed earlier in this round, for instance
                // as the oldest during an accept burst. m_handOff runs on this thread, so the loop
                // waits while it runs.
                if (const int socket = waiting.take(fd); socket >= 0)
                    m_handOff(socket);
            } else if (got <= 0 || (events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
                waiting.close(fd); // gone, or done sending without a whole head
        }
        if (pausedUntil && now >= *pausedUntil) {
            epoll_event in{};
            in.events = EPOLLIN;
            in.data.fd = m_listener;
            epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listener, &in);
            pausedUntil.reset();
        }
        // Expiry is checked after the round's events, so a head that completed in this round is
        // handed on first.
        waiting.closeExpired(now);
    }
}

} // namespace velnor::localcloud
