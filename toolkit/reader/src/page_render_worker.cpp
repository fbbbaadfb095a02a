/*
 * Runs one thread that serves two kinds of work from state shared under a mutex: render jobs,
 * which request replaces wholesale, and page measuring, which measure sets up. The thread sleeps
 * on the wait condition until there is a job, pages left to measure, or a stop. Jobs always go
 * first, and measuring proceeds in batches, so a new request waits for at most one batch. Results
 * leave as signals emitted on the thread.
 */
#include "page_render_worker.h"

#include <QPdfDocument>
#include <QThread>

#include <algorithm>

namespace velnor::reader::detail {

PageRenderWorker::PageRenderWorker(QPdfDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
    // Registering Job lets rendered() carry it through a queued connection to another thread.
    qRegisterMetaType<Job>();
    // The thread reads members, so the destructor must stop it before they go away.
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("PDF page renderer"));
    m_thread->start();
}

PageRenderWorker::~PageRenderWorker()
{
    {
        const QMutexLocker lock(&m_mutex);
        // Setting the flag and clearing the queue under the mutex, then waking the thread, makes
        // run() return at its next check.
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.wakeAll();
    // Blocks until a render in progress has finished.
    m_thread->wait();
}

void PageRenderWorker::request(QList<Job> jobs)
{
    {
        const QMutexLocker lock(&m_mutex);
        // Drops a job equal to the one rendering now, so a repeated request does not render the
        // same page twice.
        jobs.removeAll(m_current);
        m_queue = std::move(jobs);
    }
    m_wake.wakeAll();
}

void PageRenderWorker::measure(int first)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_measureNext = first;
        // The page count is read on the caller's thread. Calling measure again restarts measuring
        // from first.
        m_measureEnd = m_document->pageCount();
    }
    m_wake.wakeAll();
}

void PageRenderWorker::run()
{
    for (;;) {
        Job job;
        int measureFirst = 0;
        int measureEnd = 0;
        {
            QMutexLocker lock(&m_mutex);
            // Cleared each turn, so request no longer filters out a job that has already finished.
            m_current = Job{};
            while (!m_stopping && m_queue.isEmpty() && m_measureNext >= m_measureEnd)
                m_wake.wait(&m_mutex);
            if (m_stopping)
                return;
            if (m_queue.isEmpty()) {
                measureFirst = m_measureNext;
                // For example, with next 0 and end 200 this batch measures pages 0 to 63. With
                // next 192 it measures pages 192 to 199.
                measureEnd = std::min(m_measureEnd, measureFirst + kPagesMeasuredPerBatch);
                m_measureNext = measureEnd;
            } else {
                job = m_queue.takeFirst();
                m_current = job;
            }
        }
        // page stays -1 only when this turn took a measuring batch.
        if (job.page < 0) {
            QList<QSizeF> sizes;
            sizes.reserve(measureEnd - measureFirst);
            for (int page = measureFirst; page < measureEnd; ++page)
                sizes.append(m_document->pagePointSize(page));
            Q_EMIT measured(measureFirst, sizes);
            continue;
        }
        QImage image = m_document->render(job.page, job.pixelSize);
        // The image is rendered at device pixels, and the ratio lets it paint at its logical size.
        image.setDevicePixelRatio(job.devicePixelRatio);
        Q_EMIT rendered(job, image);
    }
}

} // namespace velnor::reader::detail
