#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QWaitCondition>

#include <memory>

class QPdfDocument;
class QThread;

namespace velnor::reader::detail {

// Renders pages of one document on a thread of its own, so the UI thread never waits for one. The
// queue holds only what was asked last: pages that scrolled away are never rendered.
class PageRenderWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageRenderWorker)
public:
    struct Job
    {
        int page = -1;
        QSize pixelSize;
        qreal devicePixelRatio = 1;
        friend bool operator==(const Job &, const Job &) = default;
    };

    // The document must outlive the worker; it is only read while no one loads or closes it.
    explicit PageRenderWorker(QPdfDocument *document, QObject *parent = nullptr);
    // Waits for the page being rendered, if any; the rest of the queue is dropped.
    ~PageRenderWorker() override;

    // Replaces the queue; the first job is rendered first. A job equal to the one being rendered is
    // not queued again.
    void request(QList<Job> jobs);
    // Measures the pages from first to the end, a batch at a time whenever no page waits to be
    // rendered. The document library serialises all its calls, so a page measured on the UI thread
    // would wait for the page being rendered.
    void measure(int first);

Q_SIGNALS:
    // Emitted on the worker's thread, delivered queued to the UI thread.
    void rendered(const velnor::reader::detail::PageRenderWorker::Job &job, const QImage &image);
    // Printed sizes of the pages from first on; emitted like rendered().
    void measured(int first, const QList<QSizeF> &sizes);

private:
    static constexpr int kPagesMeasuredPerBatch = 64;

    void run();

    QPdfDocument *m_document;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QList<Job> m_queue;
    Job m_current;
    int m_measureNext = 0;
    int m_measureEnd = 0;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace velnor::reader::detail
