/*
 * Keeps widgets only for the items in a visible index range and recycles them, acting as the cell
 * store for LazyGrid. showRange() retires cells outside the range and hands items their old widget
 * back by key. It then rebinds stale widgets or builds new ones for the rest, discards the
 * leftovers and places every cell. Retired widgets wait in m_stale only when reuses() holds;
 * otherwise they are hidden, unparented and deleted later. moveFocus() and enterFocus() carry Tab
 * focus between cells, whose tab focus is cut down to click focus.
 */
#include "velnor/ui/lazy_cells.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>

namespace velnor::ui {

LazyCells::LazyCells(QWidget *parent) : m_parent(parent)
{
    // A scroll area's viewport has the Base role, and a label below it takes that as its cue to
    // paint in the Text colour instead of its own WindowText. The cells are ordinary widgets on a
    // see-through viewport, so they get the role of an ordinary window.
    parent->setBackgroundRole(QPalette::Window);
}

namespace {

// Stored as a dynamic property, so the overhang stays with the widget when it is reused.
constexpr char OverhangProperty[] = "velnorCellOverhang";

} // namespace

void LazyCells::setOverhang(QWidget *cell, const QMargins &overhang)
{
    // These margins are added around the slot rect when the cell is placed and removed again when
    // enterFocus() checks whether it fits.
    cell->setProperty(OverhangProperty, QVariant::fromValue(overhang));
}

QMargins LazyCells::overhang(const QWidget *cell)
{
    return cell->property(OverhangProperty).value<QMargins>();
}

void LazyCells::discard(QWidget *cell)
{
    if (!cell)
        return;
    cell->hide();
    // Out of the view now: a child deleted later would make the view paint a second frame then.
    cell->setParent(nullptr);
    cell->deleteLater();
}

void LazyCells::retire(const Cell &cell)
{
    if (!cell.widget)
        return;
    if (reuses())
        m_stale.append(cell);
    else
        discard(cell.widget);
}

QWidget *LazyCells::takeStale(qint64 key)
{
    // The first stale widget with the same key is taken, so an item that scrolls back in gets its
    // own widget again.
    for (qsizetype i = 0; i < m_stale.size(); ++i) {
        if (m_stale.at(i).key == key && m_stale.at(i).widget)
            return m_stale.takeAt(i).widget;
    }
    return nullptr;
}

QWidget *LazyCells::rebindOrBuild(int index)
{
    // Stale widgets are tried from the end. A spare the rebinder refuses is discarded, until one
    // fits or the builder is used.
    while (m_rebinder && !m_stale.isEmpty()) {
        QWidget *spare = m_stale.takeLast().widget;
        if (spare && m_rebinder(spare, index))
            return spare;
        discard(spare);
    }
    QWidget *cell = m_builder ? m_builder(index) : nullptr;
    if (cell) {
        cell->setParent(m_parent);
        if (cell->focusPolicy() & Qt::TabFocus)
            cell->setFocusPolicy(Qt::ClickFocus); // reached through moveFocus()
        cell->show();
    }
    return cell;
}

void LazyCells::showRange(int begin, int end, const std::function<QRect(int index)> &rectOf)
{
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        // The end is exclusive: range [4, 8) keeps indexes 4 to 7.
        if (it.key() < begin || it.key() >= end) {
            retire(*it);
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    // First every item that had a cell takes it back, then the rest share what is left over.
    QList<std::pair<int, qint64>> missing;
    for (int index = begin; index < end; ++index) {
        if (m_cells.contains(index))
            continue;
        // Without a key function every key is 0 and nothing is taken back by key.
        const qint64 key = m_keyOf ? m_keyOf(index) : 0;
        if (QWidget *widget = m_keyOf ? takeStale(key) : nullptr)
            m_cells.insert(index, Cell{widget, key});
        else
            missing.append({index, key});
    }
    for (const auto &[index, key] : std::as_const(missing))
        m_cells.insert(index, Cell{rebindOrBuild(index), key});
    // Stale widgets not reused in this pass are deleted, so spares never outlive one layout.
    dropStale();
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        if (QWidget *widget = it->widget)
            widget->setGeometry(rectOf(it.key()).marginsAdded(overhang(widget)));
    }
}

int LazyCells::indexOf(const QWidget *widget) const
{
    if (!widget)
        return -1;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        const QWidget *cell = it->widget;
        if (cell && (cell == widget || cell->isAncestorOf(widget)))
            return it.key();
    }
    return -1;
}

