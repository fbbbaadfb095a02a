#include "velnor/values/serial_worker.h"

#include <QThreadPool>

namespace velnor::values {

namespace {

// One thread: jobs finish in the order they were queued. Destroyed with the library that holds it,
// after the jobs still queued have run (their code may live in that library).
QThreadPool *serialPool()
{
    static QThreadPool pool;
    static const bool serial = (pool.setMaxThreadCount(1), true);
    Q_UNUSED(serial);
    return &pool;
}

} // namespace

void SerialWorker::start(QRunnable *job)
{
    serialPool()->start(job);
}

SerialWorker::Return::Return() : m_home(new QObject)
{}

void SerialWorker::Return::post(std::coroutine_handle<> handle)
{
    QObject *home = m_home;
    QMetaObject::invokeMethod(
        home,
        [home, handle] {
            home->deleteLater();
            handle.resume();
        },
        Qt::QueuedConnection);
}

} // namespace velnor::values
