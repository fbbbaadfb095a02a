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
    // Names the item behind an index, so that its cell outlives a change of what the indexes stand for.
    using KeyOf = std::function<qint64(int index)>;

    explicit LazyCells(QWidget *parent) : m_parent(parent) {}

    bool hasBuilder() const { return bool(m_builder); }
    void setBuilder(Builder builder) { m_builder = std::move(builder); }
    void setKeyOf(KeyOf keyOf) { m_keyOf = std::move(keyOf); }

    // Keeps the cells of [begin, end), builds the missing ones, drops the others and places each
    // at rectOf(index).
    void showRange(int begin, int end, const std::function<QRect(int index)> &rectOf);
    void drop();
    // The indexes stand for other items now: without a key every cell goes; with one, the next
    // showRange() moves the cells of items still in view to their new indexes and drops the rest.
    void invalidate();

    QWidget *cell(int index) const { return m_cells.value(index).widget; }
    int size() const { return int(m_cells.size()); }

private:
    struct Cell
    {
        QPointer<QWidget> widget;
        qint64 key = 0;
    };

    static void discard(QWidget *cell);
    void dropStale();

    QWidget *m_parent;
    Builder m_builder;
    KeyOf m_keyOf;
    QHash<int, Cell> m_cells;
    QHash<qint64, QPointer<QWidget>> m_stale; // by key, since the last invalidate()
};

} // namespace velnor::ui
