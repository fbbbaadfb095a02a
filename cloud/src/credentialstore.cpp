/*
 * Reads, writes and removes binary secrets in the system keychain under one service name, running
 * one job per call and awaiting its finished signal. Each job is owned by the caller's unique_ptr
 * instead of deleting itself, so its error and data can still be read after it finishes. The first
 * failure showing there is no usable store is reported once per store object; later ones stay
 * silent.
 */
#include "velnor/cloud/credentialstore.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace velnor::cloud {

namespace {

template <typename Job>
QCoro::Task<> run(Job *job)
{
    // Auto-deletion is off because the caller reads the job after it finishes. The insecure
    // fallback is off so secrets are not written to unencrypted storage when no keychain is there.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // Listen before starting: a job may finish within start() when no store is there.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
}

bool storeMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError || error == QKeychain::AccessDenied;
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
    std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
    job->setKey(key);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError)
        co_return job->binaryData();
    if (storeMissing(job->error()))
        reportUnavailable(job->errorString());
    // Any other read error, such as a missing entry, is reported as nothing stored, without a
    // message.
    co_return std::nullopt;
}

QCoro::Task<bool> CredentialStore::write(QString key, QByteArray secret)
{
    std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
    job->setKey(key);
    job->setBinaryData(secret);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError)
        co_return true;
    // Unlike reads, every write error is reported.
    reportUnavailable(job->errorString());
    co_return false;
}

QCoro::Task<> CredentialStore::remove(QString key)
{
    std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    // Errors from removing are not looked at.
    co_await run(job.get());
}

} // namespace velnor::cloud
