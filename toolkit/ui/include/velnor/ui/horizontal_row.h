#pragma once

#include "velnor/ui/lazy_cells.h"

#include <QAbstractScrollArea>

#include <functional>

namespace velnor::ui {

// A row of equally sized items that scrolls sideways; the mouse wheel scrolls it horizontally. Items
// are built by the builder only when they come into view and deleted when they leave it, so the cost
// of showing it depends on its width, not on the number of items.
class HorizontalRow final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HorizontalRow)
public:
    // Makes the item for an index; the row owns what it returns. Null leaves the place empty.
    using Builder = LazyCells::Builder;

    static constexpr int DefaultRowHeight = 200;

    explicit HorizontalRow(QWidget *parent = nullptr);
    ~HorizontalRow() override;

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);
    int itemWidth() const { return m_itemWidth; }
    void setItemWidth(int width);
    int spacing() const { return m_spacing; }
    void setSpacing(int spacing);

    void setBuilder(Builder builder);
    int count() const { return m_count; }
    // The items behind the indexes may have changed too, so every item in view is built anew.
    void setCount(int count);

    // The built item for index, or null while it is out of view.
    QWidget *item(int index) const;
    int builtItemCount() const { return m_items.size(); }
    // The item's place in viewport coordinates, whether it is built or not.
    QRect itemRect(int index) const;
    int contentWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void updateScrollBar();
    // Scrolls so that the whole of the index's place is in view.
    void reveal(int index);
    void layoutItems();

    int m_count = 0;
    int m_rowHeight = DefaultRowHeight;
    int m_itemWidth = 0;
    int m_spacing = 0;
    LazyCells m_items{viewport()};
};

} // namespace velnor::ui
