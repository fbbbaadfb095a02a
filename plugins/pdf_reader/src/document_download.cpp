/*
 * Fetches one document over the network, or copies it from a local file in chunks, into a
 * temporary folder, sending throttled progress events on the way. Every path ends in succeed or
 * fail. Both set m_done, so the method result is answered once, and later signals, timers and
 * chunks return early. Size is checked against kMaxBytes before each write and, for HTTP, from the
 * announced length. The transfer timeout and a sampled rate check end stalled servers.
 */
#include "document_download.h"

#include "document_folders.h"
#include "local_files.h"

#include <QCborMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace velnor::plugins::detail {

namespace {

// A transfer that sends nothing for this long is given up.
constexpr int kStallTimeoutMs = 30000;
// Bytes copied from a local file per turn of the event loop.
constexpr qint64 kCopyChunk = 4 * 1024 * 1024;
// Progress events are at least this far apart (ms).
constexpr int kProgressInterval = 100;
// How often the bytes written are sampled for the rate floor (ms).
constexpr int kRateSampleInterval = 1000;

} // namespace

DocumentDownload::DocumentDownload(QNetworkAccessManager *network, const QUrl &url,
                                   engine::EventSink progress, engine::MethodResult result)
    : m_progress(std::move(progress)), m_result(std::move(result))
{
    m_progressTimer.setSingleShot(true);
    connect(&m_progressTimer, &QTimer::timeout, this, &DocumentDownload::sendProgress);
    m_rateTimer.setInterval(kRateSampleInterval);
    connect(&m_rateTimer, &QTimer::timeout, this, &DocumentDownload::checkRate);
    start(network, url);
}

