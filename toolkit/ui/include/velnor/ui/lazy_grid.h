#pragma once

#include "velnor/ui/lazy_cells.h"

#include <QAbstractScrollArea>

#include <functional>

namespace velnor::ui {

// A vertically scrolling grid of equally sized cells. Cells are built by the builder only when they
// come into view and deleted when they leave it, so the cost of showing it depends on the viewport,
// not on the number of items.
class LazyGrid final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LazyGrid)
public:
    // Makes the cell for an index; the grid owns what it returns. Null leaves the cell empty.
    using Builder = LazyCells::Builder;

    explicit LazyGrid(QWidget *parent = nullptr);
    ~LazyGrid() override;

    int columns() const { return m_columns; }
    void setColumns(int columns);
    // Cell width divided by cell height.
    qreal aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(qreal widthOverHeight);
    int horizontalSpacing() const { return m_horizontalSpacing; }
    int verticalSpacing() const { return m_verticalSpacing; }
    void setSpacing(int horizontal, int vertical);

    void setBuilder(Builder builder);
    // Names the item behind an index. With it, setCount() keeps the cell of an item that stays in
    // view and only moves it; without it, every cell is built anew.
    void setKeyOf(LazyCells::KeyOf keyOf);
    // Re-points a cell no longer needed (scrolled away, or its item filtered out) at another index
    // instead of building a new one.
    void setRebinder(LazyCells::Rebinder rebinder);

    int count() const { return m_count; }
    // The items behind the indexes may have changed too (a new filter).
    void setCount(int count);
    // Builds the cells in view again for the same count.
    void reset();

    // The built cell for index, or null while it is out of view.
    QWidget *cellWidget(int index) const;
    int builtCellCount() const { return m_cells.size(); }
    // The cell's place in viewport coordinates, whether it is built or not.
    QRect cellRect(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    struct Metrics
    {
        qreal cellWidth = 0;
        qreal cellHeight = 0;
        qreal rowPitch = 0;
        int rows = 0;
        int contentHeight = 0;
    };

    Metrics metricsFor(int width) const;
    void updateScrollBar();
    // Scrolls so that the whole of the index's place is in view.
    void reveal(int index);
    void layoutCells();

    int m_count = 0;
    int m_columns = 1;
    qreal m_aspectRatio = 1;
    int m_horizontalSpacing = 0;
    int m_verticalSpacing = 0;
    LazyCells m_cells{viewport()};
    bool m_updatingScrollBar = false;
};

} // namespace velnor::ui
