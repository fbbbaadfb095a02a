#pragma once

#include "connection_gate.h"
#include "large_replies.h"

#include <QString>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

struct MHD_Daemon;

namespace velnor::localcloud {

class Service;
struct Request;

// The HTTP/1.1 front on loopback, served by libmicrohttpd, with every resource bounded: connections
// waiting for their request head and connections being served, memory per connection, time to send
// a head, idle time, body size, the bodies buffered at once, the replies produced and not yet read,
// and the password work waiting. A request is handled on a worker pool while its connection is
// suspended; password hashing runs on a small pool of its own, so reads and writes never wait behind
// a flood of sign-ups. Whatever is refused for want of room gets 503 with Retry-After.
class HttpFront final
{
public:
    static constexpr unsigned maxConnections = 256;         // being read or answered
    static constexpr unsigned maxWaitingConnections = 1024; // accepted, request head not yet whole
    static constexpr std::chrono::milliseconds headDeadline{5000};
    static constexpr size_t connectionMemory = 64 * 1024; // headers and read buffer per connection
    static constexpr unsigned idleSeconds = 15;
    static constexpr qsizetype maxBodyBytes = 4 * 1024 * 1024; // a 1 MiB document with room to spare
    static constexpr qint64 bufferedBodyBudget = 32 * 1024 * 1024;
    // Replies produced and not yet taken by their clients. Small ones are always produced: at most
    // one per connection, so they stay under maxConnections * smallReplyBytes.
    static constexpr qint64 unsentReplyBudget = 64 * 1024 * 1024;
    static constexpr qsizetype smallReplyBytes = 64 * 1024;
    static constexpr int workers = 8;
    static constexpr int hashers = 1; // each hash holds Accounts::hashMemoryBytes while it runs
    // Password work queued or running; sign-ups may take only signUpShare of it and wait behind
    // sign-ins, so a flood of sign-ups leaves room for a student signing in.
    static constexpr int passwordWork = 16;
    static constexpr int signUpShare = 12;
    static constexpr int retryAfterSeconds = 2;
    // On stopping, requests already received get this long to be answered.
    static constexpr std::chrono::seconds stopGrace{10};

    explicit HttpFront(Service &service);
    // Stops accepting, answers what is in flight (refusing new requests), then stops the daemon.
    ~HttpFront();
    HttpFront(const HttpFront &) = delete;
    HttpFront &operator=(const HttpFront &) = delete;

    // Listens on 127.0.0.1 (port 0: any free port).
    bool listen(quint16 port);
    quint16 port() const { return m_gate.port(); }
    QString errorString() const { return m_error; }

    // For the daemon's callbacks.
    struct Exchange;
    int onRequest(void *connection, const char *url, const char *method, const char *uploadData,
                  size_t *uploadSize, void **state);
    void onCompleted(void **state);

private:
    int begin(void *connection, const char *method, Exchange *exchange);
    bool receive(Exchange *exchange, const char *data, size_t *size);
    int dispatch(void *connection, Exchange *exchange);
    bool reserve(Exchange *exchange, qint64 bytes);
    bool admitPasswordWork(const Request &request);
    void produce(Exchange *exchange);

    Service &m_service;
    QThreadPool m_workers;
    QThreadPool m_hashers;
    ConnectionGate m_gate;
    MHD_Daemon *m_daemon = nullptr;
    std::atomic<qint64> m_buffered{0};
    std::atomic<qint64> m_unsent{0};
    LargeReplies m_largeReplies;
    std::atomic<int> m_passwordWork{0};
    std::mutex m_lock; // guards the two below
    std::condition_variable m_settled;
    int m_live = 0; // requests received and not yet completed
    bool m_stopping = false;
    QString m_error;
};

} // namespace velnor::localcloud
