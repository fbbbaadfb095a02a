/*
 * Scrolls a row of equal-width item slots sideways and builds item widgets lazily, keeping only
 * the ones that meet the viewport. The hidden horizontal scroll bar holds the offset. Setters,
 * resizes, shows and scrolls update its range and call layoutItems, which asks the cell helper to
 * show the visible index range at rectangles from itemRect. Wheel input and Tab focus moves work
 * through the same scroll bar and helper.
 */
#include "velnor/ui/horizontal_row.h"

#include <QFocusEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace velnor::ui {

HorizontalRow::HorizontalRow(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setFixedHeight(m_rowHeight);
    LazyCells::updateViewFocusPolicy(this, m_count);
}

HorizontalRow::~HorizontalRow() = default;

void HorizontalRow::setRowHeight(int height)
{
    m_rowHeight = qMax(0, height);
    setFixedHeight(m_rowHeight);
    layoutItems();
}

void HorizontalRow::setItemWidth(int width)
{
    m_itemWidth = qMax(0, width);
    updateScrollBar();
    layoutItems();
}

void HorizontalRow::setSpacing(int spacing)
{
    m_spacing = qMax(0, spacing);
    updateScrollBar();
    layoutItems();
}

void HorizontalRow::setBuilder(Builder builder)
{
    m_items.setBuilder(std::move(builder));
    // Cells made by the old builder are dropped.
    m_items.drop();
    layoutItems();
}

void HorizontalRow::setCount(int count)
{
    m_count = qMax(0, count);
    LazyCells::updateViewFocusPolicy(this, m_count);
    // Cells are dropped, since existing indices may no longer be valid.
    m_items.drop();
    updateScrollBar();
    layoutItems();
}

QWidget *HorizontalRow::item(int index) const
{
    return m_items.cell(index);
}

int HorizontalRow::contentWidth() const
{
    // For example, 3 items 100 wide with spacing 10 give 320.
    return m_count > 0 ? m_count * m_itemWidth + (m_count - 1) * m_spacing : 0;
}

QRect HorizontalRow::itemRect(int index) const
{
    // Content positions are shifted left by the scroll offset.
    const int left = index * (m_itemWidth + m_spacing) - horizontalScrollBar()->value();
    return QRect(left, 0, m_itemWidth, viewport()->height());
}

void HorizontalRow::updateScrollBar()
{
    QScrollBar *bar = horizontalScrollBar();
    const int width = viewport()->width();
    bar->setPageStep(qMax(1, width));
    bar->setSingleStep(qMax(1, m_itemWidth / 4));
    // For example, 320 of content in a 200-wide viewport gives a range of 0 to 120; content
    // narrower than the viewport gives 0 to 0.
    bar->setRange(0, qMax(0, contentWidth() - width));
}

void HorizontalRow::layoutItems()
{
    const int pitch = m_itemWidth + m_spacing;
    const int width = viewport()->width();
    // While hidden or zero-sized, the row keeps its cells; they are dropped only when there is no
    // builder or no items.
    if (!m_items.hasBuilder() || m_count == 0 || pitch <= 0 || width <= 0 || !isVisible()) {
        if (!m_items.hasBuilder() || m_count == 0)
            m_items.drop();
        return;
    }
    // Item i covers [i * pitch, i * pitch + itemWidth); keep the ones that meet the viewport.
    const int offset = horizontalScrollBar()->value();
    // For example, width 100, pitch 110 and offset 250 give first = 150 / 110 + 1 = 2; item 1 ends
    // at 210, before the offset.
    const int first = offset < m_itemWidth ? 0 : (offset - m_itemWidth) / pitch + 1;
    // With a 200 viewport, last = 559 / 110 = 5, so items 2 to 4 are shown; item 5 starts at 550,
    // past 450.
    const int last = qMin(m_count, (offset + width + pitch - 1) / pitch); // exclusive

    m_items.showRange(first, last, [this](int index) { return itemRect(index); });
}

void HorizontalRow::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
    layoutItems();
}

void HorizontalRow::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    updateScrollBar();
    layoutItems();
}

// Items are placed again from the scroll bar value, without scrolling the viewport's pixels.
void HorizontalRow::scrollContentsBy(int, int)
{
    layoutItems();
}

void HorizontalRow::wheelEvent(QWheelEvent *event)
{
    // Either wheel axis moves the row; a row that cannot move further passes the wheel on to the page.
    QPoint delta = event->pixelDelta();
    if (delta.isNull())
        delta = event->angleDelta() / 2; // one notch (120) moves 60 pixels
    // The axis with the larger movement decides the step and direction.
    const int step = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
    QScrollBar *bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - step);
    // An ignored event goes on to the parent, so the page scrolls instead.
    if (bar->value() == before)
        event->ignore();
    else
        event->accept();
}

bool HorizontalRow::focusNextPrevChild(bool next)
{
    // The helper first tries to move focus between items, scrolling the target into view;
    // otherwise focus leaves the row as usual.
    if (m_items.moveFocus(this, next, m_count, [this](int index) { reveal(index); }))
        return true;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void HorizontalRow::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_items.enterFocus(this, event->reason(), viewport()->rect());
}

void HorizontalRow::reveal(int index)
{
    const QRect place = itemRect(index);
    // The item's left and right edges are passed so the scroll bar moves just enough to show it.
    LazyCells::scrollIntoView(horizontalScrollBar(), place.left(), place.right(), viewport()->width());
}

} // namespace velnor::ui
