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
    for (qsizetype i = 0; i < m_stale.size(); ++i) {
        if (m_stale.at(i).key == key && m_stale.at(i).widget)
            return m_stale.takeAt(i).widget;
    }
    return nullptr;
}

QWidget *LazyCells::rebindOrBuild(int index)
{
    while (m_rebinder && !m_stale.isEmpty()) {
        QWidget *spare = m_stale.takeLast().widget;
        if (spare && m_rebinder(spare, index))
            return spare;
        discard(spare);
    }
    QWidget *cell = m_builder ? m_builder(index) : nullptr;
    if (cell) {
        cell->setParent(m_parent);
        cell->show();
    }
    return cell;
}

void LazyCells::showRange(int begin, int end, const std::function<QRect(int index)> &rectOf)
{
    for (auto it = m_cells.begin(); it != m_cells.end();) {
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
        const qint64 key = m_keyOf ? m_keyOf(index) : 0;
        if (QWidget *widget = m_keyOf ? takeStale(key) : nullptr)
            m_cells.insert(index, Cell{widget, key});
        else
            missing.append({index, key});
    }
    for (const auto &[index, key] : std::as_const(missing))
        m_cells.insert(index, Cell{rebindOrBuild(index), key});
    dropStale();
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        if (QWidget *widget = it->widget)
            widget->setGeometry(rectOf(it.key()));
    }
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
