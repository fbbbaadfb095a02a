/*
 * A vertical list that builds widgets only for the rows that meet the viewport. Row heights come
 * from an extent callback that takes the row index and the viewport width. Their running sums are
 * cached per width and feed the scroll range, each row's rectangle and a binary search for the
 * visible rows. Setting the builder, extent or count invalidates the sums and calls reset. Reset
 * drops every cell, recomputes the bar and lays out again. Resize, show, font change and scrolling
 * redo the bar or the layout, while creating cells, moving focus and scrolling a row into view are
 * left to LazyCells.
 */
#include "velnor/ui/lazy_list.h"

#include <QFocusEvent>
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
    LazyCells::updateViewFocusPolicy(this, m_count);
}

LazyList::~LazyList() = default;

void LazyList::setBuilder(Builder builder)
{
    m_cells.setBuilder(std::move(builder));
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
    // Installs a constant extent; a negative height is clamped to 0, so every row then has zero
    // height.
    setExtent([height = qMax(0, height)](int, int) { return height; });
}

void LazyList::setCount(int count)
{
    m_count = qMax(0, count);
    LazyCells::updateViewFocusPolicy(this, m_count);
    invalidateOffsets();
    reset();
}

void LazyList::reset()
{
    m_cells.drop();
    updateScrollBar();
    layoutCells();
}

QWidget *LazyList::cellWidget(int index) const
{
    return m_cells.cell(index);
}

void LazyList::invalidateOffsets()
{
    m_offsetsWidth = -1;
}

const std::vector<int> &LazyList::offsetsFor(int width) const
{
    if (m_offsetsWidth != width) {
        // The table has count + 1 entries: offsets[i] is the top of row i and back() is the total
        // height, so three rows of 48 give 0, 48, 96, 144. A negative extent counts as 0. The
        // table is rebuilt only when the width differs from the cached one, and invalidateOffsets
        // forces that by storing -1.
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
    // The top is in viewport coordinates, the content offset minus the scroll value, so rows above
    // the scrolled position get negative tops.
    const int top = offsets[size_t(index)] - verticalScrollBar()->value();
    return QRect(0, top, viewport()->width(), offsets[size_t(index) + 1] - offsets[size_t(index)]);
}

void LazyList::updateScrollBar()
{
    // Changing the bar policy can resize the viewport, and the resize handler calls back in here;
    // the flag stops that nested call.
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
    // The maximum is the content height minus the viewport height, so 144 pixels of content in a
    // 100 pixel viewport scroll from 0 to 44. The content height is measured at the current
    // viewport width, which can differ from the full width used to decide on the bar.
    bar->setRange(0, qMax(0, contentHeight() - viewportHeight));
    m_updatingScrollBar = false;
}

void LazyList::layoutCells()
{
    const int viewportHeight = viewport()->height();
    // With no builder or no rows, all cells are dropped even while hidden or zero-sized.
    if (!m_cells.hasBuilder() || m_count == 0) {
        m_cells.drop();
        return;
    }
    // With an empty viewport or a hidden list, the existing cells are left as they are; the show
    // and resize handlers lay out again later.
    if (viewportHeight <= 0 || viewport()->width() <= 0 || !isVisible())
        return;

    // Cell i covers [offsets[i], offsets[i + 1]); keep the cells that meet the viewport.
    const std::vector<int> &offsets = offsetsFor(viewport()->width());
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewportHeight;
    // The searches skip the final offset, so first is at most count - 1. With offsets 0, 48, 96,
    // 144, top 50 and bottom 150, first is 1 and last is 3, so rows 1 and 2 are shown. A bottom of
    // exactly 96 gives last 2 and leaves row 2 out, because it only touches the edge.
    const int first = int(std::upper_bound(offsets.begin(), offsets.end() - 1, top) - offsets.begin()) - 1;
    const int last = int(std::lower_bound(offsets.begin(), offsets.end() - 1, bottom) - offsets.begin());
    const int begin = qMax(0, first);
    const int end = qMin(m_count, last); // exclusive

    m_cells.showRange(begin, end, [this](int index) { return cellRect(index); });
}

void LazyList::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Texts in the cells take the list's font, so their heights may be measured in it.
    if (event->type() == QEvent::FontChange) {
        // Cached heights may depend on the old font, so they are dropped before the bar and the
        // cells are redone.
        invalidateOffsets();
        updateScrollBar();
        layoutCells();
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

// The scroll deltas are ignored, because every cell is placed again from the bar value through
// cellRect.
void LazyList::scrollContentsBy(int, int)
{
    layoutCells();
}

bool LazyList::focusNextPrevChild(bool next)
{
    // LazyCells may move focus between cells and calls reveal to scroll the newly focused row into
    // view. When it declines, the normal focus chain takes over.
    if (m_cells.moveFocus(this, next, m_count, [this](int index) { reveal(index); }))
        return true;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void LazyList::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Hands the focus reason and the visible area to LazyCells, which decides which cell, if any,
    // takes the focus.
    m_cells.enterFocus(this, event->reason(), viewport()->rect());
}

void LazyList::reveal(int index)
{
    const QRect place = cellRect(index);
    // QRect::bottom() is top + height - 1, so the row's last pixel line is what must fit.
    LazyCells::scrollIntoView(verticalScrollBar(), place.top(), place.bottom(), viewport()->height());
}

} // namespace velnor::ui
