/*
 * Carries one document from its address to readable pages through the states Idle, Downloading,
 * NeedsPassword, Failed and Ready. open asks the reader client for a download, and its finished
 * signal runs loadFile. loadFile opens the stored file with QPdfDocument and then goes Ready with
 * a render worker, asks for a password, or fails with a title and a reason for the user.
 * submitPassword loops back into loadFile. Zoom is held here too: the page view feeds a fit-width
 * mode through setFittedZoom, and any setZoom ends that mode.
 */
#include "velnor/reader/pdf_viewer_controller.h"

#include "page_render_worker.h"

#include "velnor/toolkit/pdf_download.h"
#include "velnor/toolkit/pdf_reader_client.h"

#include <QFile>
#include <QPdfDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velnor::reader {

namespace {

const QString kCannotDownload = u"The document could not be downloaded"_s;
const QString kTryAgain = u" Check your internet connection and try again."_s;

// How far into a file its PDF header may start, and how far from its end the end-of-file marker
// may lie, as readers accept them.
constexpr qint64 kMarkerReach = 1024;

enum class Unreadable { NotPdf, Truncated, Damaged };

// Why a file the PDF library would not open cannot be read: a PDF header at its start and the
// end-of-file marker at its end tell a truncated or damaged document from data that is no PDF at all.
Unreadable whyUnreadable(const QString &path)
{
    // Reading a 500-byte file, the seek goes to 0, so both reads cover the whole file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.read(kMarkerReach).contains("%PDF-"))
        return Unreadable::NotPdf;
    if (!file.seek(std::max<qint64>(0, file.size() - kMarkerReach)) ||
        !file.read(kMarkerReach).contains("%%EOF"))
        return Unreadable::Truncated;
    return Unreadable::Damaged;
}

} // namespace

PdfViewerController::PdfViewerController(toolkit::PdfReaderClient *reader, QObject *parent)
    : QObject(parent), m_reader(reader)
{}

PdfViewerController::~PdfViewerController() = default;

QPdfDocument *PdfViewerController::document() const
{
    // document and pageCount answer only in Ready, so the pages never see a document that is still
    // loading or waiting for its password.
    return m_state == State::Ready ? m_document.get() : nullptr;
}

int PdfViewerController::pageCount() const
{
    return m_state == State::Ready ? m_document->pageCount() : 0;
}

void PdfViewerController::open(const QString &url)
{
    // A controller opens one address only; once it has left Idle, later calls do nothing.
    if (m_state != State::Idle)
        return;
    m_url = url;
    if (!m_reader) {
        fail(kCannotDownload, u"The document reader is not available."_s);
        return;
    }
    m_download = m_reader->download(url);
    // The counts are kept for bytesReceived and bytesTotal, which the viewer reads on each state
    // change.
    connect(m_download.get(), &toolkit::PdfDownload::progress, this, [this](qint64 received, qint64 total) {
        m_received = received;
        m_total = total;
        Q_EMIT downloadProgress(received, total);
    });
    connect(m_download.get(), &toolkit::PdfDownload::finished, this, [this](const QString &path) {
        m_filePath = path;
        loadFile();
    });
    connect(m_download.get(), &toolkit::PdfDownload::failed, this,
            [this](const QString &code) { failDownload(code, m_download->httpStatus()); });
    setState(State::Downloading);
}

void PdfViewerController::submitPassword(const QString &password)
{
    if (m_state != State::NeedsPassword)
        return;
    m_document->setPassword(password);
    loadFile();
}

