#include "velnor/values/serial_worker.h"

#include "await_sync.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <memory>
#include <stdexcept>

using velnor::values::SerialWorker;

namespace {

struct Resumption
{
    int value = 0;
    QThread *thread = nullptr;
};

QCoro::Task<> awaitWork(std::function<int()> work, QList<Resumption> *log)
{
    const int value = co_await SerialWorker::run(std::move(work));
    log->append({value, QThread::currentThread()});
}

// A value whose last owner records the thread it was freed on.
std::shared_ptr<int> tracked(QThread **freedOn)
{
    return std::shared_ptr<int>(new int(7), [freedOn](int *p) {
        *freedOn = QThread::currentThread();
        delete p;
    });
}

} // namespace

class TestSerialWorker final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callersResumeOnTheirThreadInTheOrderGiven()
    {
        // The first work waits for a sign that only the second gives: were the two run side by side,
        // the second would finish, and its caller resume, first.
        auto secondRan = std::make_shared<QSemaphore>();
        QList<Resumption> log;
        auto first = awaitWork(
            [secondRan] {
                secondRan->tryAcquire(1, 500);
                return 1;
            },
            &log);
        auto second = awaitWork(
            [secondRan] {
                secondRan->release();
                return 2;
            },
            &log);
        auto third = awaitWork([] { return 3; }, &log);
        QTRY_COMPARE(log.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(log.at(i).value, i + 1);
            QCOMPARE(log.at(i).thread, QThread::currentThread());
        }
    }

    void failuresReachTheCallerAndCapturesDieOffItsThread()
    {
        QThread *freedOn = nullptr;
        auto task = [](std::shared_ptr<int> value) -> QCoro::Task<int> {
            co_return co_await SerialWorker::run([value = std::move(value)]() -> int {
                throw std::runtime_error("bad reply " + std::to_string(*value));
            });
        }(tracked(&freedOn));
        try {
            awaitSync(std::move(task));
            QFAIL("the work's exception was lost");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("bad reply 7"));
        }
        QVERIFY(freedOn);
        QVERIFY(freedOn != QThread::currentThread());
    }

    void disposedValuesAreFreedOffTheCallersThread()
    {
        QThread *freedOn = nullptr;
        SerialWorker::dispose(tracked(&freedOn));
        // Work queued after it runs after it: once this has run, the value is gone.
        awaitSync([]() -> QCoro::Task<> { co_await SerialWorker::run([] {}); }());
        QVERIFY(freedOn);
        QVERIFY(freedOn != QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(TestSerialWorker)
#include "tst_serial_worker.moc"
