#include "velnor/ui/lazy_list.h"

#include <QScrollBar>

#include <algorithm>

namespace velnor::ui {

LazyList::LazyList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    setItemHeight(48);
}

LazyList::~LazyList() = default;

void LazyList::setBuilder(Builder builder)
{
    m_builder = std::move(builder);
    reset();
}

void LazyList::setExtent(Extent extent)
{
    m_extent = std::move(extent);
    invalidateOffsets();
    reset();
}

void LazyList::setItemHeight(int height)
{
    setExtent([height = qMax(0, height)](int, int) { return height; });
}

void LazyList::setCount(int count)
{
    m_count = qMax(0, count);
    invalidateOffsets();
    reset();
}

void LazyList::reset()
{
    dropCells();
    updateScrollBar();
    layoutCells();
}

QWidget *LazyList::cellWidget(int index) const
{
    return m_cells.value(index);
}

void LazyList::invalidateOffsets()
{
    m_offsetsWidth = -1;
}

const std::vector<int> &LazyList::offsetsFor(int width) const
{
    if (m_offsetsWidth != width) {
        m_offsets.assign(size_t(m_count) + 1, 0);
        for (int i = 0; i < m_count; ++i)
            m_offsets[size_t(i) + 1] = m_offsets[size_t(i)] + qMax(0, m_extent(i, width));
        m_offsetsWidth = width;
    }
    return m_offsets;
}

int LazyList::contentHeight() const
{
    return offsetsFor(viewport()->width()).back();
}

QRect LazyList::cellRect(int index) const
{
    const std::vector<int> &offsets = offsetsFor(viewport()->width());
    if (index < 0 || index >= m_count)
        return {};
    const int top = offsets[size_t(index)] - verticalScrollBar()->value();
    return QRect(0, top, viewport()->width(), offsets[size_t(index) + 1] - offsets[size_t(index)]);
}

void LazyList::dropCells()
{
    for (const QPointer<QWidget> &cell : std::as_const(m_cells)) {
        if (cell) {
            cell->hide();
            cell->deleteLater();
        }
    }
    m_cells.clear();
}

void LazyList::updateScrollBar()
{
    if (m_updatingScrollBar)
        return;
    m_updatingScrollBar = true;
    // Decide on the bar from the width without it, so showing the bar cannot make it unnecessary
    // and the two never flip back and forth.
    const QSize full = maximumViewportSize();
    const bool needed = offsetsFor(full.width()).back() > full.height();
    const Qt::ScrollBarPolicy policy = needed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    const int viewportHeight = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(qMax(1, viewportHeight));
    bar->setRange(0, qMax(0, contentHeight() - viewportHeight));
    m_updatingScrollBar = false;
}

void LazyList::layoutCells()
{
    const int viewportHeight = viewport()->height();
    if (!m_builder || m_count == 0) {
        dropCells();
        return;
    }
    if (viewportHeight <= 0 || viewport()->width() <= 0 || !isVisible())
        return;

    // Cell i covers [offsets[i], offsets[i + 1]); keep the cells that meet the viewport.
    const std::vector<int> &offsets = offsetsFor(viewport()->width());
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewportHeight;
    const int first = int(std::upper_bound(offsets.begin(), offsets.end() - 1, top) - offsets.begin()) - 1;
    const int last = int(std::lower_bound(offsets.begin(), offsets.end() - 1, bottom) - offsets.begin());
    const int begin = qMax(0, first);
    const int end = qMin(m_count, last); // exclusive

    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it.key() < begin || it.key() >= end) {
            if (QWidget *cell = it.value()) {
                cell->hide();
                cell->deleteLater();
            }
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }

    for (int index = begin; index < end; ++index) {
        auto it = m_cells.find(index);
        if (it == m_cells.end()) {
            QWidget *cell = m_builder(index);
            it = m_cells.insert(index, cell);
            if (cell) {
                cell->setParent(viewport());
                cell->show();
            }
        }
        if (QWidget *cell = it.value())
            cell->setGeometry(cellRect(index));
    }
}

void LazyList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
    layoutCells();
}

void LazyList::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    updateScrollBar();
    layoutCells();
}

void LazyList::scrollContentsBy(int, int)
{
    layoutCells();
}

} // namespace velnor::ui
