#include "velnor/cloud/credential_store.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <memory>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace velnor::cloud {

namespace {

// A store that waits on its user (an unlock or new-keyring prompt) must not hold the app up: past
// this the job goes on by itself, and its answer is not waited for.
constexpr std::chrono::seconds kStoreTimeout{3};

// What a finished job answered, taken while it still exists.
struct Outcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

// The store's jobs run on a thread of their own. The Secret Service answers in several D-Bus steps,
// each of which would otherwise wait until the UI thread is free, and at start-up it is busy
// showing the first screen. One thread for every job: the keychain library queues its jobs on the
// thread that ran the first one.
QThread *storeThread()
{
    static QThread *thread = [] {
        auto *created = new QThread; // outlives the application object, which stops it
        created->setObjectName(u"credential store"_s);
        return created;
    }();
    if (!thread->isRunning()) {
        thread->start();
        qAddPostRoutine([] {
            thread->quit();
            thread->wait(std::chrono::seconds(1)); // a job stuck in the store is left behind
        });
    }
    return thread;
}

template <typename Job>
QFuture<Outcome> startOnStoreThread(Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    QFuture<Outcome> future = promise->future();
    job->moveToThread(storeThread());
    QObject::connect(job, &QKeychain::Job::finished, job, [job, promise] {
        Outcome outcome{job->error(), job->errorString(), {}};
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
            outcome.data = job->binaryData();
        promise->addResult(outcome);
        promise->finish();
        job->deleteLater();
    });
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
    return future;
}

// The job's answer, or nothing when it did not come in time; a late job finishes and goes by itself.
template <typename Job>
QCoro::Task<std::optional<Outcome>> run(Job *job)
{
    QFutureWatcher<Outcome> watcher;
    auto finished = qCoro(&watcher, &QFutureWatcherBase::finished, kStoreTimeout);
    watcher.setFuture(startOnStoreThread(job));
    co_await std::move(finished);
    if (watcher.isFinished())
        co_return watcher.result();
    std::fprintf(stderr, "cloud: the credential store did not answer within %lld s; carrying on without it\n",
                 static_cast<long long>(kStoreTimeout.count()));
    co_return std::nullopt;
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
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const std::optional<Outcome> outcome = co_await run(job);
    if (!outcome)
        co_return std::nullopt;
    if (outcome->error == QKeychain::NoError)
        co_return outcome->data;
    if (storeMissing(outcome->error))
        reportUnavailable(outcome->errorString);
    co_return std::nullopt;
}

QCoro::Task<bool> CredentialStore::write(QString key, QByteArray secret)
{
    if (sessionBusMissing()) {
        reportUnavailable(u"no D-Bus session bus"_s);
        co_return false;
    }
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setBinaryData(secret);
    const std::optional<Outcome> outcome = co_await run(job);
    if (!outcome)
        co_return false;
    if (outcome->error == QKeychain::NoError)
        co_return true;
    reportUnavailable(outcome->errorString);
    co_return false;
}

QCoro::Task<> CredentialStore::remove(QString key)
{
    if (sessionBusMissing())
        co_return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    co_await run(job);
}

} // namespace velnor::cloud
