/*
 * Loads images from local files or http(s) addresses, decodes them off the UI thread and passes
 * each result to callbacks. Decoded images are kept in a cache keyed by address, whose cost is
 * counted in bytes. request() answers bad addresses, cache hits and local-file errors at once
 * through a queued call. Otherwise it groups callers per address in m_pending, so one fetch serves
 * all of them. fetch() streams the body under a byte limit and a deadline, decode() runs on the
 * thread pool, and complete() takes that address's waiters and delivers the result.
 */
#include "velnor/ui/image_loader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

using namespace Qt::StringLiterals;

namespace velnor::ui {

namespace {

struct Decoded
{
    QImage image;
    QString error;
};

// Runs on a pool thread and touches only its own buffer and reader; a null image carries the
// reader's error text.
Decoded decodeImage(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    Decoded decoded;
    decoded.image = reader.read();
    if (decoded.image.isNull())
        decoded.error = u"Cannot decode image: "_s + reader.errorString();
    return decoded;
}

QString tooLarge(qint64 maxBytes)
{
    // Integer division drops any partial kilobyte: 5242880 bytes reads as 5120 KB.
    return u"The picture is larger than %1 KB"_s.arg(maxBytes / 1024);
}

// Reading a pipe or a device could block or never end.
QString checkLocalFile(const QUrl &url, qint64 maxBytes)
{
    // Only regular files pass, and the size is checked before anything is read.
    const QFileInfo file(url.toLocalFile());
    if (!file.isFile())
        return u"No picture file at "_s + url.toDisplayString();
    if (file.size() > maxBytes)
        return tooLarge(maxBytes);
    return {};
}

bool isSupported(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A file URL needs a non-empty local path; a web URL needs a host.
    if (scheme == u"file")
        return url.isLocalFile() && !url.toLocalFile().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

} // namespace

ImageLoader::ImageLoader(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    m_cache.setMaxCost(DefaultCacheLimit);
}

ImageLoader::~ImageLoader() = default;

ImageLoader *ImageLoader::defaultInstance()
{
    // A QPointer, so a loader deleted with the application instance is created anew instead of
    // being used after deletion.
    static QPointer<ImageLoader> instance;
    if (!instance)
        instance = new ImageLoader(QCoreApplication::instance());
    return instance;
}

void ImageLoader::request(const QUrl &url, QObject *context, Callback callback)
{
    // hasContext records that a context was given, so a context destroyed later can be told apart
    // from no context at all.
    Waiter waiter{context, context != nullptr, std::move(callback)};
    ImageResult early{url, {}, {}};
    if (url.isEmpty())
        early.error = u"No image address"_s;
    else if (!url.isValid() || !isSupported(url))
        early.error = u"Unsupported image address: "_s + url.toDisplayString();
    else if (const QImage *image = m_cache.object(url))
        early.image = *image;
    else if (url.isLocalFile())
        early.error = checkLocalFile(url, m_maxBytes);

    // An error or an image means the request is answered now and never joins the pending list.
    if (!early.error.isEmpty() || !early.image.isNull()) {
        // Queued, so a caller never sees its callback run inside request().
        QMetaObject::invokeMethod(
            this, [waiter = std::move(waiter), early] { deliver(waiter, early); }, Qt::QueuedConnection);
        return;
    }

    // A second request for an address already in flight joins its waiters instead of starting
    // another download.
    auto pending = m_pending.find(url);
    if (pending != m_pending.end()) {
        pending->append(std::move(waiter));
        return;
    }
    m_pending.insert(url, {std::move(waiter)});
    fetch(url);
}

QImage ImageLoader::cached(const QUrl &url) const
{
    const QImage *image = m_cache.object(url);
    return image ? *image : QImage();
}

void ImageLoader::setCacheLimit(qint64 bytes)
{
    m_cache.setMaxCost(qMax<qint64>(0, bytes));
}

void ImageLoader::clearCache()
{
    m_cache.clear();
}

void ImageLoader::setDownloadLimits(qint64 maxBytes, std::chrono::milliseconds timeLimit)
{
    m_maxBytes = qMax<qint64>(0, maxBytes);
    m_timeLimit = timeLimit;
}

void ImageLoader::fetch(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(TransferTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // Taken from the reply as it arrives, so what is held is counted and never more than the limit.
    auto body = std::make_shared<QByteArray>();
    // Runs on new headers, on new data and once more at finish. It gives up if the announced
    // length, or the bytes held plus those waiting, would pass maxBytes. maxBytes is captured, so
    // a later setDownloadLimits() does not change a running download. A false return means the
    // reply was aborted and the address already completed.
    const auto take = [this, reply, url, body, maxBytes = m_maxBytes] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBytes) {
            giveUp(reply, url, tooLarge(maxBytes));
            return false;
        }
        if (body->size() + reply->bytesAvailable() > maxBytes) {
            giveUp(reply, url, tooLarge(maxBytes));
            return false;
        }
        body->append(reply->readAll());
        return true;
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, take);
    connect(reply, &QNetworkReply::readyRead, this, take);
    // Parented to the reply, so the timer goes with it. It bounds the whole download, while the
    // transfer timeout only catches stalls.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, reply, url, limit = m_timeLimit] {
        // A 15000 ms limit reads as 15 s.
        giveUp(reply, url, u"The picture did not arrive within %1 s"_s.arg(limit.count() / 1000.0));
    });
    deadline->start(m_timeLimit);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, body, take] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError) {
            complete({url, {}, reply->errorString()});
        } else if (status != 0 && (status < 200 || status >= 300)) {
            complete({url, {}, u"HTTP status %1"_s.arg(status)});
        } else if (take()) {
            decode(url, std::move(*body));
        } else {
            return; // given up, and already deleted later
        }
        reply->deleteLater();
    });
}

void ImageLoader::giveUp(QNetworkReply *reply, const QUrl &url, const QString &reason)
{
    // Disconnected first, so the finished signal that abort() causes does not complete the same
    // address a second time.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    complete({url, {}, reason});
}

void ImageLoader::decode(const QUrl &url, QByteArray data)
{
    // Large pictures would stall the UI thread; decode them on the pool.
    auto *watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, url] {
        watcher->deleteLater();
        Decoded decoded = watcher->result();
        // The cost is the image's size in bytes, so the cache limit is in bytes; QCache does not
        // keep an image whose cost passes the limit.
        if (!decoded.image.isNull())
            m_cache.insert(url, new QImage(decoded.image), decoded.image.sizeInBytes());
        complete({url, decoded.image, decoded.error});
    });
    watcher->setFuture(QtConcurrent::run(decodeImage, std::move(data)));
}

void ImageLoader::complete(const ImageResult &result)
{
    // take() removes the waiters before any callback runs, so a callback that requests the same
    // address starts a new fetch.
    const QList<Waiter> waiters = m_pending.take(result.url);
    for (const Waiter &waiter : waiters)
        deliver(waiter, result);
}

void ImageLoader::deliver(const Waiter &waiter, const ImageResult &result)
{
    // A waiter whose context has been destroyed gets nothing.
    if (waiter.hasContext && !waiter.context)
        return;
    if (waiter.callback)
        waiter.callback(result);
}

} // namespace velnor::ui
