#pragma once

#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QScrollBar;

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
    // Points a cell that is no longer needed at the item of another index instead of building one;
    // false when it cannot, and the cell is deleted.
    using Rebinder = std::function<bool(QWidget *cell, int index)>;

    // `parent` shows the cells; its background role becomes Window (see lazy_cells.cpp).
    explicit LazyCells(QWidget *parent);

    bool hasBuilder() const { return bool(m_builder); }
    void setBuilder(Builder builder) { m_builder = std::move(builder); }
    void setKeyOf(KeyOf keyOf) { m_keyOf = std::move(keyOf); }
    void setRebinder(Rebinder rebinder) { m_rebinder = std::move(rebinder); }

    // Keeps the cells of [begin, end), makes the missing ones, drops the others and places each at
    // rectOf(index). A missing cell is, in this order: the cell its item had (by key), a cell no
    // longer needed re-pointed at it, or a new one.
    void showRange(int begin, int end, const std::function<QRect(int index)> &rectOf);
    void drop();
    // The indexes stand for other items now: without a key or a rebinder every cell goes; with one,
    // the next showRange() reuses what it can and drops the rest.
    void invalidate();

    // Room a cell paints beyond its place, such as a shadow: the view makes the cell that much larger
    // than its place, so that the neighbouring gaps show what would be cut off at the place's edges.
    static void setOverhang(QWidget *cell, const QMargins &overhang);
    static QMargins overhang(const QWidget *cell);

    QWidget *cell(int index) const { return m_cells.value(index).widget; }
    int size() const { return int(m_cells.size()); }
    // The index of the built cell that is or holds `widget`, or -1.
    int indexOf(const QWidget *widget) const;

    // The keyboard focus goes through the cells in index order, moved by their view: the window's
    // focus chain would visit them in the order they were built, and not reach those out of view.
    // Tab from a cell to its neighbour, revealed first so that it is built; false when the focus
    // leaves the cells (past either end, or from a cell being dropped), set on the view for it to
    // pass on.
    bool moveFocus(QWidget *view, bool next, int count, const std::function<void(int index)> &reveal);
    // The view took the focus by Tab: hands it to the first cell inside `area`, the last for Backtab.
    void enterFocus(QWidget *view, Qt::FocusReason reason, const QRect &area);
    // A Tab stop while it has cells; it hands the focus on to one of them.
    static void updateViewFocusPolicy(QWidget *view, int count);
    // Moves the bar the least that brings [start, end] (viewport coordinates along the bar) into a
    // viewport `extent` long; the start wins when the place is longer than the viewport.
    static void scrollIntoView(QScrollBar *bar, int start, int end, int extent);

private:
    struct Cell
    {
        QPointer<QWidget> widget;
        qint64 key = 0;
    };

    static void discard(QWidget *cell);
    bool reuses() const { return m_keyOf || m_rebinder; }
    void retire(const Cell &cell);
    QWidget *takeStale(qint64 key);
    QWidget *rebindOrBuild(int index);
    void dropStale();

    QWidget *m_parent;
    Builder m_builder;
    KeyOf m_keyOf;
    Rebinder m_rebinder;
    QHash<int, Cell> m_cells;
    QList<Cell> m_stale; // cells no longer at an index, still shown until reused or dropped
    bool m_passingFocus = false;
};

} // namespace velnor::ui
