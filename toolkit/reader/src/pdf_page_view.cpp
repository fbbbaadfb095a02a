#include "pdf_page_view.h"

#include "velnor/reader/pdf_viewer_controller.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velnor::reader::detail {

namespace {

// Printed size to logical pixels: 72 points and 96 pixels to the inch.
constexpr qreal kPointsToPixels = 96.0 / 72.0;
// Ctrl+wheel zooms by this much per notch.
constexpr qreal kWheelZoomStep = 1.1;
constexpr int kScrollStep = 40;
// The grey the pages lie on, the thin line around each and the shadow it casts down and right.
constexpr QColor kCanvas(0xE6, 0xE6, 0xE6);
constexpr QColor kPageEdge(0xB8, 0xB8, 0xB8);
constexpr QColor kPageShadow(0, 0, 0, 0x30);
constexpr int kShadowOffset = 2;

} // namespace

PdfPageView::PdfPageView(PdfViewerController *controller, QWidget *parent)
    : QAbstractScrollArea(parent), m_controller(controller)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Always there, so fitting the width cannot make it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAccessibleName(tr("Document pages"));
    verticalScrollBar()->setSingleStep(kScrollStep);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    // A scroll area's viewport fills with the Base role, white like the paper: the canvas is set
    // there, or the pages would not stand out from it.
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, kCanvas);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    connect(controller, &PdfViewerController::zoomChanged, this, [this] {
        if (m_layingOut)
            return; // fitting the width while laying out
        relayout(m_zoomAnchor.value_or(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0)));
        m_zoomAnchor.reset();
    });
}

PdfPageView::~PdfPageView() = default;

void PdfPageView::showDocument()
{
    m_pointSizes.clear();
    m_images.clear();
    m_painted.clear();
    m_sizesChanged = false;
    QPdfDocument *document = m_controller ? m_controller->document() : nullptr;
    if (!document)
        return;
    // Measuring every page takes a while in a long document: the first few now, before any page is
    // rendered; the rest, taken to be as large as the first until then, on the render thread.
    const int count = document->pageCount();
    m_measured = std::min(count, kPagesMeasuredFirst);
    for (int page = 0; page < m_measured; ++page)
        m_pointSizes.append(document->pagePointSize(page));
    for (int page = m_measured; page < count; ++page)
        m_pointSizes.append(m_pointSizes.value(0));
    PageRenderWorker *renderer = m_controller->renderer();
    if (renderer) {
        connect(renderer, &PageRenderWorker::rendered, this, &PdfPageView::receive, Qt::UniqueConnection);
        connect(renderer, &PageRenderWorker::measured, this, &PdfPageView::receiveSizes,
                Qt::UniqueConnection);
    }
    relayout();
    verticalScrollBar()->setValue(0);
    if (renderer && m_measured < count)
        renderer->measure(m_measured);
}

void PdfPageView::receiveSizes(int first, const QList<QSizeF> &sizes)
{
    // Sizes of another document, or of this one shown again, are not these pages'.
    if (!m_controller || sender() != m_controller->renderer() || first != m_measured ||
        first + sizes.size() > m_pointSizes.size())
        return;
    for (const QSizeF &size : sizes) {
        m_sizesChanged = m_sizesChanged || size != m_pointSizes[m_measured];
        m_pointSizes[m_measured++] = size;
    }
    if (m_measured < m_pointSizes.size() || !m_sizesChanged)
        return;
    // Keep the reader on the same spot of the same page.
    const int page = m_controller->currentPage();
    const int offset = verticalScrollBar()->value() - m_rects.value(page).top();
    relayout();
    verticalScrollBar()->setValue(m_rects.value(page).top() + offset);
}

QRect PdfPageView::pageRect(int page) const
{
    return m_rects.value(page);
}

void PdfPageView::relayout(std::optional<QPointF> anchor)
{
    if (!m_controller || m_pointSizes.isEmpty())
        return;
    const QScopedValueRollback layingOut(m_layingOut, true);
    qreal widest = 0;
    for (const QSizeF &size : std::as_const(m_pointSizes))
        widest = std::max(widest, size.width());
    if (m_controller->fitsWidth() && widest > 0)
        m_controller->setFittedZoom((viewport()->width() - 2 * kMargin) / (widest * kPointsToPixels));

    const qreal zoom = m_controller->zoom();
    const qreal ratio = m_layoutZoom > 0 ? zoom / m_layoutZoom : 1;
    const QPointF oldScroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    m_layoutZoom = zoom;

    const int columnWidth = int(std::ceil(widest * kPointsToPixels * zoom));
    const int contentWidth = std::max(viewport()->width(), columnWidth + 2 * kMargin);
    m_rects.clear();
    int y = kMargin;
    for (const QSizeF &size : std::as_const(m_pointSizes)) {
        const QSize pixels(qRound(size.width() * kPointsToPixels * zoom),
                           qRound(size.height() * kPointsToPixels * zoom));
        m_rects.append(QRect(QPoint((contentWidth - pixels.width()) / 2, y), pixels));
        y += pixels.height() + kSpacing;
    }
    m_contentSize = QSize(contentWidth, y - kSpacing + kMargin);
    updateScrollBars();
    if (anchor && ratio != 1) {
        horizontalScrollBar()->setValue(qRound((oldScroll.x() + anchor->x()) * ratio - anchor->x()));
        verticalScrollBar()->setValue(qRound((oldScroll.y() + anchor->y()) * ratio - anchor->y()));
    }
    refreshPages();
    viewport()->update();
}

