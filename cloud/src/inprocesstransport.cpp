/*
 * Serves requests with an in-process localcloud::Service instead of the network. The URL's encoded
 * path and query, the headers and the body are copied into a local request, handled on a
 * QtConcurrent thread, and the answer's status and body are returned.
 */
#include "velnor/cloud/inprocesstransport.h"

#include <velnor/localcloud/service.h>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace velnor::cloud {

InProcessTransport::InProcessTransport(std::shared_ptr<localcloud::Service> service)
    : m_service(std::move(service))
{}

QCoro::Task<HttpResponse> InProcessTransport::send(HttpRequest request)
{
    localcloud::Request local;
    local.method = request.method;
    // FullyEncoded keeps percent escapes, so an encoded value such as a page token reaches the
    // service still escaped.
    local.path = request.url.path(QUrl::FullyEncoded).toUtf8();
    local.query = request.url.query(QUrl::FullyEncoded).toUtf8();
    local.headers = request.headers;
    local.body = request.body;

    // The worker keeps the service alive even if this transport goes away first.
    const localcloud::Response answer = co_await QtConcurrent::run(
        [service = m_service, local = std::move(local)] { return service->handle(local); });

    // Only status and body are copied; transportError is left at its default.
    HttpResponse response;
    response.status = answer.status;
    response.body = answer.body;
    co_return response;
}

} // namespace velnor::cloud
