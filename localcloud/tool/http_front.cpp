#include "http_front.h"

#include <velnor/localcloud/service.h>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace velnor::localcloud {

// One request on its way through: its body as it arrives, then the service's answer.
struct HttpFront::Exchange
{
    Request request;
    qint64 received = 0;   // body bytes read, kept or not
    qint64 accounted = 0;  // bytes of body held against the shared budget
    bool reserved = false; // its declared length is held already
    qint64 unsent = 0;     // bytes of reply held against the shared budget
    bool live = false;     // counted among the requests a stop waits for
    bool dispatched = false;
    std::optional<Response> answer; // once set, any more of the body is read and dropped
};

namespace {

HttpFront *frontOf(void *cls)
{
    return static_cast<HttpFront *>(cls);
}

MHD_Result handleRequest(void *cls, MHD_Connection *connection, const char *url, const char *method,
                         const char *, const char *uploadData, size_t *uploadSize, void **state)
{
    return MHD_Result(frontOf(cls)->onRequest(connection, url, method, uploadData, uploadSize, state));
}

void requestCompleted(void *cls, MHD_Connection *, void **state, MHD_RequestTerminationCode)
{
    frontOf(cls)->onCompleted(state);
}

// Paths and parameters reach the service as sent: it decodes them itself, strictly.
size_t keepEscaped(void *, MHD_Connection *, char *s)
{
    return std::strlen(s);
}

MHD_Result collectHeader(void *cls, MHD_ValueKind, const char *key, size_t keySize, const char *value,
                         size_t valueSize)
{
    static_cast<Request *>(cls)->headers.append(
        {QByteArray(key, qsizetype(keySize)), QByteArray(value, qsizetype(valueSize))});
    return MHD_YES;
}

MHD_Result collectArgument(void *cls, MHD_ValueKind, const char *key, size_t keySize, const char *value,
                           size_t valueSize)
{
    QByteArray &query = *static_cast<QByteArray *>(cls);
    if (!query.isEmpty())
        query += '&';
    query.append(key, qsizetype(keySize));
    if (value) {
        query += '=';
        query.append(value, qsizetype(valueSize));
    }
    return MHD_YES;
}

const QByteArray retryAfter = QByteArray::number(HttpFront::retryAfterSeconds);

// Hands the body over to the daemon without a copy; it is freed once sent.
MHD_Result send(MHD_Connection *connection, Response &&answer, bool close = false)
{
    auto *body = new QByteArray(std::move(answer.body));
    MHD_Response *response = MHD_create_response_from_buffer_with_free_callback_cls(
        size_t(body->size()), body->data(), [](void *cls) { delete static_cast<QByteArray *>(cls); }, body);
    if (!response) {
        delete body;
        return MHD_NO;
    }
    MHD_add_response_header(response, "Content-Type", answer.contentType.constData());
    if (answer.status == 503)
        MHD_add_response_header(response, "Retry-After", retryAfter.constData());
    if (close)
        MHD_add_response_header(response, "Connection", "close");
    const MHD_Result queued = MHD_queue_response(connection, unsigned(answer.status), response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result refuse(MHD_Connection *connection, int status, const char *code, const QString &message)
{
    Response answer;
    answer.status = status;
    answer.body = R"({"error":{"code":)" + QByteArray::number(status) + R"(,"message":")" + message.toUtf8() +
                  R"(","status":")" + code + R"("}})";
    return send(connection, std::move(answer));
}

MHD_Result tooLarge(MHD_Connection *connection)
{
    return refuse(connection, 413, "INVALID_ARGUMENT", u"Request payload size exceeds the limit."_s);
}

bool hasBody(const char *method)
{
    return std::strcmp(method, "GET") != 0 && std::strcmp(method, "DELETE") != 0 &&
           std::strcmp(method, "HEAD") != 0 && std::strcmp(method, "OPTIONS") != 0;
}

