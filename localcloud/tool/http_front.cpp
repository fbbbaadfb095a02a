#include "http_front.h"

#include <velnor/localcloud/service.h>

#include <QPointer>
#include <QTcpSocket>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace velnor::localcloud {

namespace {

constexpr qsizetype maxHeaderBytes = 64 * 1024;
constexpr qsizetype maxBodyBytes = 16 * 1024 * 1024;

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

HttpFront::HttpFront(Service &service, QObject *parent) : QObject(parent), m_service(service)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpFront::accept);
}

bool HttpFront::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void HttpFront::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_connections.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            m_connections[socket].buffer += socket->readAll();
            process(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpFront::process(QTcpSocket *socket)
{
    Connection &conn = m_connections[socket];
    if (conn.busy)
        return;
    const qsizetype headerEnd = conn.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (conn.buffer.size() > maxHeaderBytes)
            fail(socket, 431);
        return;
    }
    const QList<QByteArray> lines = conn.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        fail(socket, 400);
        return;
    }
    Request request;
    request.method = requestLine[0];
    const QByteArray &target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    qsizetype contentLength = 0;
    bool closeAfter = requestLine[2] == "HTTP/1.0";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            contentLength = value.toLongLong(&ok);
            if (!ok || contentLength < 0) {
                fail(socket, 400);
                return;
            }
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            fail(socket, 411);
            return;
        } else if (name.compare("connection", Qt::CaseInsensitive) == 0) {
            closeAfter = value.compare("close", Qt::CaseInsensitive) == 0;
        }
        request.headers.append({name, value});
    }
    if (contentLength > maxBodyBytes) {
        fail(socket, 413);
        return;
    }
    const qsizetype total = headerEnd + 4 + contentLength;
    if (conn.buffer.size() < total)
        return;
    request.body = conn.buffer.mid(headerEnd + 4, contentLength);
    conn.buffer.remove(0, total);
    conn.busy = true;
    conn.closeAfterReply = closeAfter;
    // handle() blocks (password hashing, disk sync): keep it off the event loop.
    QPointer<QTcpSocket> guard(socket);
    QThreadPool::globalInstance()->start([this, guard, request = std::move(request)] {
        const Response response = m_service.handle(request);
        QMetaObject::invokeMethod(
            this,
            [this, guard, response] {
                if (guard)
                    reply(guard, response);
            },
            Qt::QueuedConnection);
    });
}

void HttpFront::reply(QTcpSocket *socket, const Response &response)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "; charset=UTF-8\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += it->closeAfterReply ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    socket->write(head + response.body);
    if (it->closeAfterReply) {
        socket->disconnectFromHost();
        return;
    }
    it->busy = false;
    if (!it->buffer.isEmpty())
        process(socket);
}

void HttpFront::fail(QTcpSocket *socket, int status)
{
    Response response;
    response.status = status;
    response.body = "{\"error\":{\"code\":" + QByteArray::number(status) + ",\"message\":\"" +
                    reason(status) + "\",\"status\":\"INVALID_ARGUMENT\"}}";
    m_connections[socket].closeAfterReply = true;
    m_connections[socket].buffer.clear();
    reply(socket, response);
}

} // namespace velnor::localcloud
