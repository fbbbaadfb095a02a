/*
 * Scroll area that lays out m_count equal cells in rows of m_columns with a fixed aspect ratio,
 * creating widgets only for the rows that meet the viewport. Each setting change updates the
 * scroll bar first and then the cells, because layoutCells() reads the scroll value that the bar
 * allows. metricsFor() derives cell size and content height from a width, and cellRect() places an
 * index relative to the scroll offset. LazyCells owns the widgets and Tab navigation.
 */
#include "velnor/ui/lazy_grid.h"

#include <QFocusEvent>
#include <QScrollBar>

#include <cmath>

namespace velnor::ui {

LazyGrid::LazyGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    LazyCells::updateViewFocusPolicy(this, m_count);
}

LazyGrid::~LazyGrid() = default;

void LazyGrid::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    updateScrollBar();
    layoutCells();
}

void LazyGrid::setAspectRatio(qreal widthOverHeight)
{
    // Ratios of 0 or less fall back to square cells, so metricsFor() never divides by zero.
    m_aspectRatio = widthOverHeight > 0 ? widthOverHeight : 1;
    updateScrollBar();
    layoutCells();
}

void LazyGrid::setSpacing(int horizontal, int vertical)
{
    m_horizontalSpacing = qMax(0, horizontal);
    m_verticalSpacing = qMax(0, vertical);
    updateScrollBar();
    layoutCells();
}

void LazyGrid::setBuilder(Builder builder)
{
    m_cells.setBuilder(std::move(builder));
    // A new builder makes every existing widget unusable, so all of them are dropped instead of
    // reused.
    reset();
}

void LazyGrid::setKeyOf(LazyCells::KeyOf keyOf)
{
    m_cells.setKeyOf(std::move(keyOf));
}

void LazyGrid::setRebinder(LazyCells::Rebinder rebinder)
{
    m_cells.setRebinder(std::move(rebinder));
}

void LazyGrid::setCount(int count)
{
    m_count = qMax(0, count);
    LazyCells::updateViewFocusPolicy(this, m_count);
    // Cells are retired, to be matched again by key or rebinder, because the items behind each
    // index may have changed.
    m_cells.invalidate();
    updateScrollBar();
    layoutCells();
}

void LazyGrid::reset()
{
    m_cells.drop();
    updateScrollBar();
    layoutCells();
}

QWidget *LazyGrid::cellWidget(int index) const
{
    return m_cells.cell(index);
}

LazyGrid::Metrics LazyGrid::metricsFor(int width) const
{
    Metrics m;
    // Width 400, 3 columns and spacing 8 give (400 - 16) / 3 = 128 wide; a ratio of 1.6 then gives
    // 80 high.
    m.cellWidth = qMax<qreal>(0, qreal(width - (m_columns - 1) * m_horizontalSpacing) / m_columns);
    m.cellHeight = m.cellWidth / m_aspectRatio;
    m.rowPitch = m.cellHeight + m_verticalSpacing;
    // Rows round up: 7 items in 3 columns make 3 rows.
    m.rows = (m_count + m_columns - 1) / m_columns;
    if (m.rows > 0)
        m.contentHeight = int(std::ceil(m.rows * m.cellHeight + (m.rows - 1) * m_verticalSpacing));
    return m;
}

QRect LazyGrid::cellRect(int index) const
{
    const Metrics m = metricsFor(viewport()->width());
    const int row = index / m_columns;
    const int column = index % m_columns;
    const qreal columnPitch = m.cellWidth + m_horizontalSpacing;
    // Each edge is rounded on its own, so rounding errors do not add up across columns.
    const int left = qRound(column * columnPitch);
    const int right = qRound(column * columnPitch + m.cellWidth);
    const int top = qRound(row * m.rowPitch);
    const int bottom = qRound(row * m.rowPitch + m.cellHeight);
    const int offset = verticalScrollBar()->value();
    // The top is shifted by the scroll value, so rects are in viewport coordinates.
    return QRect(left, top - offset, right - left, bottom - top);
}

void LazyGrid::updateScrollBar()
{
    // Changing the bar policy can resize the viewport and re-enter through resizeEvent(); the flag
    // stops that recursion.
    if (m_updatingScrollBar)
        return;
    m_updatingScrollBar = true;
    // Decide on the bar from the width without it, so showing the bar cannot make it unnecessary
    // and the two never flip back and forth.
    const QSize full = maximumViewportSize();
    const bool needed = metricsFor(full.width()).contentHeight > full.height();
    const Qt::ScrollBarPolicy policy = needed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    const int viewportHeight = viewport()->height();
    const int range = qMax(0, metricsFor(viewport()->width()).contentHeight - viewportHeight);
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(qMax(1, viewportHeight));
    bar->setRange(0, range);
    m_updatingScrollBar = false;
}

void LazyGrid::layoutCells()
{
    const int viewportHeight = viewport()->height();
    const Metrics m = metricsFor(viewport()->width());
    // Nothing is built while the grid is hidden or zero-sized. Cells are dropped only when there
    // is nothing to build, so a hidden grid keeps its widgets.
    if (!m_cells.hasBuilder() || m_count == 0 || m.cellHeight <= 0 || viewportHeight <= 0 || !isVisible()) {
        if (!m_cells.hasBuilder() || m_count == 0)
            m_cells.drop();
        return;
    }

    // Row r covers [r * pitch, r * pitch + cellHeight); keep the rows that meet the viewport.
    const qreal offset = verticalScrollBar()->value();
    // With pitch 88, cell 80, offset 100 and viewport 300, the first row is floor(20/88) + 1 = 1
    // and the last is ceil(400/88) - 1 = 4.
    const int firstRow = qMax(0, int(std::floor((offset - m.cellHeight) / m.rowPitch)) + 1);
    const int lastRow = qMin(m.rows - 1, int(std::ceil((offset + viewportHeight) / m.rowPitch)) - 1);
    const int first = firstRow * m_columns;
    // Clamped to m_count, so a short last row adds no indexes past the end.
    const int last = qMin(m_count, (lastRow + 1) * m_columns); // exclusive

    m_cells.showRange(first, last, [this](int index) { return cellRect(index); });
}

void LazyGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
    layoutCells();
}

void LazyGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    updateScrollBar();
    layoutCells();
}

void LazyGrid::scrollContentsBy(int, int)
{
    // The deltas are ignored; cells are placed again from the scroll value.
    layoutCells();
}

bool LazyGrid::focusNextPrevChild(bool next)
{
    // LazyCells tries the neighbouring cell first; otherwise the base class picks the next widget.
    if (m_cells.moveFocus(this, next, m_count, [this](int index) { reveal(index); }))
        return true;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void LazyGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Runs after the base class, so a Tab into the grid passes focus on to a cell inside the
    // viewport.
    m_cells.enterFocus(this, event->reason(), viewport()->rect());
}

void LazyGrid::reveal(int index)
{
    const QRect place = cellRect(index);
    // bottom() is the last pixel row, which is why scrollIntoView() adds 1.
    LazyCells::scrollIntoView(verticalScrollBar(), place.top(), place.bottom(), viewport()->height());
}

} // namespace velnor::ui
