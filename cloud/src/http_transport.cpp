/*
 * Sends each request through m_network with a transfer timeout and turns the finished reply into
 * an HttpResponse. When a status arrived it holds the status and body; otherwise it holds only the
 * transport's error string, and the caller decides what counts as failure.
 */
#include "velnor/cloud/http_transport.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace velnor::cloud {

HttpTransport::HttpTransport(std::chrono::milliseconds timeout) : m_timeout(timeout)
{}

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request)
{
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(int(m_timeout.count()));
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    // The unique_ptr releases the reply on every path, and deleteLater defers deletion to the
    // event loop instead of deleting it at once.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network.sendCustomRequest(networkRequest, request.method, request.body),
        [](QNetworkReply *r) { r->deleteLater(); });
    co_await reply.get();

    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // 4xx and 5xx replies also take this branch and keep their body, so the caller can read the
    // service's error from it.
    if (status.isValid()) {
        response.status = status.toInt();
        response.body = reply->readAll();
    } else {
        response.transportError = reply->errorString();
    }
    co_return response;
}

} // namespace velnor::cloud