// Answers 503 on a connection the daemon has no room for, in place of closing it without a word.
void turnAway(int socket)
{
    char head[4096];
    const ssize_t got = recv(socket, head, sizeof head, MSG_PEEK);
    Request request;
    const QByteArray line = QByteArray(head, qsizetype(std::max<ssize_t>(got, 0))).split('\n').value(0);
    request.path = line.split(' ').value(1).split('?').value(0);
    const Response busy = Service::busy(request);
    const QByteArray reply = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + busy.contentType +
                             "\r\nRetry-After: " + retryAfter + "\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(busy.body.size()) + "\r\n\r\n" + busy.body;
    // What the client sent is read first: closing on unread bytes would reset the connection and
    // lose the reply.
    for (int i = 0; i < 16 && recv(socket, head, sizeof head, MSG_DONTWAIT) > 0; ++i) {
    }
    [[maybe_unused]] const auto sent = ::send(socket, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
    shutdown(socket, SHUT_WR);
    close(socket);
}

} // namespace

HttpFront::HttpFront(Service &service)
    : m_service(service), m_gate({maxWaitingConnections, headDeadline, connectionMemory}, [this](int socket) {
          const auto *info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
          sockaddr_storage peer{};
          socklen_t length = sizeof peer;
          if (!info || info->num_connections >= maxConnections ||
              getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
              turnAway(socket);
          else
              MHD_add_connection(m_daemon, socket, reinterpret_cast<sockaddr *>(&peer), length);
      })
{
    m_workers.setMaxThreadCount(workers);
    m_hashers.setMaxThreadCount(hashers);
}

HttpFront::~HttpFront()
{
    // The order matters: no new connections, then no new requests; the ones received are answered,
    // and only once no worker can resume a connection does the daemon stop.
    m_gate.stop();
    {
        std::unique_lock lock(m_lock);
        m_stopping = true;
        m_settled.wait_for(lock, stopGrace, [this] { return m_live == 0; });
    }
    m_workers.waitForDone();
    m_hashers.waitForDone();
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
}

bool HttpFront::listen(quint16 port)
{
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_ALLOW_SUSPEND_RESUME |
                           MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET;
    m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &handleRequest, this, MHD_OPTION_CONNECTION_LIMIT,
                                maxConnections, MHD_OPTION_CONNECTION_MEMORY_LIMIT, connectionMemory,
                                MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds, MHD_OPTION_THREAD_POOL_SIZE, 2u,
                                MHD_OPTION_NOTIFY_COMPLETED, &requestCompleted, this,
                                MHD_OPTION_UNESCAPE_CALLBACK, &keepEscaped, nullptr, MHD_OPTION_END);
    if (!m_daemon) {
        m_error = u"the HTTP daemon could not start"_s;
        return false;
    }
    return m_gate.listen(port, &m_error);
}

int HttpFront::onRequest(void *connection, const char *url, const char *method, const char *uploadData,
                         size_t *uploadSize, void **state)
{
    auto *c = static_cast<MHD_Connection *>(connection);
    auto *exchange = static_cast<Exchange *>(*state);
    if (!exchange) {
        exchange = new Exchange;
        *state = exchange;
        exchange->request.method = method;
        exchange->request.path = url;
        std::lock_guard lock(m_lock);
        if (m_stopping)
            exchange->answer = Service::busy(exchange->request);
        else
            exchange->live = true;
        m_live += exchange->live;
        return begin(c, method, exchange);
    }
    if (*uploadSize > 0)
        return receive(exchange, uploadData, uploadSize) ? MHD_YES : tooLarge(c);
    if (exchange->answer)
        return send(c, std::move(*exchange->answer), !exchange->live);
    if (!exchange->dispatched)
        return dispatch(c, exchange);
    return MHD_YES;
}

int HttpFront::begin(void *connection, const char *method, Exchange *exchange)
{
    auto *c = static_cast<MHD_Connection *>(connection);
    MHD_get_connection_values_n(c, MHD_HEADER_KIND, &collectHeader, &exchange->request);
    MHD_get_connection_values_n(c, MHD_GET_ARGUMENT_KIND, &collectArgument, &exchange->request.query);
    if (!hasBody(method))
        return MHD_YES;
    const char *length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const char *encoding = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    // A body without a length would read as empty, and an empty PATCH empties the document.
    if (!length && !encoding)
        return refuse(c, 411, "INVALID_ARGUMENT", u"A request body needs a Content-Length."_s);
    const quint64 declared = length ? std::strtoull(length, nullptr, 10) : 0;
    if (declared > quint64(maxBodyBytes))
        return tooLarge(c);
    // A declared body takes its room in the budget before its first byte, so it is refused whole
    // or kept whole; a chunked one takes its room as it comes.
    if (length && !exchange->answer && !reserve(exchange, qint64(declared)))
        exchange->answer = Service::busy(exchange->request);
    exchange->reserved = length != nullptr;
    return MHD_YES;
}

