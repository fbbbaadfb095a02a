/*
 * Hosts a document's whole viewing life in one stacked area: a blank layer, the status panel, the
 * password prompt and the page column, with a floating page counter above them. The controller
 * drives it. Each state change runs showState, which picks the layer and moves focus, while
 * progress goes straight to the status panel and each page change redraws the counter. The
 * constructor starts the download itself, and open only acts on a controller still in Idle.
 */
#include "velnor/reader/pdf_viewer.h"

#include "pdf_page_view.h"
#include "pdf_password_prompt.h"
#include "pdf_status_panel.h"

#include "velnor/reader/pdf_viewer_controller.h"

#include <QLabel>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velnor::reader {

// The counter is a direct child rather than a layer of the stack, so it sits over whichever layer
// is showing.
PdfViewer::PdfViewer(const QString &documentUrl, PdfViewerController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_stack(new QStackedLayout(this)),
      m_status(new detail::PdfStatusPanel), m_password(new detail::PdfPasswordPrompt),
      m_pages(new detail::PdfPageView(controller)), m_indicator(new QLabel(this)), m_blank(new QWidget)
{
    setObjectName(u"pdfViewer"_s);
    setAccessibleName(tr("Document viewer"));
    m_stack->addWidget(m_blank);
    m_stack->addWidget(m_status);
    m_stack->addWidget(m_password);
    m_stack->addWidget(m_pages);

    m_indicator->setObjectName(u"pageIndicator"_s);
    m_indicator->setAccessibleName(tr("Page indicator"));
    m_indicator->setStyleSheet(
        u"background: rgba(0, 0, 0, 160); color: white; border-radius: 12px; padding: 4px 12px;"_s);
    // Clicks and wheel turns pass through the counter to the pages beneath it.
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->hide();

    connect(controller, &PdfViewerController::stateChanged, this, &PdfViewer::showState);
    connect(controller, &PdfViewerController::downloadProgress, m_status,
            &detail::PdfStatusPanel::showProgress);
    connect(controller, &PdfViewerController::currentPageChanged, this, &PdfViewer::updateIndicator);
    connect(m_password, &detail::PdfPasswordPrompt::submitted, controller,
            &PdfViewerController::submitPassword);
    connect(controller, &QObject::destroyed, this, [this] { m_indicator->hide(); });

    controller->open(documentUrl);
    // Also called directly, because open emits nothing when the controller has already left Idle;
    // the layer then matches the controller's present state.
    showState();
    // A document that arrives at once never flashes a progress bar.
    QTimer::singleShot(kProgressDelay, this, [this] {
        m_progressDue = true;
        // Only the blank layer is swapped out. If a prompt, a failure or the pages came first, the
        // timer leaves them in place.
        if (m_stack->currentWidget() == m_blank)
            m_stack->setCurrentWidget(m_status);
    });
}

PdfViewer::~PdfViewer() = default;

void PdfViewer::showState()
{
    if (!m_controller)
        return;
    switch (m_controller->state()) {
    case PdfViewerController::State::Idle:
    case PdfViewerController::State::Downloading:
        m_status->showProgress(m_controller->bytesReceived(), m_controller->bytesTotal());
        // Before the delay has passed, progress is tracked but kept behind the blank layer.
        m_stack->setCurrentWidget(m_progressDue ? static_cast<QWidget *>(m_status) : m_blank);
        break;
    case PdfViewerController::State::NeedsPassword: {
        // Focus is read before the layer changes. The prompt takes focus if the viewer had it, or
        // after a wrong password, so the user can type again.
        const bool focused = hasFocus();
        m_password->reset(m_controller->passwordRejected());
        m_stack->setCurrentWidget(m_password);
        if (focused || m_controller->passwordRejected())
            m_password->setFocus();
        break;
    }
    case PdfViewerController::State::Failed:
        m_status->showFailure(m_controller->failureTitle(), m_controller->failureReason());
        m_stack->setCurrentWidget(m_status);
        break;
    case PdfViewerController::State::Ready: {
        // Given the focus while the document was on its way, the viewer hands it to the pages, so
        // the reading keys work without a click into them first.
        const bool focused = hasFocus();
        m_stack->setCurrentWidget(m_pages);
        setFocusProxy(m_pages);
        if (focused)
            m_pages->setFocus(Qt::OtherFocusReason);
        m_pages->showDocument();
        break;
    }
    }
    updateIndicator();
}

void PdfViewer::updateIndicator()
{
    const int count = m_controller ? m_controller->pageCount() : 0;
    if (count == 0) {
        m_indicator->hide();
        return;
    }
    // Pages count from zero in the controller and from one on screen.
    m_indicator->setText(tr("Page %1 of %2").arg(m_controller->currentPage() + 1).arg(count));
    m_indicator->adjustSize();
    placeIndicator();
    m_indicator->show();
    m_indicator->raise();
}

void PdfViewer::placeIndicator()
{
    // The counter keeps 16 pixels from the bottom-right corner and stays left of the vertical
    // scroll bar while that bar shows.
    const int scrollBar =
        m_pages->verticalScrollBar()->isVisible() ? m_pages->verticalScrollBar()->width() : 0;
    m_indicator->move(width() - scrollBar - m_indicator->width() - 16, height() - m_indicator->height() - 16);
}

void PdfViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeIndicator();
}

} // namespace velnor::reader
