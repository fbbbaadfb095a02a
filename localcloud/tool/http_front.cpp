#include "http_front.h"

#include <velnor/localcloud/service.h>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace velnor::localcloud {

// One request on its way through: its body as it arrives, then the service's answer.
struct HttpFront::Exchange
{
    Request request;
    qint64 accounted = 0; // bytes of body held against the shared budget
    bool dispatched = false;
    std::optional<Response> answer;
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

MHD_Result send(MHD_Connection *connection, const Response &answer)
{
    MHD_Response *response = MHD_create_response_from_buffer(
        size_t(answer.body.size()), const_cast<char *>(answer.body.constData()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, "Content-Type", answer.contentType.constData());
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
    return send(connection, answer);
}

bool hasBody(const char *method)
{
    return std::strcmp(method, "GET") != 0 && std::strcmp(method, "DELETE") != 0 &&
           std::strcmp(method, "HEAD") != 0 && std::strcmp(method, "OPTIONS") != 0;
}

} // namespace

HttpFront::HttpFront(Service &service) : m_service(service)
{
    m_workers.setMaxThreadCount(workers);
    m_hashers.setMaxThreadCount(hashers);
}

HttpFront::~HttpFront()
{
    m_workers.waitForDone();
    m_hashers.waitForDone();
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
}

bool HttpFront::listen(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_ALLOW_SUSPEND_RESUME;
    m_daemon =
        MHD_start_daemon(flags, port, nullptr, nullptr, &handleRequest, this, MHD_OPTION_SOCK_ADDR, &address,
                         MHD_OPTION_CONNECTION_LIMIT, maxConnections, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                         connectionMemory, MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,
                         MHD_OPTION_THREAD_POOL_SIZE, 2u, MHD_OPTION_NOTIFY_COMPLETED, &requestCompleted,
                         this, MHD_OPTION_UNESCAPE_CALLBACK, &keepEscaped, nullptr, MHD_OPTION_END);
    if (!m_daemon) {
        m_error = u"the port is taken or cannot be bound"_s;
        return false;
    }
    m_port = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT)->port;
    return true;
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
        return begin(c, method, exchange);
    }
    if (exchange->answer)
        return send(c, *exchange->answer);
    if (*uploadSize > 0) {
        const auto size = qint64(*uploadSize);
        // Chunked bodies announce no length: the same limits apply as they arrive.
        if (exchange->request.body.size() + size > maxBodyBytes)
            return refuse(c, 413, "INVALID_ARGUMENT", u"Request payload size exceeds the limit."_s);
        if (m_buffered.fetch_add(size) + size > bufferedBodyBudget) {
            m_buffered.fetch_sub(size);
            return refuse(c, 503, "UNAVAILABLE", u"The service is busy; try again later."_s);
        }
        exchange->accounted += size;
        exchange->request.body.append(uploadData, qsizetype(size));
        *uploadSize = 0;
        return MHD_YES;
    }
    if (!exchange->dispatched)
        dispatch(c, exchange);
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
    if (length && std::strtoull(length, nullptr, 10) > quint64(maxBodyBytes))
        return refuse(c, 413, "INVALID_ARGUMENT", u"Request payload size exceeds the limit."_s);
    return MHD_YES;
}

void HttpFront::dispatch(void *connection, Exchange *exchange)
{
    auto *c = static_cast<MHD_Connection *>(connection);
    exchange->dispatched = true;
    MHD_suspend_connection(c);
    QThreadPool &pool = Service::hashesPassword(exchange->request) ? m_hashers : m_workers;
    pool.start([this, c, exchange] {
        exchange->answer = m_service.handle(exchange->request);
        MHD_resume_connection(c);
    });
}

void HttpFront::onCompleted(void **state)
{
    auto *exchange = static_cast<Exchange *>(*state);
    if (!exchange)
        return;
    m_buffered.fetch_sub(exchange->accounted);
    delete exchange;
    *state = nullptr;
}

} // namespace velnor::localcloud
