#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <utility>

namespace velnor::cloud {

struct HttpRequest
{
    QByteArray method; // "GET", "POST", "PATCH"
    QUrl url;          // path already percent-encoded
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct HttpResponse
{
    int status = 0;         // 0 when no answer arrived
    QString transportError; // why no answer arrived (refused, time-out, ...)
    QByteArray body;

    bool answered() const { return status != 0; }
};

// Carries one request to a service and resumes the caller on its own thread with the answer.
class Transport
{
public:
    virtual ~Transport() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};

} // namespace velnor::cloud
