#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QWaitCondition>

#include <memory>

class QPdfDocument;
class QThread;

namespace velnor::ui::detail {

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

Q_SIGNALS:
    // Emitted on the worker's thread, delivered queued to the UI thread.
    void rendered(const velnor::ui::detail::PageRenderWorker::Job &job, const QImage &image);

private:
    void run();

    QPdfDocument *m_document;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QList<Job> m_queue;
    Job m_current;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace velnor::ui::detail
