#include "velnor/cloud/credential_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace velnor::cloud {

namespace {

// A store that waits on its user (an unlock or new-keyring prompt) must not hold the app up: past
// this the job goes on by itself, and its answer is not waited for.
constexpr std::chrono::seconds kStoreTimeout{3};

// True when the job finished in time; otherwise it is left to finish and delete itself.
template <typename Job>
QCoro::Task<bool> run(std::unique_ptr<Job> &job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // Listen before starting: a job may finish within start() when no store is there.
    auto finished = qCoro(job.get(), &QKeychain::Job::finished, kStoreTimeout);
    job->start();
    const auto result = co_await finished;
    if (result)
        co_return true;
    job->setAutoDelete(true);
    job.release();
    std::fprintf(stderr, "cloud: the credential store did not answer within %lld s; carrying on without it\n",
                 static_cast<long long>(kStoreTimeout.count()));
    co_return false;
}

bool storeMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError || error == QKeychain::AccessDenied;
}

// Without a session bus, asking for the Secret Service makes D-Bus auto-launch a bus and a keyring
// daemon that outlive the program, one pair per start.
bool sessionBusMissing()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // "disabled:" is what the host sets when it found no bus, so that nothing auto-launches one.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty() && !address.startsWith("disabled:"))
        return false;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() || !QFileInfo::exists(runtime + u"/bus"_s);
#else
    return false;
#endif
}

} // namespace

CredentialStore::CredentialStore(QString service) : m_service(std::move(service))
{}

void CredentialStore::reportUnavailable(const QString &why)
{
    if (m_reported)
        return;
    m_reported = true;
    std::fprintf(stderr,
                 "cloud: no credential store available (%s); the sign-in is not kept after this run\n",
                 qUtf8Printable(why));
}

QCoro::Task<std::optional<QByteArray>> CredentialStore::read(QString key)
{
    if (sessionBusMissing()) {
        reportUnavailable(u"no D-Bus session bus"_s);
        co_return std::nullopt;
    }
    std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
    job->setKey(key);
    if (!co_await run(job))
        co_return std::nullopt;
    if (job->error() == QKeychain::NoError)
        co_return job->binaryData();
    if (storeMissing(job->error()))
        reportUnavailable(job->errorString());
    co_return std::nullopt;
}

QCoro::Task<bool> CredentialStore::write(QString key, QByteArray secret)
{
    if (sessionBusMissing()) {
        reportUnavailable(u"no D-Bus session bus"_s);
        co_return false;
    }
    std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
    job->setKey(key);
    job->setBinaryData(secret);
    if (!co_await run(job))
        co_return false;
    if (job->error() == QKeychain::NoError)
        co_return true;
    reportUnavailable(job->errorString());
    co_return false;
}

QCoro::Task<> CredentialStore::remove(QString key)
{
    if (sessionBusMissing())
        co_return;
    std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    co_await run(job);
}

} // namespace velnor::cloud
