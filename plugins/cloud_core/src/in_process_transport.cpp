/*
 * Turns a cloud HttpRequest into a localcloud::Request, runs Service::handle on a Qt thread-pool
 * thread, and turns the reply back into an HttpResponse once the future is awaited. Only the
 * status and body are copied back; reply headers are not carried over.
 */
#include "velnor/plugins/in_process_transport.h"

#include <velnor/localcloud/service.h>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace velnor::cloud {

namespace {

QFuture<localcloud::Response> handleOnWorker(const std::shared_ptr<localcloud::Service> &service,
                                             const HttpRequest &request)
{
    localcloud::Request local;
    local.method = request.method;
    // FullyEncoded keeps percent escapes, so the service gets the path and query as they would
    // arrive over HTTP; a space stays %20.
    local.path = request.url.path(QUrl::FullyEncoded).toUtf8();
    local.query = request.url.query(QUrl::FullyEncoded).toUtf8();
    local.headers = request.headers;
    local.body = request.body;
    // The worker keeps the service alive even if the transport goes away first.
    return QtConcurrent::run([service, local] { return service->handle(local); });
}

} // namespace

InProcessTransport::InProcessTransport(std::shared_ptr<localcloud::Service> service)
    : m_service(std::move(service))
{}

QCoro::Task<HttpResponse> InProcessTransport::send(HttpRequest request)
{
    QFuture<localcloud::Response> future = handleOnWorker(m_service, request);
    const localcloud::Response answer = co_await future;
    HttpResponse response;
    response.status = answer.status;
    response.body = answer.body;
    co_return response;
}

} // namespace velnor::cloud
