#pragma once

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace velnor::ui {

// The cells of a lazily built view (grid, list, row): made by a builder when their index comes into
// view, deleted when it leaves, each placed by the view.
class LazyCells final
{
public:
    // Makes the cell for an index; the cells' parent owns what it returns. Null leaves the place empty.
    using Builder = std::function<QWidget *(int index)>;

    explicit LazyCells(QWidget *parent) : m_parent(parent) {}

    bool hasBuilder() const { return bool(m_builder); }
    void setBuilder(Builder builder) { m_builder = std::move(builder); }

    // Keeps the cells of [begin, end), builds the missing ones, drops the others and places each
    // at rectOf(index).
    void showRange(int begin, int end, const std::function<QRect(int index)> &rectOf);
    void drop();

    QWidget *cell(int index) const { return m_cells.value(index); }
    int size() const { return int(m_cells.size()); }

private:
    static void discard(QWidget *cell);

    QWidget *m_parent;
    Builder m_builder;
    QHash<int, QPointer<QWidget>> m_cells;
};

} // namespace velnor::ui
