#pragma once

#include "velnor/engine/event_channel.h"
#include "velnor/engine/method_result.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <memory>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace velnor::plugins::detail {

// One document fetched (or, from a file address, copied) into a private temporary folder, with progress
// events on the way. The folder lives as long as this object; destroying it while the transfer runs aborts
// the transfer and answers "cancelled".
class DocumentDownload final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentDownload)
public:
    // Largest document accepted, so a bad address cannot fill the disk.
    static constexpr qint64 kMaxBytes = qint64(512) * 1024 * 1024;
    // A download that brings fewer than kMinRate bytes a second on average over any kRateWindowMs is
    // given up, so a server that trickles bytes cannot hold it open for ever.
    static constexpr qint64 kMinRate = 1024;
    static constexpr int kRateWindowMs = 30000;

    DocumentDownload(QNetworkAccessManager *network, const QUrl &url, engine::EventSink progress,
                     engine::MethodResult result);
    ~DocumentDownload() override;

    static bool isSupported(const QUrl &url);

private:
    void start(QNetworkAccessManager *network, const QUrl &url);
    void copyFile(const QString &path);
    void copyChunk();
    void receive();
    // Refuses a reply whose announced length is over the limit, before any of its body is read.
    bool refuseOversize();
    void checkRate();
    // Appends to the file; false (and failed) when it cannot.
    bool store(const QByteArray &chunk);
    void succeed();
    void reportProgress(qint64 received, qint64 total);
    void sendProgress();
    void finish();
    void failTooLarge();
    void fail(const QString &code, const QString &message, int status = 0);
    int httpStatus() const;

    engine::EventSink m_progress;
    engine::MethodResult m_result;
    std::unique_ptr<QTemporaryDir> m_dir;
    QFile m_file;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_source; // a local file being copied
    qint64 m_written = 0;
    std::pair<qint64, qint64> m_lastReported{-1, -1};
    std::pair<qint64, qint64> m_pendingProgress{0, -1};
    QElapsedTimer m_sinceReported;
    QTimer m_progressTimer;
    QElapsedTimer m_sinceStart;
    QTimer m_rateTimer;
    std::deque<std::pair<qint64, qint64>> m_rateSamples; // (ms since the start, bytes written then)
    bool m_done = false;
};

} // namespace velnor::plugins::detail
