#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace velnor::ui {

// The outcome of one image request: an image, or the reason there is none.
struct ImageResult
{
    QUrl url;
    QImage image;
    QString error;

    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// Fetches images from http(s):// and file:// addresses for the widgets that show them. Decoded images
// are kept in a cache bounded by bytes, and concurrent requests for one address share one fetch. A
// picture whose body is over the size limit, or whose fetch outlasts the time limit, fails, so a
// server that sends without end costs neither memory nor time; a file address must name a regular file.
class ImageLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageLoader)
public:
    using Callback = std::function<void(const ImageResult &)>;

    static constexpr qint64 DefaultCacheLimit = 64 * 1024 * 1024;
    static constexpr int TransferTimeoutMs = 30000;
    static constexpr qint64 kDefaultMaxBytes = 16 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{60000};

    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    // The application root's loader, made on first use and owned by the application object.
    static ImageLoader *defaultInstance();

    // Calls back exactly once, on this object's thread and never before request() returns, unless
    // context (when given) is destroyed first.
    void request(const QUrl &url, QObject *context, Callback callback);

    // The decoded image when it is in the cache, else a null image.
    QImage cached(const QUrl &url) const;

    qint64 cacheLimit() const { return m_cache.maxCost(); }
    void setCacheLimit(qint64 bytes);
    qint64 cacheSize() const { return m_cache.totalCost(); }
    void clearCache();

    // For fetches started from now on: the largest body taken, and the longest a fetch may run.
    void setDownloadLimits(qint64 maxBytes, std::chrono::milliseconds timeLimit);

private:
    struct Waiter
    {
        QPointer<QObject> context;
        bool hasContext = false;
        Callback callback;
    };

    void fetch(const QUrl &url);
    void giveUp(QNetworkReply *reply, const QUrl &url, const QString &reason);
    void decode(const QUrl &url, QByteArray data);
    void complete(const ImageResult &result);
    static void deliver(const Waiter &waiter, const ImageResult &result);

    QNetworkAccessManager *m_network;
    QCache<QUrl, QImage> m_cache;
    qint64 m_maxBytes = kDefaultMaxBytes;
    std::chrono::milliseconds m_timeLimit = kDefaultTimeLimit;
    QHash<QUrl, QList<Waiter>> m_pending;
};

} // namespace velnor::ui