bool LazyCells::moveFocus(QWidget *view, bool next, int count, const std::function<void(int index)> &reveal)
{
    // Only focus inside a live cell is handled; a false return lets the caller's normal focus
    // chain run.
    const int index = indexOf(QApplication::focusWidget());
    if (index < 0)
        return false;
    const int target = index + (next ? 1 : -1);
    // A cell being dropped (scrolled away) leaves the focus with the view.
    const bool dropping = cell(index)->isHidden();
    // The target is revealed first, so scrolling builds its cell before it is looked up.
    if (!dropping && target >= 0 && target < count) {
        reveal(target);
        if (QWidget *to = cell(target); to && to->focusPolicy() != Qt::NoFocus) {
            to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // The flag stops enterFocus() from moving focus straight back into a cell while the view takes
    // it.
    m_passingFocus = true;
    view->setFocus(Qt::OtherFocusReason);
    m_passingFocus = false;
    // True only when the focused cell was being dropped, so the view keeps the focus; false lets
    // the normal chain move past the view.
    return dropping;
}

void LazyCells::enterFocus(QWidget *view, Qt::FocusReason reason, const QRect &area)
{
    // Only Tab and Backtab entry picks a cell; clicks and other reasons leave focus on the view.
    if (m_passingFocus || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason))
        return;
    QList<int> indexes = m_cells.keys();
    std::sort(indexes.begin(), indexes.end());
    if (reason == Qt::BacktabFocusReason)
        std::reverse(indexes.begin(), indexes.end());
    QWidget *chosen = nullptr;
    for (int index : std::as_const(indexes)) {
        QWidget *candidate = cell(index);
        if (!candidate || candidate->isHidden() || candidate->focusPolicy() == Qt::NoFocus)
            continue;
        if (!chosen)
            chosen = candidate;
        // A cell lying fully inside the area, overhang excluded, is preferred. Failing that, the
        // first focusable cell is used, the last one for Backtab.
        if (area.contains(candidate->geometry().marginsRemoved(overhang(candidate)))) {
            chosen = candidate;
            break;
        }
    }
    if (chosen && view->isAncestorOf(chosen))
        chosen->setFocus(reason);
}

void LazyCells::updateViewFocusPolicy(QWidget *view, int count)
{
    // A view with no items takes no focus, so Tab skips it.
    view->setFocusPolicy(count > 0 ? Qt::TabFocus : Qt::NoFocus);
}

void LazyCells::scrollIntoView(QScrollBar *bar, int start, int end, int extent)
{
    // A negative start means the rect begins above the view, so it scrolls up by that much. A
    // bottom past the view scrolls down just enough, but never past the rect's top: start 300, end
    // 359 and extent 320 scroll by 40.
    if (start < 0)
        bar->setValue(bar->value() + start);
    else if (end >= extent)
        bar->setValue(bar->value() + qMin(start, end + 1 - extent));
}

void LazyCells::drop()
{
    for (const Cell &cell : std::as_const(m_cells))
        discard(cell.widget);
    m_cells.clear();
    dropStale();
}

void LazyCells::invalidate()
{
    if (!reuses()) {
        drop();
        return;
    }
    // Retired rather than discarded, so the next showRange() can hand them out again.
    for (const Cell &cell : std::as_const(m_cells))
        retire(cell);
    m_cells.clear();
}

void LazyCells::dropStale()
{
    for (const Cell &cell : std::as_const(m_stale))
        discard(cell.widget);
    m_stale.clear();
}

} // namespace velnor::ui
