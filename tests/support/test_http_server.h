#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace velnor::testing {

// A small HTTP/1.1 server on 127.0.0.1 whose answers a test sets per path, including the broken
// ones a real server gives: a status, a body without its length, a connection that drops halfway,
// a body that stops halfway and hangs, one that trickles or never ends, a length that lies.
class TestHttpServer final : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Complete,  // the whole body with its Content-Length
        NoLength,  // the whole body, its end marked by closing the connection
        DropHalf,  // the length announced, half the body sent, then the connection closed
        StallHalf, // the length announced (unless noLength), half the body sent, then nothing more
        Trickle,   // the length announced, then trickleBytes of the body every trickleMs
        Endless,   // no length, the body sent again and again for as long as the client reads
    };
    struct Route
    {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Complete;
        bool announceLength = true;  // for StallHalf
        qint64 announcedLength = -1; // a Content-Length other than the body's own, when not negative
        int trickleMs = 1000;
        int trickleBytes = 1;
    };

    TestHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    void setRoute(const QString &path, Route route) { m_routes.insert(path, std::move(route)); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int requestCount() const { return m_requests; }
    // Connections the server still holds open (a stalled answer keeps its connection).
    int openConnections() const
    {
        int open = 0;
        for (const auto &socket : m_sockets)
            open += socket && socket->state() == QAbstractSocket::ConnectedState;
        return open;
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_sockets.append(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        ++m_requests;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        const QString path = QString::fromLatin1(requestLine.value(1));
        const Route route = m_routes.value(path, Route{404, "no such page", Mode::Complete, true});
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(route.status) + " " + reason(route.status) + "\r\n";
        head += "Content-Type: application/octet-stream\r\n";
        const bool announce = route.mode == Mode::Complete || route.mode == Mode::DropHalf ||
                              route.mode == Mode::Trickle ||
                              (route.mode == Mode::StallHalf && route.announceLength);
        if (announce) {
            const qint64 length = route.announcedLength >= 0 ? route.announcedLength : route.body.size();
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        if (route.mode == Mode::Trickle || route.mode == Mode::Endless) {
            socket->write(head);
            route.mode == Mode::Trickle ? trickle(socket, route) : sendEndlessly(socket, route.body);
            return;
        }
        const bool half = route.mode == Mode::DropHalf || route.mode == Mode::StallHalf;
        socket->write(head + (half ? route.body.left(route.body.size() / 2) : route.body));
        socket->flush();
        if (route.mode != Mode::StallHalf)
            socket->disconnectFromHost();
    }

    void trickle(QTcpSocket *socket, const Route &route)
    {
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket,
                [socket, body = route.body, step = route.trickleBytes, sent = qsizetype(0)]() mutable {
                    if (sent < body.size())
                        socket->write(body.mid(sent, step));
                    sent += step;
                });
        timer->start(route.trickleMs);
    }

    // Written as fast as the client takes it: a little more each time the last lot has left.
    static void sendEndlessly(QTcpSocket *socket, const QByteArray &body)
    {
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket, body] {
            if (socket->bytesToWrite() < body.size())
                socket->write(body);
        });
        socket->write(body);
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_sockets;
    int m_requests = 0;
};

} // namespace velnor::testing