void PdfPageView::updateScrollBars()
{
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, m_contentSize.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, m_contentSize.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

qreal PdfPageView::devicePixelRatio() const
{
    return viewport()->devicePixelRatioF();
}

QSize PdfPageView::targetPixelSize(int page) const
{
    const QSizeF logical = m_rects.value(page).size();
    const qreal dpr = devicePixelRatio();
    return QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr));
}

std::pair<int, int> PdfPageView::visibleRange() const
{
    if (m_rects.isEmpty())
        return {0, -1};
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // From the first page whose bottom is below the top edge to the last that starts above the
    // bottom edge.
    const auto firstIt = std::lower_bound(m_rects.cbegin(), m_rects.cend(), top,
                                          [](const QRect &rect, int y) { return rect.bottom() < y; });
    const int first = int(std::min(firstIt - m_rects.cbegin(), m_rects.size() - 1));
    int last = first;
    while (last + 1 < m_rects.size() && m_rects[last + 1].top() < bottom)
        ++last;
    return {first, last};
}

void PdfPageView::refreshPages()
{
    if (!m_controller || m_rects.isEmpty())
        return;
    const auto [first, last] = visibleRange();
    const int top = verticalScrollBar()->value();
    // The page at the middle of the view is the one being read; at the very end, the last one.
    int current = first;
    const int middle = top + viewport()->height() / 2;
    while (current < last && m_rects[current].bottom() < middle)
        ++current;
    if (verticalScrollBar()->value() == verticalScrollBar()->maximum() && top > 0)
        current = last;
    m_controller->setCurrentPage(current);

    const int keepFrom = std::max(0, first - kPagesBefore);
    const int keepTo = std::min(int(m_rects.size()) - 1, last + kPagesAhead);
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (it.key() < keepFrom || it.key() > keepTo)
            it = m_images.erase(it);
        else
            ++it;
    }
    QList<int> order;
    for (int page = first; page <= keepTo; ++page)
        order.append(page);
    for (int page = first - 1; page >= keepFrom; --page)
        order.append(page);
    QList<PageRenderWorker::Job> jobs;
    const qreal dpr = devicePixelRatio();
    for (int page : std::as_const(order)) {
        const QSize pixels = targetPixelSize(page);
        const auto held = m_images.constFind(page);
        if (held == m_images.cend() || held->size() != pixels)
            jobs.append({page, pixels, dpr});
    }
    if (PageRenderWorker *renderer = m_controller->renderer())
        renderer->request(jobs);
}

void PdfPageView::receive(const PageRenderWorker::Job &job, const QImage &image)
{
    // A page that has since moved out of reach, or was asked at another size, is dropped.
    if (image.isNull() || job.page >= m_rects.size() || job.pixelSize != targetPixelSize(job.page))
        return;
    const auto [first, last] = visibleRange();
    if (job.page < first - kPagesBefore || job.page > last + kPagesAhead)
        return;
    m_images.insert(job.page, image);
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect area = m_rects[job.page].translated(-offset);
    // A page in view is shown at once, before the pages rendered ahead of it are taken in.
    if (area.intersects(viewport()->rect()) && viewport()->isVisible())
        viewport()->repaint(area);
    else
        viewport()->update(area);
}

void PdfPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect dirty = event->rect().translated(offset);
    for (int page = 0; page < m_rects.size(); ++page) {
        const QRect rect = m_rects[page];
        const QRect framed = rect.adjusted(-1, -1, 1 + kShadowOffset, 1 + kShadowOffset);
        if (framed.top() > dirty.bottom())
            break;
        if (!framed.intersects(dirty))
            continue;
        const QRect target = rect.translated(-offset);
        painter.fillRect(target.translated(kShadowOffset, kShadowOffset).adjusted(0, 0, 1, 1), kPageShadow);
        painter.fillRect(target.adjusted(-1, -1, 1, 1), kPageEdge);
        painter.fillRect(target, Qt::white);
        const auto image = m_images.constFind(page);
        if (image != m_images.cend()) {
            painter.drawImage(target, *image);
            if (!m_painted.contains(page)) {
                m_painted.insert(page);
                Q_EMIT pagePainted(page);
            }
        }
    }
    const qreal dpr = devicePixelRatio();
    if (!qFuzzyCompare(dpr, m_dpr)) {
        // Moved to a screen of another density: render again for it.
        const bool first = m_dpr == 0;
        m_dpr = dpr;
        if (!first)
            QMetaObject::invokeMethod(this, &PdfPageView::refreshPages, Qt::QueuedConnection);
    }
}

void PdfPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void PdfPageView::scrollContentsBy(int, int)
{
    refreshPages();
    viewport()->update();
}

void PdfPageView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || !m_controller) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    m_wheelDelta += event->angleDelta().y();
    const int notches = m_wheelDelta / 120;
    if (notches == 0)
        return;
    m_wheelDelta -= notches * 120;
    m_zoomAnchor = event->position();
    m_controller->setZoom(m_controller->zoom() * std::pow(kWheelZoomStep, notches));
    m_zoomAnchor.reset();
}

void PdfPageView::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (m_controller && (event->matches(QKeySequence::ZoomIn) ||
                         (ctrl && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)))) {
        m_controller->zoomIn();
    } else if (m_controller &&
               (event->matches(QKeySequence::ZoomOut) || (ctrl && event->key() == Qt::Key_Minus))) {
        m_controller->zoomOut();
    } else if (event->key() == Qt::Key_Home) {
        verticalScrollBar()->setValue(0);
    } else if (event->key() == Qt::Key_End) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PdfPageView::mousePressEvent(QMouseEvent *event)
{
    // The pages take the tap, as text would; it does not fall through to the page behind.
    event->accept();
}

} // namespace velnor::reader::detail