void PdfViewerController::loadFile()
{
    // One document object is kept across tries, so the password set by submitPassword is still on
    // it when the file is loaded again.
    if (!m_document)
        m_document = std::make_unique<QPdfDocument>();
    // A non-empty password means this load used one the user typed. An IncorrectPassword then
    // marks it rejected, while a first load without a password only asks for one.
    const bool triedPassword = !m_document->password().isEmpty();
    switch (m_document->load(m_filePath)) {
    case QPdfDocument::Error::None:
        // The worker is built only after a successful load, so m_renderer stays empty until Ready.
        m_renderer = std::make_unique<detail::PageRenderWorker>(m_document.get());
        m_currentPage = 0;
        setState(State::Ready);
        Q_EMIT currentPageChanged(0);
        break;
    case QPdfDocument::Error::IncorrectPassword:
        m_passwordRejected = triedPassword;
        // setState ignores a repeat of the same state, so a wrong answer on a later try is
        // signalled here directly; that lets the viewer reset the prompt.
        if (m_state == State::NeedsPassword)
            Q_EMIT stateChanged(m_state); // asked again
        setState(State::NeedsPassword);
        break;
    case QPdfDocument::Error::InvalidFileFormat:
        // Only a bad format is looked into further, by reading the edges of the file.
        switch (whyUnreadable(m_filePath)) {
        case Unreadable::NotPdf:
            fail(u"This file is not a PDF document"_s, u"Only PDF documents can be shown here."_s);
            break;
        case Unreadable::Truncated:
            fail(u"This document is incomplete"_s,
                 u"The file stops part of the way through the document, so it cannot be shown. It may have "
                 u"been cut short while it was saved or uploaded."_s);
            break;
        case Unreadable::Damaged:
            fail(u"This document is damaged"_s,
                 u"The file is a PDF document, but parts of it cannot be read."_s);
            break;
        }
        break;
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        fail(u"This document could not be opened"_s,
             u"It is protected in a way this reader does not support."_s);
        break;
    default:
        fail(u"This document could not be opened"_s, u"The file may be damaged."_s);
        break;
    }
}

void PdfViewerController::failDownload(const QString &code, int httpStatus)
{
    // Codes are matched as exact strings, and any unknown code gets the general message. A
    // not-found with a status of 0 has no number to show, so it gets the wording without one.
    if (code == u"unsupported-address"_s)
        fail(u"This document can't be opened"_s, u"Its address is missing or is not a web address."_s);
    else if (code == u"not-found"_s && httpStatus)
        fail(kCannotDownload, u"It is no longer on the server (error %1)."_s.arg(httpStatus));
    else if (code == u"not-found"_s)
        fail(kCannotDownload, u"There is no file at its address."_s);
    else if (code == u"http-error"_s)
        fail(kCannotDownload, u"The server could not send it (error %1)."_s.arg(httpStatus));
    else if (code == u"connection-failed"_s)
        fail(kCannotDownload, u"The server could not be reached."_s + kTryAgain);
    else if (code == u"connection-lost"_s)
        fail(kCannotDownload, u"The connection was lost before the whole document arrived."_s + kTryAgain);
    else if (code == u"too-slow"_s) // the plugin's message names the rate it wanted
        fail(kCannotDownload, m_download->errorMessage() + kTryAgain);
    else if (code == u"too-large"_s)
        fail(kCannotDownload, u"It is too large to open here."_s);
    else if (code == u"write-failed"_s)
        fail(kCannotDownload, u"It could not be stored on this computer."_s);
    else
        fail(kCannotDownload, u"Something went wrong while downloading it."_s);
}

void PdfViewerController::fail(const QString &title, const QString &reason)
{
    m_failureTitle = title;
    m_failureReason = reason;
    setState(State::Failed);
}

void PdfViewerController::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void PdfViewerController::setZoom(qreal zoom)
{
    // Any explicit zoom leaves fit-width mode, even when the clamped value equals the current one
    // and nothing is emitted.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_fitWidth = false;
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    Q_EMIT zoomChanged(zoom);
}

void PdfViewerController::setFittedZoom(qreal zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Ignored unless fit-width is on, so the page view's fitting never overrides a zoom the user
    // chose.
    if (!m_fitWidth || qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    Q_EMIT zoomChanged(zoom);
}

void PdfViewerController::setCurrentPage(int page)
{
    // Repeats are dropped, so listeners such as the page counter update only when the page really
    // changes.
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    Q_EMIT currentPageChanged(page);
}

} // namespace velnor::reader
