#pragma once

#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace velnor::localcloud {

class Service;
struct Response;

// A small HTTP/1.1 front on loopback: keep-alive, Content-Length bodies, one request at a time
// per connection, the service called on the thread pool.
class HttpFront final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpFront)
public:
    explicit HttpFront(Service &service, QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    struct Connection
    {
        QByteArray buffer;
        bool busy = false;
        bool closeAfterReply = false;
    };

    void accept();
    void process(QTcpSocket *socket);
    void reply(QTcpSocket *socket, const Response &response);
    void fail(QTcpSocket *socket, int status);

    Service &m_service;
    QTcpServer m_server;
    QHash<QTcpSocket *, Connection> m_connections;
};

} // namespace velnor::localcloud
