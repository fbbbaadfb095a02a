#pragma once

// The velnor-cloud tool serving a temporary folder over HTTP on 127.0.0.1, and plain-socket clients
// that send exact bytes and read (or never read) what comes back.

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class ServedCloud
{
public:
    static QString tool() { return qEnvironmentVariable("VELNOR_BIN_DIR") + QStringLiteral("/velnor-cloud"); }

    bool start(const QString &dir)
    {
        m_process.setProgram(tool());
        m_process.setArguments({QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--data"), dir});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray line;
        QElapsedTimer timer;
        timer.start();
        while (!line.contains('\n') && timer.elapsed() < 15000) {
            m_process.waitForReadyRead(500);
            line += m_process.readAllStandardOutput();
        }
        const QByteArray prefix = "listening on 127.0.0.1:";
        if (!line.startsWith(prefix))
            return false;
        m_port = quint16(line.mid(prefix.size()).trimmed().toUInt());
        return m_port != 0;
    }
    ~ServedCloud() { kill(); }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill(); // SIGKILL: no chance to flush anything on the way out
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    QProcess &process() { return m_process; }

    // Resident memory of the server, in MiB.
    double residentMiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &row : status.readAll().split('\n'))
            if (row.startsWith("VmRSS:"))
                return row.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        return 0;
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// One request written as raw bytes; the reply is read as it comes, on the event loop.
class RawExchange
{
public:
    RawExchange(quint16 port, const QByteArray &bytes)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closed = true; });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this] { m_closed = true; });
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_socket.write(bytes);
    }

    // A whole reply arrived, or the connection ended without one.
    bool finished() const { return isComplete() || m_closed; }
    bool wait(int ms = 60000)
    {
        return QTest::qWaitFor([this] { return finished(); }, ms);
    }
    int status() const { return isComplete() ? m_received.mid(9, 3).toInt() : 0; }
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &row : head().split('\n'))
            if (row.toLower().startsWith(name.toLower() + ':'))
                return row.mid(name.size() + 1).trimmed();
        return {};
    }
    QByteArray body() const { return m_received.mid(head().size() + 4); }
    QJsonObject error() const { return QJsonDocument::fromJson(body()).object().value(u"error").toObject(); }
    QTcpSocket &socket() { return m_socket; }

private:
    QByteArray head() const
    {
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : m_received.left(end);
    }
    bool isComplete() const
    {
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        return end >= 0 && m_received.size() - end - 4 >= header("Content-Length").toLongLong();
    }

    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_closed = false;
};

// A client on a plain blocking socket that writes and then never reads: its receive buffer is kept
// small, so what the server sends it stays with the server.
class StalledClient
{
public:
    explicit StalledClient(quint16 port, int receiveBuffer = 4096)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        const timeval patience{30, 0}; // a server that stops reading fails the write, never hangs it
        setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_socket);
            m_socket = -1;
        }
    }
    ~StalledClient()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    StalledClient(const StalledClient &) = delete;
    StalledClient &operator=(const StalledClient &) = delete;

    bool isConnected() const { return m_socket >= 0; }
    bool write(const QByteArray &bytes)
    {
        return m_socket >= 0 && ::send(m_socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) ==
                                    ssize_t(bytes.size());
    }
    // Whether the server has closed the connection (what it sent before is skipped).
    bool closedByServer()
    {
        char buffer[4096];
        ssize_t got;
        while ((got = recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        }
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int m_socket = -1;
};
