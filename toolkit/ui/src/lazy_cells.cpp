#include "velnor/ui/lazy_cells.h"

namespace velnor::ui {

void LazyCells::discard(QWidget *cell)
{
    if (!cell)
        return;
    cell->hide();
    // Out of the view now: a child deleted later would make the view paint a second frame then.
    cell->setParent(nullptr);
    cell->deleteLater();
}

void LazyCells::showRange(int begin, int end, const std::function<QRect(int index)> &rectOf)
{
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it.key() < begin || it.key() >= end) {
            discard(it->widget);
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = begin; index < end; ++index) {
        auto it = m_cells.find(index);
        if (it == m_cells.end()) {
            Cell cell;
            if (m_keyOf) {
                cell.key = m_keyOf(index);
                cell.widget = m_stale.take(cell.key);
            }
            if (!cell.widget && m_builder) {
                cell.widget = m_builder(index);
                if (cell.widget) {
                    cell.widget->setParent(m_parent);
                    cell.widget->show();
                }
            }
            it = m_cells.insert(index, cell);
        }
        if (QWidget *widget = it->widget)
            widget->setGeometry(rectOf(index));
    }
    dropStale();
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
    if (!m_keyOf) {
        drop();
        return;
    }
    for (const Cell &cell : std::as_const(m_cells)) {
        if (!cell.widget)
            continue;
        if (QWidget *twin = m_stale.take(cell.key)) // keys are meant to be unique; never leak a cell
            discard(twin);
        m_stale.insert(cell.key, cell.widget);
    }
    m_cells.clear();
}

void LazyCells::dropStale()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_stale))
        discard(widget);
    m_stale.clear();
}

} // namespace velnor::ui
