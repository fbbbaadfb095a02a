#pragma once

#include <velnor/cloud/transport.h>

#include <memory>

namespace velnor::localcloud {
class Service;
}

namespace velnor::cloud {

// Hands each request to the embedded local service on a worker thread, so slow work (password
// hashing) never blocks the caller's thread; resumes the caller on its own thread.
class InProcessTransport final : public Transport
{
public:
    explicit InProcessTransport(std::shared_ptr<localcloud::Service> service);

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    std::shared_ptr<localcloud::Service> service() const { return m_service; }

private:
    std::shared_ptr<localcloud::Service> m_service;
};

} // namespace velnor::cloud
