#pragma once

#include "velnor/cloud/transport.h"

#include <QNetworkAccessManager>

#include <chrono>

namespace velnor::cloud {

// Real HTTP(S) through one QNetworkAccessManager; lives on the thread that uses it.
class HttpTransport final : public Transport
{
public:
    explicit HttpTransport(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_timeout;
};

} // namespace velnor::cloud