DocumentDownload::~DocumentDownload()
{
    if (m_reply) {
        // Disconnected first so the abort's finished signal cannot reach finish on an object being
        // destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // Only a download that has not already ended answers cancelled.
    if (!m_done)
        m_result.error(u"cancelled"_s, u"The download was cancelled."_s);
    m_file.close();
}

bool DocumentDownload::isSupported(const QUrl &url)
{
    // A file address needs a local path and a web address needs a host; anything else, such as
    // "#", is refused before any folder is made.
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme == u"file"_s)
        return url.isLocalFile() && !url.toLocalFile().isEmpty();
    return (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

void DocumentDownload::start(QNetworkAccessManager *network, const QUrl &url)
{
    m_dir = std::make_unique<QTemporaryDir>(documentFolderTemplate());
    m_file.setFileName(m_dir->filePath(u"document.pdf"_s));
    if (!m_dir->isValid() || !m_file.open(QIODevice::WriteOnly)) {
        fail(u"write-failed"_s, u"No temporary file could be made for the document."_s);
        return;
    }
    if (url.isLocalFile()) {
        copyFile(url.toLocalFile());
        return;
    }
    QNetworkRequest request(url);
    // A reply that stays silent for 30 seconds ends with an error. Finish maps it to
    // connection-lost if bytes had arrived, else to connection-failed.
    request.setTransferTimeout(kStallTimeoutMs);
    m_reply = network->get(request);
    // Headers can arrive before any body, so the announced length is checked as soon as they do.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &DocumentDownload::refuseOversize);
    connect(m_reply, &QNetworkReply::readyRead, this, &DocumentDownload::receive);
    connect(m_reply, &QNetworkReply::finished, this, &DocumentDownload::finish);
    m_sinceStart.start();
    m_rateSamples.assign(1, {0, 0});
    m_rateTimer.start();
}

void DocumentDownload::copyFile(const QString &path)
{
    m_source = std::make_unique<QFile>();
    if (const QString why = openRegularFile(*m_source, path); !why.isEmpty()) {
        fail(u"not-found"_s, why);
        return;
    }
    // An oversized file is refused from its size alone, before any byte is copied.
    if (m_source->size() > kMaxBytes) {
        failTooLarge();
        return;
    }
    // Deferred, so the first chunk runs from the event loop after the constructor has returned.
    QTimer::singleShot(0, this, &DocumentDownload::copyChunk);
}

// A chunk per turn of the event loop, so a large file neither blocks the thread nor goes unreported.
void DocumentDownload::copyChunk()
{
    if (m_done)
        return;
    const QByteArray chunk = m_source->read(kCopyChunk);
    // An empty read before the end means a read error; an empty read at the end means the copy is
    // finished.
    if (chunk.isEmpty() && !m_source->atEnd()) {
        fail(u"not-found"_s, u"The file could not be read: %1"_s.arg(m_source->errorString()));
        return;
    }
    if (!store(chunk))
        return;
    reportProgress(m_written, m_source->size());
    if (m_done)
        return;
    if (m_source->atEnd() || chunk.isEmpty())
        succeed();
    else
        QTimer::singleShot(0, this, &DocumentDownload::copyChunk);
}

bool DocumentDownload::store(const QByteArray &chunk)
{
    // Checked before writing, so the file never grows past kMaxBytes. With 500 MB written, a 16 MB
    // chunk would make 516 MB and fails.
    if (m_written + chunk.size() > kMaxBytes) {
        failTooLarge();
        return false;
    }
    if (m_file.write(chunk) != chunk.size()) {
        fail(u"write-failed"_s, u"The document could not be saved: %1"_s.arg(m_file.errorString()));
        return false;
    }
    m_written += chunk.size();
    return true;
}

void DocumentDownload::succeed()
{
    // Total equals received in the final event. It is sent before m_done is set, because
    // sendProgress drops everything once the download is done.
    m_pendingProgress = {m_written, m_written};
    sendProgress();
    m_done = true;
    m_rateTimer.stop();
    m_file.close();
    m_source.reset();
    // The folder stays, since m_dir is kept until this object is destroyed, so the path remains
    // valid for the caller.
    m_result.success(QCborMap{{u"path"_s, m_file.fileName()}, {u"size"_s, m_written}});
}

int DocumentDownload::httpStatus() const
{
    // Zero for a local copy or before the status is known, since an absent attribute converts to
    // zero.
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void DocumentDownload::receive()
{
    if (m_done || !m_reply)
        return;
    if (httpStatus() >= 400) {
        // The error page is drained and discarded; finish turns the status into the error.
        m_reply->readAll(); // an error page, not the document
        return;
    }
    if (refuseOversize())
        return;
    if (!store(m_reply->readAll()))
        return;
    // Counted here rather than from the reply's own progress signal, which Qt holds back.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    reportProgress(m_written, length.isValid() ? length.toLongLong() : -1);
}

bool DocumentDownload::refuseOversize()
{
    // Returns whether the download has ended, so receive stops when this call has just failed it.
    if (m_done || !m_reply || httpStatus() >= 400)
        return m_done;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > kMaxBytes)
        failTooLarge();
    return m_done;
}

// Over the last window, measured once a whole window has passed since the request went out.
void DocumentDownload::checkRate()
{
    if (m_done)
        return;
    const qint64 now = m_sinceStart.elapsed();
    m_rateSamples.emplace_back(now, m_written);
    // Keeps one sample at or before the window's start. Example: at 30000 ms, with samples each
    // second from 0, the sample at 0 stays in front; 30720 bytes or more since then (1024 a second
    // over 30 s) pass, and fewer fail.
    while (m_rateSamples.size() > 1 && m_rateSamples[1].first <= now - kRateWindowMs)
        m_rateSamples.pop_front();
    const auto [since, written] = m_rateSamples.front();
    if (now - since < kRateWindowMs || (m_written - written) * 1000 >= kMinRate * (now - since))
        return;
    fail(u"too-slow"_s, u"The server sent less than %1 KB a second over %2 seconds."_s.arg(kMinRate / 1024)
                            .arg(kRateWindowMs / 1000));
}

void DocumentDownload::reportProgress(qint64 received, qint64 total)
{
    // A total of zero or less is reported as -1, meaning unknown.
    m_pendingProgress = {received, total > 0 ? total : -1};
    // At most one event per interval; the last count is sent when the interval is over, so a
    // transfer that pauses still shows what has arrived.
    if (m_sinceReported.isValid() && m_sinceReported.elapsed() < kProgressInterval) {
        if (!m_progressTimer.isActive())
            m_progressTimer.start(kProgressInterval - int(m_sinceReported.elapsed()));
        return;
    }
    sendProgress();
}

void DocumentDownload::sendProgress()
{
    m_progressTimer.stop();
    // Unchanged counts are not sent again, and nothing is sent after the download ends.
    if (m_done || m_pendingProgress == m_lastReported)
        return;
    m_sinceReported.start();
    m_lastReported = m_pendingProgress;
    m_progress.success(
        QCborMap{{u"received"_s, m_pendingProgress.first}, {u"total"_s, m_pendingProgress.second}});
}

void DocumentDownload::finish()
{
    if (m_done || !m_reply)
        return;
    // Drains the bytes left in the reply first; that can itself end the download as too large or
    // unwritable.
    receive();
    if (m_done)
        return;
    const int status = httpStatus();
    const QNetworkReply::NetworkError error = m_reply->error();
    const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // The HTTP status is judged before the network error, so a 404 or 410 reports its status in
    // the error details.
    if (status == 404 || status == 410) {
        fail(u"not-found"_s, u"The server answered %1 %2."_s.arg(status).arg(reason).trimmed(), status);
    } else if (status >= 400) {
        fail(u"http-error"_s, u"The server answered %1 %2."_s.arg(status).arg(reason).trimmed(), status);
    } else if (error == QNetworkReply::ContentNotFoundError) {
        fail(u"not-found"_s, m_reply->errorString());
    } else if (error == QNetworkReply::RemoteHostClosedError ||
               (error != QNetworkReply::NoError && m_written > 0)) {
        fail(u"connection-lost"_s, m_reply->errorString());
    } else if (error != QNetworkReply::NoError) {
        fail(u"connection-failed"_s, m_reply->errorString());
    } else {
        succeed();
    }
    if (m_reply)
        m_reply->deleteLater();
}

void DocumentDownload::failTooLarge()
{
    fail(u"too-large"_s, u"The document is larger than %1 MB."_s.arg(kMaxBytes / (1024 * 1024)));
}

void DocumentDownload::fail(const QString &code, const QString &message, int status)
{
    // Only the first ending counts; later calls return at once.
    if (m_done)
        return;
    m_done = true;
    m_rateTimer.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_source.reset();
    m_file.close();
    // The partial file is removed, and then its folder, so a failed download leaves nothing on
    // disk.
    m_file.remove();
    m_dir.reset(); // nothing usable is kept
    // A status of zero means there is none, and the details are null.
    m_result.error(code, message, status ? QCborValue(QCborMap{{u"status"_s, status}}) : QCborValue());
}

} // namespace velnor::plugins::detail
