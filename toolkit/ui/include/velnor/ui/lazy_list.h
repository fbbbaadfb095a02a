#pragma once

#include "velnor/ui/lazy_cells.h"

#include <QAbstractScrollArea>

#include <functional>
#include <vector>

namespace velnor::ui {

// A vertically scrolling list of full-width cells. Cells are built by the builder only when they come
// into view and deleted when they leave it, so the cost of showing it depends on the viewport, not on
// the number of items. Each cell's height comes from the extent function, which must be cheap: it is
// asked for every item whenever the count, the width or the list's font changes. Tab walks the cells in
// order, scrolling each into view, as in the lazy grid.
//
//     list->setExtent([](int index, int width) { return 96; });
//     list->setBuilder([](int index) { return new TopicCard(...); });
//     list->setCount(topics.size());
class LazyList final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LazyList)
public:
    // Makes the cell for an index; the list owns what it returns. Null leaves the cell empty.
    using Builder = LazyCells::Builder;
    // The height of an item's cell at the list's current width.
    using Extent = std::function<int(int index, int width)>;

    explicit LazyList(QWidget *parent = nullptr);
    ~LazyList() override;

    void setBuilder(Builder builder);
    void setExtent(Extent extent);
    // Every cell equally high.
    void setItemHeight(int height);

    int count() const { return m_count; }
    // The items behind the indexes may have changed too (a new filter), so every cell is built anew.
    void setCount(int count);
    // Builds the cells in view again for the same count.
    void reset();

    // The built cell for index, or null while it is out of view.
    QWidget *cellWidget(int index) const;
    int builtCellCount() const { return m_cells.size(); }
    // The cell's place in viewport coordinates, whether it is built or not.
    QRect cellRect(int index) const;
    int contentHeight() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // Tops of the cells at `width`, with the content's height as the last element.
    const std::vector<int> &offsetsFor(int width) const;
    void invalidateOffsets();
    void updateScrollBar();
    // Scrolls so that the whole of the index's place is in view.
    void reveal(int index);
    void layoutCells();

    Extent m_extent;
    int m_count = 0;
    LazyCells m_cells{viewport()};
    mutable std::vector<int> m_offsets;
    mutable int m_offsetsWidth = -1;
    bool m_updatingScrollBar = false;
};

} // namespace velnor::ui
