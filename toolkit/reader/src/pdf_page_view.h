#pragma once

#include "page_render_worker.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSizeF>

#include <optional>
#include <utility>

namespace velnor::reader {
class PdfViewerController;
}

namespace velnor::reader::detail {

// The pages of an open document in one vertically scrolling column. Only the pages in view and a
// few next to them are rendered and kept; the rest are drawn as blank sheets until they come near.
class PdfPageView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfPageView)
public:
    static constexpr int kMargin = 16;
    static constexpr int kSpacing = 12;
    // Pages kept rendered beyond those in view.
    static constexpr int kPagesBefore = 1;
    static constexpr int kPagesAhead = 2;
    static constexpr int kPagesMeasuredFirst = 8;

    explicit PdfPageView(PdfViewerController *controller, QWidget *parent = nullptr);
    ~PdfPageView() override;

    // Takes the document's page sizes; called once the document is open.
    void showDocument();

    // Where each page lies in the column, in logical pixels at the current zoom.
    QRect pageRect(int page) const;
    // The pages held rendered now.
    QList<int> renderedPages() const { return m_images.keys(); }
    QImage renderedImage(int page) const { return m_images.value(page); }

Q_SIGNALS:
    // A page was drawn with its rendered image for the first time.
    void pagePainted(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void relayout(std::optional<QPointF> anchor = std::nullopt);
    void updateScrollBars();
    void refreshPages();
    void receiveSizes(int first, const QList<QSizeF> &sizes);
    std::pair<int, int> visibleRange() const;
    void receive(const PageRenderWorker::Job &job, const QImage &image);
    QSize targetPixelSize(int page) const;
    qreal devicePixelRatio() const;

    QPointer<PdfViewerController> m_controller;
    QList<QSizeF> m_pointSizes;
    int m_measured = 0;
    bool m_sizesChanged = false;
    QList<QRect> m_rects;
    QSize m_contentSize;
    qreal m_layoutZoom = 0;
    QHash<int, QImage> m_images;
    QSet<int> m_painted;
    qreal m_dpr = 0;
    int m_wheelDelta = 0;
    bool m_layingOut = false;
    std::optional<QPointF> m_zoomAnchor;
};

} // namespace velnor::reader::detail
