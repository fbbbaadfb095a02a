#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QPdfDocument;

namespace velnor::toolkit {
class PdfDownload;
class PdfReaderClient;
} // namespace velnor::toolkit

namespace velnor::reader {

namespace detail {
class PageRenderWorker;
}

// What a PdfViewer shows and the state behind it: the download, the document, the reading position
// and the zoom. The owner keeps it for as long as the viewer lives; destroying it stops the download
// and the rendering and lets the downloaded file go.
class PdfViewerController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfViewerController)
public:
    enum class State { Idle, Downloading, NeedsPassword, Ready, Failed };
    Q_ENUM(State)

    // Zoom is the size of a page against its printed size (1 is 100 %).
    static constexpr qreal kMinZoom = 0.25;
    static constexpr qreal kMaxZoom = 5.0;
    static constexpr qreal kZoomStep = 1.25;

    explicit PdfViewerController(toolkit::PdfReaderClient *reader, QObject *parent = nullptr);
    ~PdfViewerController() override;

    // Fetches the document at the address and opens it; the viewer calls this once.
    void open(const QString &url);
    // Tries to open an encrypted document again with this password.
    void submitPassword(const QString &password);

    State state() const { return m_state; }
    QString url() const { return m_url; }
    // While downloading: bytes so far and in all (-1 while the size is unknown).
    qint64 bytesReceived() const { return m_received; }
    qint64 bytesTotal() const { return m_total; }
    // Once failed: a headline and the reason, in plain words.
    QString failureTitle() const { return m_failureTitle; }
    QString failureReason() const { return m_failureReason; }
    // The password given last was wrong.
    bool passwordRejected() const { return m_passwordRejected; }

    // The open document, or null.
    QPdfDocument *document() const;
    int pageCount() const;
    // The page being read, from 0; -1 when no document is open.
    int currentPage() const { return m_state == State::Ready ? m_currentPage : -1; }

    qreal zoom() const { return m_zoom; }
    // Until the reader zooms, pages are fitted to the viewer's width.
    bool fitsWidth() const { return m_fitWidth; }
    void setZoom(qreal zoom);
    void zoomIn() { setZoom(m_zoom * kZoomStep); }
    void zoomOut() { setZoom(m_zoom / kZoomStep); }

    // For the viewer.
    void setFittedZoom(qreal zoom);
    void setCurrentPage(int page);
    detail::PageRenderWorker *renderer() const { return m_renderer.get(); }

Q_SIGNALS:
    void stateChanged(velnor::reader::PdfViewerController::State state);
    void downloadProgress(qint64 received, qint64 total);
    void currentPageChanged(int page);
    void zoomChanged(qreal zoom);

private:
    void loadFile();
    void fail(const QString &title, const QString &reason);
    void failDownload(const QString &code, int httpStatus);
    void setState(State state);

    toolkit::PdfReaderClient *m_reader;
    State m_state = State::Idle;
    QString m_url;
    QString m_filePath;
    qint64 m_received = 0;
    qint64 m_total = -1;
    QString m_failureTitle;
    QString m_failureReason;
    bool m_passwordRejected = false;
    int m_currentPage = 0;
    qreal m_zoom = 1;
    bool m_fitWidth = true;
    // Destroyed in reverse: the renderer stops before the document closes, and the document closes
    // before its file is released.
    std::unique_ptr<toolkit::PdfDownload> m_download;
    std::unique_ptr<QPdfDocument> m_document;
    std::unique_ptr<detail::PageRenderWorker> m_renderer;
};

} // namespace velnor::reader
