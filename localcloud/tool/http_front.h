#pragma once

#include <QString>
#include <QThreadPool>

#include <atomic>

struct MHD_Daemon;

namespace velnor::localcloud {

class Service;

// The HTTP/1.1 front on loopback, served by libmicrohttpd, with every resource bounded: connections,
// memory per connection, idle time, body size and the bodies buffered at once. A request is handled
// on a worker pool while its connection is suspended; password hashing runs on a small pool of its
// own, so reads and writes never wait behind a flood of sign-ups.
class HttpFront final
{
public:
    static constexpr unsigned maxConnections = 256;
    static constexpr size_t connectionMemory = 64 * 1024; // headers and read buffer per connection
    static constexpr unsigned idleSeconds = 15;
    static constexpr qsizetype maxBodyBytes = 4 * 1024 * 1024; // a 1 MiB document with room to spare
    static constexpr qint64 bufferedBodyBudget = 32 * 1024 * 1024;
    static constexpr int workers = 8;
    static constexpr int hashers = 1; // each hash holds Accounts::hashMemoryBytes while it runs

    explicit HttpFront(Service &service);
    ~HttpFront();
    HttpFront(const HttpFront &) = delete;
    HttpFront &operator=(const HttpFront &) = delete;

    // Listens on 127.0.0.1 (port 0: any free port).
    bool listen(quint16 port);
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

    // For the daemon's callbacks.
    struct Exchange;
    int onRequest(void *connection, const char *url, const char *method, const char *uploadData,
                  size_t *uploadSize, void **state);
    void onCompleted(void **state);

private:
    int begin(void *connection, const char *method, Exchange *exchange);
    void dispatch(void *connection, Exchange *exchange);

    Service &m_service;
    QThreadPool m_workers;
    QThreadPool m_hashers;
    MHD_Daemon *m_daemon = nullptr;
    std::atomic<qint64> m_buffered{0};
    quint16 m_port = 0;
    QString m_error;
};

} // namespace velnor::localcloud