bool HttpFront::receive(Exchange *exchange, const char *data, size_t *size)
{
    const auto n = qint64(*size);
    // Chunked bodies announce no length: the same limit applies as they arrive.
    exchange->received += n;
    if (exchange->received > maxBodyBytes)
        return false;
    *size = 0;
    if (exchange->answer)
        return true; // refused already: the rest is read and dropped, so the refusal can be read
    if (!exchange->reserved && !reserve(exchange, n)) {
        m_buffered.fetch_sub(exchange->accounted);
        exchange->accounted = 0;
        exchange->request.body = QByteArray();
        exchange->answer = Service::busy(exchange->request);
        return true;
    }
    exchange->request.body.append(data, qsizetype(n));
    return true;
}

bool HttpFront::reserve(Exchange *exchange, qint64 bytes)
{
    if (m_buffered.fetch_add(bytes) + bytes > bufferedBodyBudget) {
        m_buffered.fetch_sub(bytes);
        return false;
    }
    exchange->accounted += bytes;
    return true;
}

bool HttpFront::admitPasswordWork(const Request &request)
{
    const int limit = request.path.endsWith(":signInWithPassword") ? passwordWork : signUpShare;
    int queued = m_passwordWork.load();
    do {
        if (queued >= limit)
            return false;
    } while (!m_passwordWork.compare_exchange_weak(queued, queued + 1));
    return true;
}

int HttpFront::dispatch(void *connection, Exchange *exchange)
{
    auto *c = static_cast<MHD_Connection *>(connection);
    exchange->dispatched = true;
    const bool password = Service::hashesPassword(exchange->request);
    if (password && !admitPasswordWork(exchange->request))
        return send(c, Service::busy(exchange->request));
    MHD_suspend_connection(c);
    auto job = [this, c, exchange, password] {
        produce(exchange);
        if (password)
            m_passwordWork.fetch_sub(1);
        MHD_resume_connection(c);
    };
    if (password) // sign-ins go first: a student waits for the hash running now, not for every sign-up
        m_hashers.start(job, exchange->request.path.endsWith(":signInWithPassword") ? 1 : 0);
    else
        m_workers.start(job);
    return MHD_YES;
}

void HttpFront::produce(Exchange *exchange)
{
    // With the budget spent, a request known to make a large reply is refused before it is made:
    // making it only to drop it would hold the store from everyone else.
    const bool spent = m_unsent.load() + smallReplyBytes > unsentReplyBudget;
    Response reply = spent && m_largeReplies.contains(exchange->request)
                         ? Service::busy(exchange->request)
                         : m_service.handle(exchange->request);
    const qint64 size = reply.body.size();
    if (size > smallReplyBytes)
        m_largeReplies.insert(exchange->request);
    m_buffered.fetch_sub(exchange->accounted);
    exchange->accounted = 0;
    exchange->request.body = QByteArray();
    if (size > smallReplyBytes) {
        // A client that does not read keeps its reply here: past the budget, it gets none.
        if (m_unsent.fetch_add(size) + size > unsentReplyBudget) {
            m_unsent.fetch_sub(size);
            reply = Service::busy(exchange->request);
        } else {
            exchange->unsent = size;
        }
    }
    exchange->answer = std::move(reply);
}

void HttpFront::onCompleted(void **state)
{
    auto *exchange = static_cast<Exchange *>(*state);
    if (!exchange)
        return;
    m_buffered.fetch_sub(exchange->accounted);
    m_unsent.fetch_sub(exchange->unsent);
    if (exchange->live) {
        std::lock_guard lock(m_lock);
        if (--m_live == 0)
            m_settled.notify_all();
    }
    delete exchange;
    *state = nullptr;
}

} // namespace velnor::localcloud
